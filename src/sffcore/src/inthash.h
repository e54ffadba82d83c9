// Chained hash table from strings to integers (accession lists, trim maps,
// lookups) behind an untyped handle. Entries are never removed.
#pragma once

void* inthashNew();
// Replaces the value of a present key; otherwise appends an entry, copying
// the key when `copyKey` is non-zero (else the caller's string must outlive
// the table).
void inthashAdd(void* table, const char* key, int value, int copyKey);
// The value, or -1 when the key is absent (test with inthashExists first
// when -1 can be stored).
int inthashGet(void* table, const char* key);
int inthashExists(void* table, const char* key);
