// The project file is read and written by Context::deserialize and
// Context::serialize; this is what else the writer records.
#pragma once

// The release number and build stamp written as "SoftwareVersion"; programs
// print the same text when asked for their version.
extern const char* const softwareVersionText;
