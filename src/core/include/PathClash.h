// The files of one run must be distinct where sharing one would lose data:
// of two outputs in one file only the one written last would be left, and
// an output written over an input would cut the bytes still to be read.
// Only files that can clash are compared (see canClash): devices, pipes and
// terminals may be named any number of times.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "FileIdentity.h"

struct PathClash {
    enum Kind {
        NONE,
        SAME_INPUTS,      // inputs `first` and `second`
        SAME_OUTPUTS,     // outputs `first` and `second`
        OUTPUT_IS_INPUT,  // output `first` is input `second`
    };
    Kind kind = NONE;
    size_t first = 0, second = 0;
};

struct ClashRules {
    bool inputsDistinct = false;  // an input given twice clashes
    // Whether output number i may not be the same file as an input: one
    // that is replaced only once the run has read its inputs may be.
    std::function<bool(size_t)> mustNotBeInput = [](size_t) { return true; };
};

// The first clash, looking at the inputs in order, then at each output in
// order against the outputs before it and the inputs. Inputs not there yet
// clash with no output: there is nothing in them to lose.
PathClash findPathClash(const std::vector<FileIdentity>& inputs, const std::vector<FileIdentity>& outputs,
                        const ClashRules& rules);
