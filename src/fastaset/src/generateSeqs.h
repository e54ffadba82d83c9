// Writes a collection as a FASTA file and, when any read has qualities, a
// quality file: 60 values per line, headers carrying the descriptions.
#pragma once

// With `trimmed` set only the bases inside each read's clip points are written.
void generateSeqs(void* sc, const char* fastaPath, const char* qualPath, bool trimmed);
