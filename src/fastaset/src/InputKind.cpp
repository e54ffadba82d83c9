#include "InputKind.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>

#include "CharClass.h"
#include "OwnedDescriptor.h"
#include "StreamInput.h"

InputKind inputKindOf(const char* data, size_t size) {
    if (size < 4) return InputKind::SHORT;
    if (memcmp(data, ".scf", 4) == 0) return InputKind::SCF;
    const char* p = data;
    const char* end = data + size;
    while (p < end && isSpaceChar(*p)) p++;
    if (p == end) return InputKind::BLANK;
    if (*p == '>') return InputKind::FASTA;
    if ((*p == 'B' || *p == 'b') && end - p >= 14 && strncasecmp(p + 1, "EGIN_SEQUENCE", 13) == 0)
        return InputKind::PHD;
    return InputKind::UNKNOWN;
}

bool lookUpInputKind(const char* path, InputKind& kind) {
    const OwnedDescriptor fd{openWithoutWaiting(AT_FDCWD, path)};
    struct stat st;
    if (fd.fd < 0 || fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
    // Mapped, not read: only the pages the scan touches are brought in, so
    // a file of any size is looked at in the time of its first bytes.
    const size_t size = (size_t)st.st_size;
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.fd, 0);
    if (data == MAP_FAILED) return false;
    kind = inputKindOf((const char*)data, size);
    munmap(data, size);
    return true;
}
