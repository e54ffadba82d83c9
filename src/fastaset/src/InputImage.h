// The whole of one input in memory, followed by a zero byte that ends every
// scan over it. A regular file is mapped; anything else (a pipe, standard
// input) is read in. Images stay until the process ends: kept reads point
// into them and are written from there.
#pragma once

#include <cstddef>

struct InputImage {
    const char* data = nullptr;  // data[size] is 0
    size_t size = 0;
    bool mapped = false;  // a regular file
};

// False when `path` cannot be opened. A read error ends the bytes as the end
// of the input does; the readers then report a short input. A FIFO the user
// named waits for its writer, as any reader's would.
bool openInputImage(const char* path, InputImage& image);

// A file the run came upon itself (a directory entry, the quality file
// beside a FASTA input) is read only when it is a regular file, and its open
// never waits: a FIFO or device put there is not read.
enum class FoundImage {
    OPENED,       // `image` holds it
    MISSING,      // it cannot be opened, and is no other kind of file
    NOT_REGULAR,  // it is there, and no regular file
};
FoundImage openFoundImage(const char* path, InputImage& image);
// Gives back an image that no read points into.
void closeInputImage(InputImage& image);
