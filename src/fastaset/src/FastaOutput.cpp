#include "FastaOutput.h"

#include <cstdio>

#include "RTUtil.h"

namespace {

// A failed write is looked for after this many bytes, so that a full disk
// stops the run soon rather than at the end.
const size_t CHECK_EVERY = size_t(16) << 20;

}  // namespace

FastaOutput::FastaOutput(const char* path, const char* openError) : path_(path) {
    if (!out_.open(path)) {
        fprintf(stderr, openError, path);
        doExit(-1);
    }
}

void FastaOutput::put(const char* p, size_t n) {
    out_.put(p, n);
    unchecked_ += n;
    if (unchecked_ >= CHECK_EVERY) {
        unchecked_ = 0;
        if (!out_.flush()) _failed();
    }
}

void FastaOutput::close() {
    if (!out_.close()) _failed();
}

void FastaOutput::_failed() {
    fprintf(stderr, "Error:  Unable to write file:  %s\n", path_);
    doExit(-1);
}
