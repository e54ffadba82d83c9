/*
 * Keeps chords in an id-indexed table of fixed-size pages, with a matching page of lock owners for
 * each page; id maps to page id / PAGE_SIZE and slot id % PAGE_SIZE. Pages are added in order as
 * the count grows, and the count is published with release ordering only after the entry is
 * written. Each thread has a locking id, INTNULL until set, and a list of the chords it has
 * locked; a chord added by a thread with a locking id is locked to that thread.
 */
#include "ChordCache.h"

#include <mutex>

#include "SafeAlloc.h"

threadstatic<int> ChordCache::lockingIdBuf;
threadstatic<std::vector<int> > ChordCache::chordLocksBuf;

int& ChordCache::lockingId() {
    int& id = *lockingIdBuf;
    // A thread's first call starts it with no locking id.
    if (lockingIdBuf.wasNew()) id = INTNULL;
    return id;
}

std::vector<int>& ChordCache::chordLocks() { return *chordLocksBuf; }

ChordCache::ChordCache() : numChords(0) {
    pages = static_cast<Chord***>(safeMalloc(NUM_PAGES_ALLOC * sizeof(Chord**)));
    lockPages = static_cast<int**>(safeMalloc(NUM_PAGES_ALLOC * sizeof(int*)));
    for (int p = 0; p < NUM_PAGES_ALLOC; p++) {
        pages[p] = nullptr;
        lockPages[p] = nullptr;
    }
}

ChordCache::~ChordCache() {
    const int n = getNumChords();
    for (int id = 0; id < n; id++) delete pages[id / PAGE_SIZE][id % PAGE_SIZE];
    // Pages are filled in order, so the first null page marks the end of the allocated ones.
    for (int p = 0; p < NUM_PAGES_ALLOC && pages[p]; p++) {
        safeFree(pages[p]);
        safeFree(lockPages[p]);
    }
    safeFree(pages);
    safeFree(lockPages);
}

void ChordCache::_addPage(int pageNum) {
    const int numPagesAlloc = NUM_PAGES_ALLOC;
    SAFE_ASSERT(pageNum < numPagesAlloc - 1);
    // Pages must stay contiguous, which the destructor's loop relies on.
    SAFE_ASSERT(pageNum == 0 || pages[pageNum-1] != __null);
    Chord** page = static_cast<Chord**>(safeMalloc(PAGE_SIZE * sizeof(Chord*)));
    int* lockPage = static_cast<int*>(safeMalloc(PAGE_SIZE * sizeof(int)));
    for (int i = 0; i < PAGE_SIZE; i++) {
        page[i] = nullptr;
        lockPage[i] = INTNULL;
    }
    pages[pageNum] = page;
    lockPages[pageNum] = lockPage;
}

int ChordCache::addChord(Chord* chord) {
    const int job = lockingId();  // before the lock: a first use may take the per-thread list's lock
    std::lock_guard<ThreadMutex> guard(mutex);
    const int id = numChords.load(std::memory_order_relaxed);
    const int pageNum = id / PAGE_SIZE;
    if (pages[pageNum] == nullptr) _addPage(pageNum);
    pages[pageNum][id % PAGE_SIZE] = chord;
    if (chord) chord->setId(id);
    // Publishes the entry to lock-free readers of the id count.
    numChords.store(id + 1, std::memory_order_release);
    // A thread with a locking id owns each chord it adds.
    if (job != INTNULL) addChordLock(id);
    return id;
}

void ChordCache::addChordLock(int chordId) {
    _checkId(chordId);
    const int j = lockingId();
    int& lock = lockPages[chordId / PAGE_SIZE][chordId % PAGE_SIZE];
    // Locking a chord again from the same thread does nothing; a chord held by another owner fails
    // the assertion.
    if (lock == j) return;
    const int id = lock;
    SAFE_ASSERT(id == INTNULL);
    lock = j;
    chordLocks().push_back(chordId);
}

void ChordCache::update(Chord* chord) {
    while (getNumChords() <= chord->getId()) addChord(nullptr);
    const int chordId = chord->getId();
    SAFE_ASSERT(getChord(chordId) == __null);
    // The slot must be empty; growing the table fills any skipped ids with null entries.
    pages[chordId / PAGE_SIZE][chordId % PAGE_SIZE] = chord;
}

void ChordCache::reset(int n) {
    const int current = getNumChords();
    // Entries are only cleared, not deleted; the count then grows to n with null slots or is set
    // down to n.
    for (int id = 0; id < current; id++) pages[id / PAGE_SIZE][id % PAGE_SIZE] = nullptr;
    while (getNumChords() < n) addChord(nullptr);
    numChords.store(n, std::memory_order_release);
}

void ChordCache::removeChord(Chord* chord) {
    const int chordId = chord->getId();
    _checkId(chordId);
    pages[chordId / PAGE_SIZE][chordId % PAGE_SIZE] = nullptr;
}

bool ChordCache::canModify(int chordId) const {
    _checkId(chordId);
    return getChordLock(chordId) == lockingId();
}
