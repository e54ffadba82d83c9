#include "readFile.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "CharClass.h"
#include "InputImage.h"
#include "readFastaFile.h"
#include "readPHDFile.h"
#include "readSCFFile.h"

namespace {

int notRead(InputImage& in, int report, const char* format, const char* path) {
    if (report) fprintf(stderr, format, path);
    closeInputImage(in);
    return 0;
}

// The SCF and PHD readers take a stream: the file itself, or for an input
// that is not a regular file the bytes already read from it. No read points
// into the image afterwards.
int readStream(InputImage& in, const char* path, int (*reader)(FILE*, const char*, void*, void*, void*),
               void* sc, void* include, void* exclude) {
    FILE* fp = in.mapped ? fopen(path, "r") : fmemopen(const_cast<char*>(in.data), in.size, "r");
    int result = fp ? reader(fp, path, sc, include, exclude) : 0;
    if (fp) fclose(fp);
    closeInputImage(in);
    return result;
}

}  // namespace

int readFile(void* sc, const char* path, int midHandle, int report, void* include, void* exclude) {
    InputImage in;
    if (!openInputImage(path, in)) {
        if (report) fprintf(stderr, "Error:  Cannot open file:  %s\n", path);
        return 0;
    }
    if (in.size < 4) return notRead(in, report, "Error: Cannot read file:  %s\n", path);
    if (memcmp(in.data, ".scf", 4) == 0) return readStream(in, path, readSCFFile, sc, include, exclude);

    const char* p = in.data;
    const char* end = in.data + in.size;
    while (p < end && isSpaceChar(*p)) p++;
    if (p == end) return notRead(in, report, "Error:  Invalid file format:  %s\n", path);
    if (*p == '>') return readFastaFile(in, path, midHandle, sc, include, exclude);
    if ((*p == 'B' || *p == 'b') && end - p >= 14 && strncasecmp(p + 1, "EGIN_SEQUENCE", 13) == 0)
        return readStream(in, path, readPHDFile, sc, include, exclude);
    return notRead(in, report, "Error:  Unknown file format (not FASTA, PHD or SCF):  %s\n", path);
}
