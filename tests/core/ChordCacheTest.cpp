/*
 * Tests ChordCache, which gives out dense chord ids and stores chords in pages of PAGE_SIZE slots.
 * The tests also cover which job may change a chord. The job id is read through lockingId per
 * thread, and each thread keeps the list of chords its job has locked in chordLocks. Adds from
 * several threads at once must still give unique, gap-free ids, each locked to the job that added
 * it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "ChordCache.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

TEST(ChordCacheTest, IdsAndPages) {
    ChordCache cache;
    Chord* chord = new Chord(false);
    EXPECT_EQ(cache.addChord(chord), 0);
    EXPECT_EQ(chord->getId(), 0);
    EXPECT_EQ(cache.getChord(0), chord);
    // A null slot still uses up an id.
    EXPECT_EQ(cache.addChord(nullptr), 1);
    EXPECT_EQ(cache.getChord(1), nullptr);
    for (int id = 2; id < ChordCache::PAGE_SIZE; id++) cache.addChord(nullptr);
    Chord* second = new Chord(false);
    // Filling page 0 puts the next chord at the start of page 1.
    EXPECT_EQ(cache.addChord(second), 131072);  // the first id of page 1
    EXPECT_EQ(cache.getChord(131072), second);
    // Only ids below getNumChords are valid; the assertion exits with code 255.
    EXPECT_EXIT(cache.getChord(131073), ExitedWithCode(255), HasSubstr("Assertion:  chordId >= 0 && chordId < numChords\n"));

    // removeChord empties the slot but leaves deleting the chord to the caller.
    cache.removeChord(second);
    EXPECT_EQ(cache.getChord(131072), nullptr);
    delete second;

    // No job anywhere: every chord may be changed.
    EXPECT_TRUE(cache.canModify(0));
    EXPECT_TRUE(cache.canModify(131072));
}

TEST(ChordCacheTest, UpdateAndReset) {
    ChordCache cache;
    for (int i = 0; i < 3; i++) cache.addChord(nullptr);
    Chord* chord = new Chord(false);
    chord->setId(10);
    // update stores a chord at its own id, growing the count to 11 and leaving ids 3..9 null.
    cache.update(chord);
    EXPECT_EQ(cache.getNumChords(), 11);
    for (int id = 3; id < 10; id++) EXPECT_EQ(cache.getChord(id), nullptr);
    EXPECT_EQ(cache.getChord(10), chord);
    // update refuses a slot that is already filled.
    EXPECT_EXIT(cache.update(chord), ExitedWithCode(255), HasSubstr("Assertion:  getChord(chordId) == __null\n"));

    cache.reset(0);
    EXPECT_EQ(cache.getNumChords(), 0);
    Chord* again = new Chord(false);
    EXPECT_EQ(cache.addChord(again), 0);
    delete chord;  // reset does not delete; the cache still owns `again`
}

TEST(ChordCacheTest, JobLocks) {
    ChordCache cache;
    cache.addChord(nullptr);  // unlocked
    int owned = -1;
    std::thread([&] {
        // Set in this thread only; the main thread's job is unaffected.
        ChordCache::lockingId() = 5;
        owned = cache.addChord(new Chord(false));
        EXPECT_TRUE(cache.canModify(owned));
        EXPECT_FALSE(cache.canModify(0));
        EXPECT_EQ(ChordCache::chordLocks(), std::vector<int>{owned});
        // Locking a chord a second time for the same job adds no second entry.
        cache.addChordLock(owned);  // already ours
        EXPECT_EQ(ChordCache::chordLocks().size(), 1u);
    }).join();
    EXPECT_EQ(cache.getChordLock(owned), 5);
    // Chords locked by job 5 can be changed by neither the main thread without a job nor by job 6,
    // and job 6 cannot lock them.
    EXPECT_FALSE(cache.canModify(owned));  // this thread has no job
    ChordCache::lockingId() = 6;
    EXPECT_FALSE(cache.canModify(owned));
    EXPECT_EXIT(cache.addChordLock(owned), ExitedWithCode(255), HasSubstr("Assertion:  id == INTNULL\n"));
    // Clears the job so later tests on this thread start without one.
    ChordCache::lockingId() = INTNULL;
}

// Threads with distinct jobs add chords at once: ids are dense and unique,
// and each chord may be changed by its own job only.
TEST(ChordCacheTest, ConcurrentAdds) {
    ChordCache cache;
    const int numThreads = 6;
    const int perThread = 3000;
    std::vector<std::vector<int> > ids(numThreads);
    std::vector<int> wrong(numThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; t++) {
        threads.emplace_back([&, t] {
            ChordCache::lockingId() = 100 + t;
            for (int i = 0; i < perThread; i++) {
                Chord* chord = new Chord(false);
                const int id = cache.addChord(chord);
                // Each added chord must carry its id, be changeable by its own job and be found
                // under that id.
                if (chord->getId() != id || !cache.canModify(id) || cache.getChord(id) != chord) wrong[t]++;
                ids[t].push_back(id);
            }
            // Empties this thread's lock list before the thread ends.
            ChordCache::chordLocks().clear();
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(numThreads, 0));
    std::vector<int> all;
    for (int t = 0; t < numThreads; t++) {
        for (int id : ids[t]) EXPECT_EQ(cache.getChordLock(id), 100 + t);
        all.insert(all.end(), ids[t].begin(), ids[t].end());
    }
    std::sort(all.begin(), all.end());
    // The sorted ids must be exactly 0 to 17999 with no gaps.
    for (int i = 0; i < (int)all.size(); i++) ASSERT_EQ(all[i], i);
    EXPECT_EQ(cache.getNumChords(), numThreads * perThread);
}

}  // namespace
