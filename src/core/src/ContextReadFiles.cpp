// Withdrawing read inputs from a project, and the sub-projects of a
// multiplex master project.
#include <cstdio>

#include "Context.h"
#include "InputFile.h"
#include "Util.h"
#include "stringbuffer.h"

namespace {

// What identifies an input for removal: an SFF input by its file name in the
// project's SFF directory (its stored path may differ), others by path.
std::string inputKey(const Context& ctx, const InputFile* f) {
    if (f->isFlowset()) return ctx.sffDir + "/" + f->projectFileName;
    return f->path;
}

}  // namespace

bool Context::markReadFileForRemoval(InputFile* file) {
    for (InputFile* f : readFiles) {
        if (f->path == file->path) {
            f->removeFlag = true;
            return true;
        }
    }
    return false;
}

bool Context::removeReadFile(InputFile* inFile) {
    SAFE_ASSERT(!inFile->isFastaFile() || (inFile->isFastaFile() && !inFile->isRefSeq()));
    const std::string key = inputKey(*this, inFile);
    for (size_t i = 0; i < readFiles.size(); i++) {
        InputFile* f = readFiles[i];
        SAFE_ASSERT(!f->isFastaFile() || (f->isFastaFile() && !f->isRefSeq()));
        if (inputKey(*this, f) == key) {
            removedReadFiles.push_back(f);
            readFiles.erase(readFiles.begin() + i);
            return true;
        }
    }
    return false;
}

void Context::clearRemovedFiles() {
    for (InputFile* f : removedReadFiles) delete f;
    removedReadFiles.clear();
}

void Context::getMultiplexSubprojectPaths(std::vector<std::string>& paths) {
    SAFE_ASSERT(isMultiplexMode());
    FILE* fp = fopen(multiplexingMetadataPath.c_str(), "r");
    if (fp == nullptr)
        die("Error:  Error: Unable to read multiplex project tsv file:  %s\n", multiplexingMetadataPath.c_str());
    stringbuffer line;
    while (line.getline(fp)) {
        const char* text = line.getText();
        if (text[0] == '#') continue;
        // The name ends at the first tab, or at the line end (not kept).
        std::string name(text, (size_t)line.getLen());
        size_t cut = name.find_first_of("\t\r\n");
        if (cut != std::string::npos) name.erase(cut);
        if (name.empty()) continue;  // blank lines name no sub-project
        paths.push_back(outputDir + "/" + name);
    }
    fclose(fp);
}
