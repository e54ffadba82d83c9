// Holding one of the kernel's protections (/proc/sys/fs/protected_*) at a
// value for the length of a test.
#pragma once

#include <string>

namespace testsupport {

// While it lives, one of the kernel's protections ("protected_symlinks",
// "protected_regular", "protected_fifos", ...) holds `value`; then the
// earlier value is back. It is put back also when the test process ends
// without unwinding: on exit(), on an interrupt or termination signal, and
// on a crash. set() is false where the test may not set it (not root, or a
// read-only setting). The tests that change these settings take turns
// through one lock, across processes, so that none puts an earlier value
// back under another; several settings may be held at once by one test.
class KernelProtection {
public:
    KernelProtection(const std::string& name, int value);
    ~KernelProtection();
    KernelProtection(const KernelProtection&) = delete;
    KernelProtection& operator=(const KernelProtection&) = delete;
    bool set() const { return slot_ >= 0; }

private:
    int slot_ = -1;      // where the earlier value is kept for putting back
    bool turn_ = false;  // this object holds a share of the lock
};

}  // namespace testsupport
