// The project file is read and written by Context::deserialize and
// Context::serialize; this is what else the writer records.
#pragma once

#include "Version.h"

// The release number and build stamp written as "SoftwareVersion"; programs
// print the same text when asked for their version.
