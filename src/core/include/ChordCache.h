// The table of all chords of one chord graph, indexed by chord id, with the
// job that may modify each chord.
#pragma once

#include <atomic>
#include <vector>

#include "Chord.h"
#include "ThreadMutex.h"
#include "threadstatic.h"

class ChordCache {
public:
    static const int PAGE_SIZE = 131072;
    static const int NUM_PAGES_ALLOC = 131072;

    ChordCache();
    // Deletes every chord still in the table; their edges must be gone.
    ~ChordCache();
    ChordCache(const ChordCache&) = delete;
    ChordCache& operator=(const ChordCache&) = delete;

    int getNumChords() const { return numChords.load(std::memory_order_acquire); }
    Chord* getChord(int chordId) const {
        _checkId(chordId);
        return pages[chordId / PAGE_SIZE][chordId % PAGE_SIZE];
    }
    // Hands out the next id (the chord may be null) and locks it to the
    // calling thread's job, when it has one.
    int addChord(Chord* chord);
    // Stores a chord under its own id, which must be free.
    void update(Chord* chord);
    // Empties the table and sets the id count to n; chords are not deleted.
    void reset(int n);
    // Forgets the chord; the caller deletes it.
    void removeChord(Chord* chord);
    // True when the chord is locked to the calling thread's job (both null
    // when no job runs).
    bool canModify(int chordId) const;
    void addChordLock(int chordId);
    int getChordLock(int chordId) const { return lockPages[chordId / PAGE_SIZE][chordId % PAGE_SIZE]; }

    // The calling thread's job id (null until the job driver sets it) and the
    // chords it locked, in order of locking.
    static int& lockingId();
    static std::vector<int>& chordLocks();

private:
    void _checkId(int chordId) const {
        const int numChords = getNumChords();
        SAFE_ASSERT(chordId >= 0 && chordId < numChords);
    }
    void _addPage(int pageNum);

    std::atomic<int> numChords;
    Chord*** pages;
    int** lockPages;
    ThreadMutex mutex;

    static threadstatic<int> lockingIdBuf;
    static threadstatic<std::vector<int> > chordLocksBuf;
};
