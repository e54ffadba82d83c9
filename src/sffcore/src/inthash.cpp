/*
 * Keeps each key in a singly linked chain picked by a polynomial hash of its bytes, over a fixed
 * number of buckets. `find` walks that chain. On a miss it also hands back the address of the
 * chain's final null link. `inthashAdd` stores the new entry there, so it needs no second walk;
 * lookups and adds share this one search.
 */
#include "inthash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Util.h"

namespace {

// Fixed: sized for the hundreds of thousands to millions of accessions of
// one sequencing run.
const int INTHASH_BUCKETS = 105831;

struct Entry {
    const char* key;
    int value;
    Entry* next;
};

struct IntHash {
    int numBuckets;
    Entry** buckets;
};

void outOfMemory() {
    fprintf(stderr, "Error:  Ran out of memory.\n");
    exit(255);
}

// Bytes are taken unsigned, so every key lands in 0 .. INTHASH_BUCKETS-1.
int getIndex(const char* key) {
    unsigned int h = 0;
    // Each step reduces modulo the bucket count, so h stays small. For example, "AB" gives 65,
    // then 65*128+66 = 8386.
    for (const unsigned char* p = (const unsigned char*)key; *p; p++) h = (h * 128 + *p) % INTHASH_BUCKETS;
    return int(h);
}

Entry* find(IntHash* t, const char* key, Entry*** tail) {
    Entry** link = &t->buckets[getIndex(key)];
    for (; *link; link = &(*link)->next)
        if (strcmp((*link)->key, key) == 0) return *link;
    // On a miss, `link` is the null next field that ends the chain, or the empty bucket itself.
    if (tail) *tail = link;
    return nullptr;
}

}  // namespace

void* inthashNew() {
    IntHash* t = (IntHash*)safeMalloc(sizeof(IntHash));
    t->numBuckets = INTHASH_BUCKETS;
    t->buckets = (Entry**)safeMalloc(INTHASH_BUCKETS * sizeof(Entry*));
    for (int i = 0; i < INTHASH_BUCKETS; i++) t->buckets[i] = nullptr;
    return t;
}

void inthashAdd(void* table, const char* key, int value, int copyKey) {
    Entry** tail = nullptr;
    Entry* e = find((IntHash*)table, key, &tail);
    // A present key keeps its stored string and only its value changes, so `copyKey` has no effect
    // here.
    if (e) {
        e->value = value;
        return;
    }
    e = (Entry*)malloc(sizeof(Entry));
    if (!e) outOfMemory();
    if (copyKey) {
        char* copy = strdup(key);
        if (!copy) outOfMemory();
        e->key = copy;
    } else {
        e->key = key;
    }
    e->value = value;
    e->next = nullptr;
    *tail = e;
}

int inthashGet(void* table, const char* key) {
    Entry* e = find((IntHash*)table, key, nullptr);
    return e ? e->value : -1;
}

int inthashExists(void* table, const char* key) { return find((IntHash*)table, key, nullptr) ? 1 : 0; }
