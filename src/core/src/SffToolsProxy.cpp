/*
 * Offers a flat function interface to MID handling through one global SffToolsProxy that owns a
 * MIDParser and a list of InputFile objects. createMIDProxy must run first. A parse call then
 * leaves MIDs in the parser, createMIDHandle registers them as an input file, and the returned
 * handle indexes that list for filterSeq and the name lookups. Read bases and MID names go through
 * buffers the proxy reuses, and deleteMIDProxy frees the parser, every file and the proxy.
 */
#include "SffToolsProxy.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "MIDParser.h"
#include "SeqUtil.h"
#include "Util.h"

SffToolsProxy* proxyPtr = NULL;

SffToolsProxy::SffToolsProxy() : parser(NULL) {}

SffToolsProxy::~SffToolsProxy() {}

void SffToolsProxy::setParser(MIDParser* inParser) {
    SAFE_ASSERT(inParser != __null);
    parser = inParser;
}

InputFile* SffToolsProxy::getInputFile(int idx) const {
    SAFE_ASSERT(idx >= 0 && idx < getNumInputFiles());
    return inputFiles[idx];
}

// Takes ownership of the new file and returns the new count, so the file's index is the count
// minus one.
int SffToolsProxy::addInputFile(const std::string& path, const std::string& scheme,
                                const std::vector<MIDInfo>& mids) {
    // Only the MID fields and the matcher of the object are used here.
    InputFile* file = new InputFile(std::string(), path, std::string(), std::string(), false);
    file->setMIDList(scheme, mids);
    inputFiles.push_back(file);
    return getNumInputFiles();
}

// Reseeds rand from the clock on each call, then swaps each position i with a random one in 0..i;
// an n below 2 leaves the array as it is.
void SffToolsProxy::shuffle(int n, int* values) {
    srand((unsigned int)time(0));
    for (int i = 1; i < n; i++) {
        int j = rand() % (i + 1);
        std::swap(values[i], values[j]);
    }
}

// The pointers are cleared after freeing, so a second call frees nothing twice.
void SffToolsProxy::deleteOwned() {
    delete parser;
    parser = NULL;
    for (InputFile* file : inputFiles) delete file;
    inputFiles.clear();
}

// The name a MID goes by: its set name (when asked for) and its name, or
// its sequence when it has no name. Appended to `out`, whose buffer is
// reused from read to read.
static void appendMIDName(std::string& out, const std::string& scheme, const MIDInfo& mid, bool withSetName) {
    // The set name goes only before a named MID, with no separator: scheme S and name A1 give SA1.
    if (withSetName && !mid.name.empty()) out += scheme;
    out += mid.name.empty() ? mid.seq : mid.name;
}

static void addUnique(std::vector<std::string>& names, const std::string& name) {
    for (const std::string& u : names)
        if (u == name) return;
    names.push_back(name);
}

static MIDParser* currentParser() {
    SAFE_ASSERT(proxyPtr != __null);
    MIDParser* p = proxyPtr->getParser();
    SAFE_ASSERT(p != __null);
    return p;
}

// A NULL path counts as empty. Every call deletes the previous parser and installs a new one,
// while static init runs only when the proxy is first built.
int createMIDProxy(const char* configPath, int defaultNumErrors) {
    std::string path = MIDParser::settleConfigPath(configPath != NULL ? configPath : "");
    if (proxyPtr == NULL) {
        SeqUtil::doStaticInit();
        proxyPtr = new SffToolsProxy();
    }
    delete proxyPtr->getParser();
    proxyPtr->setParser(new MIDParser(path, defaultNumErrors, false));
    return 0;
}

const char* parseFileMIDs(const char* argument) {
    MIDParser* p = currentParser();
    p->parseOne(argument);
    return p->getFilePart().c_str();
}

std::string argumentFile(const char* argument) {
    MIDParser* p = currentParser();
    p->parseQuietly(argument);
    return p->getFilePart();
}

int createMIDHandle(const std::string& path) {
    MIDParser* p = currentParser();
    // Registers nothing and returns -1 when the parser holds no MIDs.
    if (p->getParsedMIDs().empty()) return -1;
    return proxyPtr->addInputFile(path, p->getParsedScheme(), p->getParsedMIDs()) - 1;
}

// A left trim below 1 means no MID matched: the function returns 0 and leaves both outputs
// untouched; otherwise it stores both trims and returns 1.
int filterSeq(const char* bases, int numBases, int handle, int* leftTrim, int* rightTrim) {
    SAFE_ASSERT(proxyPtr != __null);
    InputFile* file = proxyPtr->getInputFile(handle);
    stringbuffer& read = proxyPtr->readBuf;
    read.clear();
    read.append(bases, numBases);
    std::pair<int, int> trims = file->filterSeq(read);
    if (trims.first < 1) return 0;
    *leftTrim = trims.first;
    *rightTrim = trims.second;
    return 1;
}

int getLastMatchedMIDIdx(int handle) {
    SAFE_ASSERT(proxyPtr != __null);
    return proxyPtr->getInputFile(handle)->lastMatchedMIDIdx;
}

// A negative handle or index yields NULL before any check; the returned text lives in midNameBuf,
// which the next call overwrites.
const char* getMIDName(int handle, int midIdx, bool withSetName) {
    if (handle < 0 || midIdx < 0) return NULL;
    SAFE_ASSERT(proxyPtr != __null);
    const InputFile* file = proxyPtr->getInputFile(handle);
    const std::vector<MIDInfo>& midList = file->midList;
    SAFE_ASSERT(midIdx < (int)midList.size());
    const MIDInfo& mid = midList[midIdx];
    std::string& name = proxyPtr->midNameBuf;
    name.clear();
    appendMIDName(name, file->midScheme, mid, withSetName);
    return name.c_str();
}

int getMIDHandleCnt(int handle) {
    SAFE_ASSERT(proxyPtr != __null);
    return (int)proxyPtr->getInputFile(handle)->midList.size();
}

// Handles are the consecutive registration indexes, so the handle array is
// not consulted.  Names go to fixed slots whose size the callers share, so a
// name that does not fit is refused instead of overrunning its slot.
int handle2UniqueName(int count, const int*, char* names) {
    SAFE_ASSERT(proxyPtr != __null);
    std::vector<std::string> unique;
    for (int h = 0; h < count && h < proxyPtr->getNumInputFiles(); h++) {
        int numMIDs = getMIDHandleCnt(h);
        // addUnique copies each name before the next getMIDName call overwrites the shared buffer;
        // handles past the registered count are skipped.
        for (int i = 0; i < numMIDs; i++) addUnique(unique, getMIDName(h, i, true));
    }
    for (size_t k = 0; k < unique.size(); k++) {
        // A name must be shorter than a slot to leave room for its terminator: were the slot 32, a
        // 31-character name would fit and a 32-character one would be fatal.
        if (unique[k].size() >= MID_NAME_SLOT_SIZE)
            die("Error:  MID name '%s' is too long: names with their MID set name must be shorter than %d "
                "characters.\n",
                unique[k].c_str(), (int)MID_NAME_SLOT_SIZE);
        memcpy(names + MID_NAME_SLOT_SIZE * k, unique[k].c_str(), unique[k].size() + 1);
    }
    return (int)unique.size();
}

bool argumentMIDNames(const char* argument, std::vector<std::string>& names) {
    MIDParser* p = currentParser();
    names.clear();
    // A failed quiet parse returns false with names left empty.
    if (p->parseQuietly(argument) < 0) return false;
    std::string name;
    for (const MIDInfo& mid : p->getParsedMIDs()) {
        name.clear();
        appendMIDName(name, p->getParsedScheme(), mid, true);
        addUnique(names, name);
    }
    return true;
}

void shuffle(int n, int* values) {
    SAFE_ASSERT(proxyPtr != __null);
    proxyPtr->shuffle(n, values);
}

int deleteMIDProxy() {
    if (proxyPtr == NULL) return 0;
    proxyPtr->deleteOwned();
    delete proxyPtr;
    proxyPtr = NULL;
    return 0;
}
