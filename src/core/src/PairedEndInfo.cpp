// Libraries, templates and mates of the paired reads of one read store.
// The distance histograms and their statistics are in PairedEndDistances.cpp.
#include "PairedEndInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "InputFile.h"
#include "SeqCache.h"
#include "SeqFile.h"
#include "stringbuffer.h"

namespace {
// Initial template capacity, set again when removeSequences rebuilds the templates.
constexpr size_t TEMPLATE_RESERVE = 10000;
const char* const MATE_PAIR_SUFFIX = "_matepair";

// 'F' in either case is forward; every other character counts as reverse.
bool isForward(char direction) { return std::toupper((unsigned char)direction) == 'F'; }

// Two accessions name mates when they have the same length, end in '1' and
// '2', and agree before the character preceding that digit.
bool areMateNames(const std::string& first, const std::string& second) {
    size_t len = first.size();
    if (len < 2 || second.size() != len) return false;
    if (first[len - 1] != '1' || second[len - 1] != '2') return false;
    // Example: "x.1" and "x/2" are mates, since only the first len - 2 characters are compared.
    return first.compare(0, len - 2, second, 0, len - 2) == 0;
}
}  // namespace

PairedEndInfo::PairedEndInfo() { templates.reserve(TEMPLATE_RESERVE); }

const char* PairedEndInfo::typeWord(LibraryType type) {
    switch (type) {
    case DEFAULT_LIB: return "Default";
    case SFF_LIB: return "SFF";
    case ILL_PAIRED_END_LIB: return "IllPairedEnd";
    case ILL_MATE_PAIR_LIB: return "IllMatePair";
    }
    return "Default";
}

// A duplicate name returns the existing id and keeps the old type. A new ILL_PAIRED_END_LIB also
// gets an ILL_MATE_PAIR_LIB named with MATE_PAIR_SUFFIX, made by the recursive call. libraries[id]
// is indexed again afterwards because that call may reallocate the vector. logLibraries grows
// beside libraries, so both share the same ids.
int PairedEndInfo::addLibrary(std::string name, LibraryType type) {
    for (size_t i = 0; i < libraries.size(); ++i)
        if (libraries[i].name == name) return (int)i;
    int id = (int)libraries.size();
    libraries.emplace_back();
    libraries.back().name = name;
    libraries.back().type = type;
    logLibraries.emplace_back();
    if (type == ILL_PAIRED_END_LIB) {
        int mateId = addLibrary(name + MATE_PAIR_SUFFIX, ILL_MATE_PAIR_LIB);
        libraries[id].matePairLibId = mateId;
    }
    return id;
}

int PairedEndInfo::getLibraryId(std::string name) const {
    for (size_t i = 0; i < libraries.size(); ++i)
        if (libraries[i].name == name) return (int)i;
    return INTNULL;
}

// Only reads recorded by setSeqInfo or a template line have an entry; any other read, including
// one matched by name, gives INTNULL.
int PairedEndInfo::getLibraryId(int seqId) const {
    auto it = readIndex.find(seqId);
    if (it == readIndex.end()) return INTNULL;
    return templates[it->second.first].libraryId;
}

// A seqId already recorded changes nothing, and the answer then follows only the given direction.
// A missing library is created as DEFAULT_LIB. A template found by name keeps the library of its
// first read, even when a later call names another. Returns 1 for forward, 2 for reverse.
int PairedEndInfo::setSeqInfo(int seqId, std::string templateName, char direction, std::string libraryName) {
    if (readIndex.count(seqId)) return isForward(direction) ? 1 : 2;

    int libId = getLibraryId(libraryName);
    if (libId == INTNULL) libId = addLibrary(libraryName, DEFAULT_LIB);

    int templateId;
    auto found = templateIndex.find(templateName);
    if (found != templateIndex.end()) {
        templateId = found->second;
    } else {
        templateId = (int)templates.size();
        templates.emplace_back();
        templates.back().name = templateName;
        templates.back().libraryId = libId;
        templateIndex[templateName] = templateId;
    }

    PairedEndTemplate& tmpl = templates[templateId];
    int side = isForward(direction) ? 0 : 1;
    (side == 0 ? tmpl.forwardIds : tmpl.reverseIds).push_back(seqId);
    // Example: F then R completes the template at the second call, and a later R adds no further
    // pair.
    bool wasComplete = tmpl.complete;
    tmpl.complete = !tmpl.forwardIds.empty() && !tmpl.reverseIds.empty();
    // The pair counts in the library named by this call.
    if (tmpl.complete && !wasComplete) libraries[libId].numPairs++;

    readIndex[seqId] = std::make_pair(templateId, side);
    return side == 0 ? 1 : 2;
}

// Template mates come first: a reverse read gets the first forward id and a forward read the first
// reverse id. An incomplete template gives INTNULL without looking at mates. Reads with no
// template use the table filled by setOtherIds.
int PairedEndInfo::getPairOtherId(int seqId) const {
    auto it = readIndex.find(seqId);
    if (it != readIndex.end()) {
        const PairedEndTemplate& tmpl = templates[it->second.first];
        if (!tmpl.complete) return INTNULL;
        return it->second.second == 1 ? tmpl.forwardIds.front() : tmpl.reverseIds.front();
    }
    if (seqId < 0 || seqId >= (int)mates.size()) return INTNULL;
    return mates[seqId];
}

bool PairedEndInfo::getPairTemplate(int seqId, stringbuffer& name) const {
    auto it = readIndex.find(seqId);
    if (it == readIndex.end()) return false;
    const PairedEndTemplate& tmpl = templates[it->second.first];
    if (!tmpl.complete) return false;
    name.clear();
    name.append(tmpl.name.data(), (int)tmpl.name.size());
    return true;
}

// Pairs paired reads that do not come from SFF input by their accessions. After sorting by strcmp
// only neighbours are compared, so two mates match only when no other accession sorts between
// them. Each match counts one pair in the first read's library. With no candidates, the earlier
// mates table stays as it is.
void PairedEndInfo::setOtherIds(SeqCache* store) {
    std::vector<std::pair<int, std::string>> named;
    int largest = INTNULL;
    for (int id = 0; id < store->getNumSequences(); ++id) {
        if (!store->isPairedRead(id)) continue;
        if (store->sfmList.at(store->getSeqFileIdx(id))->fileType == InputFile::SFF_INPUT) continue;
        const char* accno = store->getAccno(id);
        if (!accno) continue;
        named.emplace_back(id, accno);
        largest = id;
    }
    if (named.empty()) return;

    // largest is the last id added, and ids rise, so every named id has a slot.
    mates.assign((size_t)largest + 1, INTNULL);
    std::sort(named.begin(), named.end(), [](const std::pair<int, std::string>& a,
                                              const std::pair<int, std::string>& b) {
        return strcmp(a.second.c_str(), b.second.c_str()) < 0;
    });
    for (size_t i = 1; i < named.size(); ++i) {
        const auto& prev = named[i - 1];
        const auto& cur = named[i];
        if (!areMateNames(prev.second, cur.second)) continue;
        mates[prev.first] = cur.first;
        mates[cur.first] = prev.first;
        libraries.at(store->getLibraryId(prev.first)).numPairs++;
    }
}

// renumber maps an old id to its new id and a keep flag. Libraries are re-added from libraryNames
// as DEFAULT_LIB. Each template is re-added in its old order with only its kept reads, so pair
// counts are recounted and a template with no kept read vanishes. A library missing from
// libraryNames comes back through setSeqInfo.
void PairedEndInfo::removeSequences(const std::map<int, std::pair<int, bool>>& renumber,
                                    const std::vector<std::string>& libraryNames) {
    std::vector<PairedEndLibrary> oldLibraries;
    oldLibraries.swap(libraries);
    std::vector<PairedEndTemplate> oldTemplates;
    oldTemplates.swap(templates);
    templates.reserve(TEMPLATE_RESERVE);
    templateIndex.clear();
    readIndex.clear();
    // Log record i belongs to library i: the rebuilt libraries start afresh,
    // like their linear statistics.
    logLibraries.clear();

    for (const std::string& name : libraryNames) addLibrary(name, DEFAULT_LIB);

    auto kept = [&](int oldId, int& newId) {
        auto it = renumber.find(oldId);
        // A read absent from renumber counts as removed.
        if (it == renumber.end() || !it->second.second) return false;
        newId = it->second.first;
        return true;
    };
    for (const PairedEndTemplate& tmpl : oldTemplates) {
        const std::string& libName = oldLibraries.at(tmpl.libraryId).name;
        int newId;
        for (int id : tmpl.forwardIds)
            if (kept(id, newId)) setSeqInfo(newId, tmpl.name, 'F', libName);
        for (int id : tmpl.reverseIds)
            if (kept(id, newId)) setSeqInfo(newId, tmpl.name, 'R', libName);
    }

    // Mates found by name follow their reads to the new ids.
    std::deque<int32_t> oldMates;
    oldMates.swap(mates);
    for (int oldId = 0; oldId < (int)oldMates.size(); ++oldId) {
        int newId, newMate;
        // A name-matched pair survives only when both reads are kept.
        if (oldMates[oldId] == INTNULL || !kept(oldId, newId)) continue;
        if (!kept(oldMates[oldId], newMate)) continue;
        // The table grows on demand, and new slots hold INTNULL.
        if ((int)mates.size() <= newId) mates.resize((size_t)newId + 1, INTNULL);
        mates[newId] = newMate;
    }
}

void PairedEndInfo::print() const {
    // An empty id list prints as "-".
    auto printIds = [](const std::vector<int32_t>& ids) {
        if (ids.empty()) {
            fputs("-", stdout);
            return;
        }
        for (size_t i = 0; i < ids.size(); ++i) printf(i ? ",%d" : "%d", ids[i]);
    };
    for (size_t lib = 0; lib < libraries.size(); ++lib) {
        printf("Library %s:  (%s)\n", libraries[lib].name.c_str(), typeWord(libraries[lib].type));
        for (const PairedEndTemplate& tmpl : templates) {
            if (tmpl.libraryId != (int)lib) continue;
            printf("   %s:  ", tmpl.name.c_str());
            printIds(tmpl.forwardIds);
            fputs("    ", stdout);
            printIds(tmpl.reverseIds);
            fputs("\n", stdout);
        }
    }
}
