// SeqTrim's sequence databases: the built-in groups, built on first need,
// and the user trimming and screening databases.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Context.h"
#include "InputFile.h"
#include "Logger.h"
#include "Overlapper.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "SeqTrim.h"
#include "SeqUtil.h"
#include "TrimSequences.h"

namespace {

// Upper length bound for a table that takes every sequence from lo upwards.
const int UNBOUNDED = 1 << 30;

// Which sequences of a database one seed table takes: lengths lo .. hi.
struct TableSlot {
    // Out-parameters: seedDatabase writes the new table and its overlapper through them.
    SeedTable** table;
    Overlapper** overlapper;
    // Passed unchanged as the SeedTable constructor's mode argument.
    int mode;
    // Both bounds are inclusive, so 14 and 59 take lengths 14 through 59.
    int lo, hi;
};

// Short sequences kept as plain strings for a direct search, each with an
// alignment record for either read end.
struct OligoSlot {
    std::vector<std::string>* oligos;
    // startAligns and endAligns stay index-aligned with oligos, because addOligo grows all three
    // together.
    std::vector<DiffAlign*>* startAligns;
    std::vector<DiffAlign*>* endAligns;
    // Inclusive: sequences of this length or shorter join the list.
    int maxLen;
    bool withReverse;  // also keep each one's reverse complement
};

void addOligo(const OligoSlot& o, const std::string& bases) {
    o.oligos->push_back(bases);
    o.startAligns->push_back(new DiffAlign());
    o.endAligns->push_back(new DiffAlign());
}

// Seeds every reference of store into the tables its length selects (and
// into the oligo list), then finishes the tables and puts an overlapper on
// each that reads its subjects from store.
void seedDatabase(Context* ctx, SeqCache* store, const std::vector<TableSlot>& tables, const OligoSlot* oligo) {
    const int n = store->getNumSequences();
    int longest = 0;
    for (int id = 0; id < n; id++) longest = std::max(longest, (int)store->scmList.at(id).length);
    // Every table is sized for all n references and the longest length, even when its range
    // selects only some of them.
    for (const TableSlot& t : tables) *t.table = new SeedTable(n, longest, ctx, t.mode, false, 0);

    stringbuffer bases;
    for (int id = 0; id < n; id++) {
        store->getRefBases(id, bases);
        const int len = bases.getLen();
        for (const TableSlot& t : tables)
            if (len >= t.lo && len <= t.hi) (*t.table)->addSeeds(id, bases, 1, 0, false, nullptr);
        if (oligo != nullptr && len <= oligo->maxLen) {
            const std::string text(bases.getText(), len);
            addOligo(*oligo, text);
            // With withReverse each sequence adds two entries, forward then reverse complement, so
            // positions in the oligo list do not match reference ids.
            if (oligo->withReverse) addOligo(*oligo, SeqUtil::reverseComplement(text));
        }
    }
    for (const TableSlot& t : tables) {
        (*t.table)->buildTree();
        Overlapper* o = new Overlapper(*t.table);
        o->useSeqBasesFlag = true;
        // The overlapper reads subjects from store, so store must outlive it; the release order in
        // cleanOverlaps and the destructor keeps this.
        o->subjectCache = store;
        *t.overlapper = o;
    }
}

// A private store holding the database's sequences as references 0, 1, ...
SeqCache* newBuiltInStore(Context* ctx, const TrimDatabase& db) {
    SeqCache* store = new SeqCache(ctx, false);
    for (int i = 0; i < db.count; i++) {
        const int len = (int)strlen(db.seqs[i]);
        // Ids come from the store's count, so a fresh store numbers db's sequences 0, 1, ...; the
        // metadata is pushed before setRefBases fills that id.
        const int id = store->getNumSequences();
        store->scmList.push_back(SeqCacheMetadata(len, SeqCacheMetadata::REFSEQ, 0, 0));
        store->numRefSeq++;
        store->setRefBases(id, len, db.seqs[i], false);
    }
    // One read status per sequence, all 0.
    store->readStatus.resize(store->scmList.size(), 0);
    return store;
}

template <class T>
void release(T*& p) {
    // Nulling the pointer lets cleanOverlaps run again, on reload and in the destructor, without a
    // double delete.
    delete p;
    p = nullptr;
}

void releaseAligns(std::vector<DiffAlign*>& aligns) {
    for (DiffAlign* a : aligns) delete a;
    aligns.clear();
}

// A FASTA database file loaded whole into a store of its own.
SeqCache* loadDatabaseFile(Context* ctx, Logger* logger, const char* title, const std::string& path,
                           InputFile*& file) {
    if (logger) logger->print("Reading %s database: %s\n", title, path.c_str());
    // The file object is handed back through file; the caller keeps it, and cleanOverlaps releases
    // it.
    file = new InputFile(path, InputFile::FASTA_FILE, true);
    SeqCache* store = new SeqCache(ctx, true);
    store->addVectorDatabaseFile(file);
    uint64_t bases = 0;
    // Summed in 64 bits, since a large database's total can exceed the int range.
    for (const SeqCacheMetadata& m : store->scmList) bases += m.length;
    if (logger)
        logger->print("  -> seqs: %d , bases: %s\n", store->getNumSequences(), std::to_string(bases).c_str());
    return store;
}

}  // namespace

void SeqTrim::initIlluminaVecDatabase() {
    // Nothing here frees an earlier build, so the assertion requires this to be the first build.
    SAFE_ASSERT(illVecSeqCache == nullptr && illVecSmallOverlapper == nullptr);
    illVecSeqCache = newBuiltInStore(context, ILLUMINA_ADAPTOR_DB);
    seedDatabase(context, illVecSeqCache, {{&illVecSmallSeedTable, &illVecSmallOverlapper, 2, 0, UNBOUNDED}},
                 nullptr);
}

void SeqTrim::initTellarinVecDatabase() {
    SAFE_ASSERT(tellarinVecSeqCache == nullptr && tellarinVecOverlapper == nullptr);
    tellarinVecSeqCache = newBuiltInStore(context, TELLARIN_ADAPTOR_DB);
    // The ranges 60 and up and 0..59 split the references, so each goes into exactly one table.
    seedDatabase(context, tellarinVecSeqCache,
                 {{&tellarinVecSeedTable, &tellarinVecOverlapper, 1, 60, UNBOUNDED},
                  {&tellarinVecSmallSeedTable, &tellarinVecSmallOverlapper, 2, 0, 59}},
                 nullptr);
}

void SeqTrim::initCdnaVecDatabase() {
    SAFE_ASSERT(cdnaSeqCache == nullptr && cdnaSmallOverlapper == nullptr);
    cdnaSeqCache = newBuiltInStore(context, CDNA_DB);
    seedDatabase(context, cdnaSeqCache, {{&cdnaSmallSeedTable, &cdnaSmallOverlapper, 3, 0, UNBOUNDED}}, nullptr);
}

void SeqTrim::initPairedVecDatabase() {
    SAFE_ASSERT(pairedVecSeqCache == nullptr && pairedVecOverlapper == nullptr);
    pairedVecSeqCache = newBuiltInStore(context, PAIRED_END_DB);
    // Forward only, length 13 or less; such sequences are only searched directly, since the small
    // table starts at 14.
    const OligoSlot oligo{&pairedOligos, &pairedOligoStartAligns, &pairedOligoEndAligns, 13, false};
    seedDatabase(context, pairedVecSeqCache,
                 {{&pairedVecSeedTable, &pairedVecOverlapper, 1, 60, UNBOUNDED},
                  {&pairedVecSmallSeedTable, &pairedVecSmallOverlapper, 3, 14, 59}},
                 &oligo);
}

bool SeqTrim::initVectorDatabase() {
    // Releasing first lets a repeat call replace both user databases, and the built-in groups are
    // left untouched.
    cleanOverlaps();
    if (!vectorDatabasePath.empty())
        vecSeqCache = loadDatabaseFile(context, logger, "trimming", vectorDatabasePath, vecDatabaseFile);
    if (!screeningDatabasePath.empty())
        screenSeqCache = loadDatabaseFile(context, logger, "screening", screeningDatabasePath, screenDatabaseFile);
    if (logger) logger->print("Setting up trimming/screening overlap detection...\n");

    if (vecSeqCache != nullptr) {
        vecOligos.clear();
        // Sequences of 14 to 16 bases are both seeded and searched directly.
        const OligoSlot oligo{&vecOligos, &vecOligoStartAligns, &vecOligoEndAligns, 16, true};
        seedDatabase(context, vecSeqCache,
                     {{&vecSeedTable, &vecOverlapper, 1, 60, UNBOUNDED},
                      {&vecSmallSeedTable, &vecSmallOverlapper, 2, 14, 59}},
                     &oligo);
    }
    // The screening database has no oligo list, and its small table takes every sequence up to 59
    // bases.
    if (screenSeqCache != nullptr)
        seedDatabase(context, screenSeqCache,
                     {{&screenSeedTable, &screenOverlapper, 1, 60, UNBOUNDED},
                      {&screenSmallSeedTable, &screenSmallOverlapper, 2, 0, 59}},
                     nullptr);
    // Always true; an empty path just leaves that database's tables unset.
    return true;
}

// Each overlapper goes before the seed table it reads and the store it
// takes subjects from.
void SeqTrim::cleanOverlaps() {
    release(vecOverlapper);
    release(vecSmallOverlapper);
    release(vecSeedTable);
    release(vecSmallSeedTable);
    release(vecSeqCache);
    release(vecDatabaseFile);
    vecOligos.clear();
    releaseAligns(vecOligoStartAligns);
    releaseAligns(vecOligoEndAligns);
    release(screenOverlapper);
    release(screenSmallOverlapper);
    release(screenSeedTable);
    release(screenSmallSeedTable);
    release(screenSeqCache);
    release(screenDatabaseFile);
}

SeqTrim::~SeqTrim() {
    cleanOverlaps();
    // The built-in groups are freed only here, so they outlive reloads of the user databases.
    release(pairedVecOverlapper);
    release(pairedVecSmallOverlapper);
    release(pairedVecSeedTable);
    release(pairedVecSmallSeedTable);
    release(pairedVecSeqCache);
    releaseAligns(pairedOligoStartAligns);
    releaseAligns(pairedOligoEndAligns);
    release(tellarinVecOverlapper);
    release(tellarinVecSmallOverlapper);
    release(tellarinVecSeedTable);
    release(tellarinVecSmallSeedTable);
    release(tellarinVecSeqCache);
    release(cdnaSmallOverlapper);
    release(cdnaSmallSeedTable);
    release(cdnaSeqCache);
    release(illVecSmallOverlapper);
    release(illVecSmallSeedTable);
    release(illVecSeqCache);
}
