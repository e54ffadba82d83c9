// The null value of read ids, library ids, template ids and mates.
#pragma once

constexpr int INTNULL = -2;
