#include "readFile.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "readFastaFile.h"
#include "readPHDFile.h"
#include "readSCFFile.h"

namespace {

int notRead(FILE* fp, int report, const char* format, const char* path) {
    if (report) fprintf(stderr, format, path);
    if (fp) fclose(fp);
    return 0;
}

}  // namespace

int readFile(void* sc, const char* path, int midHandle, int report, void* include, void* exclude) {
    FILE* fp = fopen(path, "r");
    if (!fp) return notRead(nullptr, report, "Error:  Cannot open file:  %s\n", path);

    char magic[4];
    if (fread(magic, 1, 4, fp) != 4) return notRead(fp, report, "Error: Cannot read file:  %s\n", path);

    int result;
    if (memcmp(magic, ".scf", 4) == 0) {
        rewind(fp);
        result = readSCFFile(fp, path, sc, include, exclude);
        fclose(fp);
        return result;
    }

    rewind(fp);
    int c;
    while ((c = getc(fp)) != EOF && isspace(c)) {
    }
    if (c == EOF) return notRead(fp, report, "Error:  Invalid file format:  %s\n", path);

    if (c == '>') {
        rewind(fp);
        result = readFastaFile(fp, path, midHandle, sc, include, exclude);
        fclose(fp);
        return result;
    }
    char rest[13];
    if ((c == 'B' || c == 'b') && fread(rest, 1, 13, fp) == 13 &&
        strncasecmp(rest, "EGIN_SEQUENCE", 13) == 0) {
        rewind(fp);
        result = readPHDFile(fp, path, sc, include, exclude);
        fclose(fp);
        return result;
    }
    return notRead(fp, report, "Error:  Unknown file format (not FASTA, PHD or SCF):  %s\n", path);
}
