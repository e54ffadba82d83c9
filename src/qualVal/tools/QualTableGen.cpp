// Writes the synthetic quality lookup tables into a directory.
#include <cstdio>
#include <fstream>
#include <string>

#include "QualTableModel.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: qualTableGen <directory>\n");
        return 2;
    }
    for (const QualTableSpec& spec : qualTableSpecs()) {
        std::string path = std::string(argv[1]) + "/qualityScoreLookup_" + spec.word + ".dat";
        std::ofstream out(path.c_str(), std::ios::out | std::ios::binary | std::ios::trunc);
        writeQualTable(spec, out);
        out.close();
        // A full disk must not leave a silently cut table behind.
        if (!out) {
            fprintf(stderr, "Error:  could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
