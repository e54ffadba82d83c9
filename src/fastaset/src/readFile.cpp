#include "readFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "InputImage.h"
#include "InputKind.h"
#include "StreamInput.h"
#include "readFastaFile.h"
#include "readPHDFile.h"
#include "readSCFFile.h"

namespace {

int notRead(InputImage& in, int report, const char* format, const char* path) {
    if (report) fprintf(stderr, format, path);
    closeInputImage(in);
    return 0;
}

// A mapped input opened again as a stream, without waiting: a FIFO put in
// its place since is not waited on.
FILE* openAgain(const char* path) {
    const int fd = openWithoutWaiting(AT_FDCWD, path);
    FILE* fp = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (fd >= 0 && !fp) close(fd);
    return fp;
}

// The SCF and PHD readers take a stream: the file itself, or for an input
// that is not a regular file the bytes already read from it. No read points
// into the image afterwards.
int readStream(InputImage& in, const char* path, int (*reader)(FILE*, const char*, void*, void*, void*),
               void* sc, void* include, void* exclude) {
    FILE* fp = in.mapped ? openAgain(path) : fmemopen(const_cast<char*>(in.data), in.size, "r");
    int result = fp ? reader(fp, path, sc, include, exclude) : 0;
    if (fp) fclose(fp);
    closeInputImage(in);
    return result;
}

}  // namespace

int readFile(void* sc, const char* path, int midHandle, int report, void* include, void* exclude) {
    InputImage in;
    // A directory entry is read only while it is a regular file: one made a
    // FIFO since the look-up is passed over, not waited on.
    const bool opened = report ? openInputImage(path, in) : openFoundImage(path, in) == FoundImage::OPENED;
    if (!opened) {
        if (report) fprintf(stderr, "Error:  Cannot open file:  %s\n", path);
        return 0;
    }
    switch (inputKindOf(in.data, in.size)) {
    case InputKind::SHORT:
        return notRead(in, report, "Error: Cannot read file:  %s\n", path);
    case InputKind::SCF:
        return readStream(in, path, readSCFFile, sc, include, exclude);
    case InputKind::BLANK:
        return notRead(in, report, "Error:  Invalid file format:  %s\n", path);
    case InputKind::FASTA:
        return readFastaFile(in, path, midHandle, sc, include, exclude);
    case InputKind::PHD:
        return readStream(in, path, readPHDFile, sc, include, exclude);
    case InputKind::UNKNOWN:
        break;
    }
    return notRead(in, report, "Error:  Unknown file format (not FASTA, PHD or SCF):  %s\n", path);
}
