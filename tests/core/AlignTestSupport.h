// Small helpers shared by the aligner tests.
#pragma once

#include <string>

#include "RandomBases.h"
#include "stringbuffer.h"

namespace aligntest {

inline stringbuffer buf(const std::string& s) {
    stringbuffer b;
    b.append(s.data(), (int)s.size());
    return b;
}

inline std::string str(const stringbuffer& b) { return std::string(b.getText(), b.getLen()); }

using testbases::randomBases;

}  // namespace aligntest
