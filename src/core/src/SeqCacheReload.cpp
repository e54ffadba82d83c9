// Bringing a saved read store up to date with its project: load the state,
// check it against the project's reference and read files, and index the
// files the state does not cover yet.
#include <memory>
#include <string>

#include "Context.h"
#include "Failure.h"
#include "InputFile.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "SeqTrim.h"
#include "Sequence.h"
#include "stringbuffer.h"

namespace {

// Used when a loaded file entry does not match the project file at the same position.
const char* const CANNOT_SYNC =
    "Error:  Cannot synchronize the project metadata files.\n"
    "        Please re-run project from the scratch using -r option.\n";
// Room of the text buffer that reference loading reuses for every entry.
const int REF_TEXT_ROOM = 1000000;

// Reference files match by path; flowsets match their stored base name against the project's copy
// name, and other read files match by path.
bool sameRefFile(const SeqFile* loaded, const InputFile* file) { return loaded->path == file->path; }

bool sameReadFile(const SeqFile* loaded, const InputFile* file) {
    if (file->isFlowset()) return loaded->baseName == file->projectFileName;
    return loaded->path == file->path;
}

}  // namespace

// True when any read file is flagged for removal, when the file counts differ, or when any entry
// differs from the project file at its position, with references first and reads after them.
bool SeqCache::_stateDiffersFromProject() const {
    for (const InputFile* f : context->readFiles)
        if (f->removeFlag) return true;
    const size_t numRef = context->refFiles.size();
    if (sfmList.size() != numRef + context->readFiles.size()) return true;
    for (size_t k = 0; k < numRef; k++)
        if (!sameRefFile(sfmList[k], context->refFiles[k])) return true;
    for (size_t k = 0; k < context->readFiles.size(); k++)
        if (!sameReadFile(sfmList[numRef + k], context->readFiles[k])) return true;
    return false;
}

void SeqCache::readAndUpdate(ChordMatrix* matrix, bool skipReads, bool versionCheck) {
    readMetadata(context->sfmPath, context->scmPath, context->sffDir, context->refSetCount, versionCheck);
    if (versionCheck) {
        // A change already found by readMetadata is kept.
        if (!metadataChanged) metadataChanged = _stateDiffersFromProject();
    } else {
        refSetStamp = context->refSetCount;
    }
    // With skipReads, only the saved state is loaded; no file is checked or indexed.
    if (skipReads) return;

    // The reference counts are rebuilt from the project's reference files.
    numRefSeq = 0;
    numRefFiles = 0;
    std::unique_ptr<Sequence> seq;
    std::unique_ptr<stringbuffer> text;
    for (size_t k = 0; k < context->refFiles.size(); k++) {
        InputFile* file = context->refFiles[k];
        // Known files must match in place; new ones are appended in project order, which the
        // assert checks.
        if (k < sfmList.size()) {
            if (!sameRefFile(sfmList[k], file)) die("%s", CANNOT_SYNC);
        } else {
            int fileCnt = (int)k;
            SAFE_ASSERT((int)sfmList.size() == fileCnt);
            // One pair of scratch buffers is made for all new reference files.
            if (!seq) {
                seq.reset(new Sequence());
                text.reset(new stringbuffer(REF_TEXT_ROOM));
            }
            addFastaFile(file, matrix, seq.get(), text.get());
        }
        numRefSeq += sfmList[k]->numSeqs;
        numRefFiles++;
        context->checkForStopRun();
    }
    seq.reset();
    text.reset();

    // New reads exist when the project has more read files than there are loaded read entries.
    const bool newReads = context->readFiles.size() > sfmList.size() - (size_t)numRefFiles;
    if (newReads) {
        if (!seqTrim->vectorDatabasePath.empty() || !seqTrim->screeningDatabasePath.empty()) {
            seqTrim->initVectorDatabase();
            screening = true;
        } else if (context->cDNAMode || context->tellarinMappingMode) {
            screening = true;
        }
        // The argument is true when no read file has been indexed yet.
        openTrimFile((int)sfmList.size() == numRefFiles);
    }
    for (size_t k = 0; k < context->readFiles.size(); k++) {
        InputFile* file = context->readFiles[k];
        const size_t pos = (size_t)numRefFiles + k;
        if (pos < sfmList.size()) {
            if (!sameReadFile(sfmList[pos], file)) die("%s", CANNOT_SYNC);
        } else {
            int fileCnt = (int)pos;
            SAFE_ASSERT((int)sfmList.size() == fileCnt);
            if (file->isFlowset())
                addFlowset(file);
            else
                addFastaFile(file);
        }
        context->checkForStopRun();
    }
    if (newReads) closeTrimFile();
    // The stamp is updated only after every reference and read file has been checked or indexed.
    refSetStamp = context->refSetCount;
    setUseShortReads();
}
