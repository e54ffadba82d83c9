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
// of the input does; the readers then report a short input.
bool openInputImage(const char* path, InputImage& image);
// Gives back an image that no read points into.
void closeInputImage(InputImage& image);
