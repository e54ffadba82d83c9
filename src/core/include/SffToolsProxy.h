// Flat, C-linkage MID interface for the procedural programs (flowset,
// fastaset): one process-wide proxy owns the MID parser and one InputFile per
// registered input; inputs are known by integer handles 0, 1, 2, ...
//
// Returned texts stay owned by the proxy: the file part of parseFileMIDs
// until the next parseFileMIDs/argumentFile/argumentMIDNames/createMIDProxy/
// deleteMIDProxy, the name of getMIDName until the next
// getMIDName/handle2UniqueName/deleteMIDProxy.
#pragma once

#include <string>
#include <vector>

#include "InputFile.h"
#include "MIDInfo.h"
#include "stringbuffer.h"

class MIDParser;

// Size of one name slot of handle2UniqueName's output buffer (name and its
// terminating zero byte).
enum { MID_NAME_SLOT_SIZE = 100 };

class SffToolsProxy {
public:
    SffToolsProxy();
    ~SffToolsProxy();  // frees the vector only; deleteMIDProxy frees the rest

    void setParser(MIDParser* inParser);
    MIDParser* getParser() const { return parser; }
    InputFile* getInputFile(int idx) const;
    int getNumInputFiles() const { return (int)inputFiles.size(); }
    // Registers an input with a copy of the MID list; returns the new count.
    int addInputFile(const std::string& path, const std::string& scheme, const std::vector<MIDInfo>& mids);
    void shuffle(int n, int* values);
    // Deletes the parser and every registered input (for deleteMIDProxy).
    void deleteOwned();

    stringbuffer readBuf;     // reused for every filterSeq call
    std::string midNameBuf;   // text returned by getMIDName

private:
    MIDParser* parser;
    std::vector<InputFile*> inputFiles;
};

extern SffToolsProxy* proxyPtr;

extern "C" {

// Creates the proxy on first use and (re)loads the MID configuration: the
// given path, or "" for <program dir>/../config/MIDConfig.parse.  Returns 0.
int createMIDProxy(const char* configPath, int defaultNumErrors);
// Parses "[MID_List@]file"; returns the file part.
const char* parseFileMIDs(const char* argument);
// The file part parseFileMIDs returns for `argument`, with nothing printed
// or ended: a MID list in error is refused where parseFileMIDs parses it,
// as it must before createMIDHandle.
std::string argumentFile(const char* argument);
// Registers `path` with the MIDs of the last parsed argument; returns its
// handle, or -1 (nothing registered) when that argument had no MIDs.
int createMIDHandle(const std::string& path);
// Matches the read's bases against the handle's MIDs.  On a unique match
// returns 1 and sets the bases to cut at the start (>= 1) and at the end;
// otherwise returns 0 and leaves both outputs unchanged.
int filterSeq(const char* bases, int numBases, int handle, int* leftTrim, int* rightTrim);
// MID index chosen by the last filterSeq on the handle; -2 when none.
int getLastMatchedMIDIdx(int handle);
// Name of MID midIdx of the handle (its sequence for a DNA MID), prefixed by
// the argument's set name when withSetName is set; null for negative values.
const char* getMIDName(int handle, int midIdx, bool withSetName);
int getMIDHandleCnt(int handle);
// Writes each distinct name (with set name) of handles 0 .. count-1 into
// consecutive MID_NAME_SLOT_SIZE-byte slots of `names`; returns how many.
// A name too long for its slot ends the process with an error.
int handle2UniqueName(int count, const int* handles, char* names);
// Shuffles values[0 .. n-1] in place (srand(time(0)) on every call).
void shuffle(int n, int* values);
// Frees the parser, every registered input and the proxy.  Returns 0.
int deleteMIDProxy();
}

// The distinct names (with set name) that the MIDs of the argument
// "[MID_List@]file" take, as handle2UniqueName gives them once inputs are
// registered with them; registers nothing. False, with nothing printed,
// where parseFileMIDs would refuse the argument.
bool argumentMIDNames(const char* argument, std::vector<std::string>& names);
