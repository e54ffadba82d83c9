// Serves each queued request with one positioned read when it is asked for.
#pragma once

#include "PageReader.h"

class PreadPageReader : public PageReader {
public:
    void start() override {}
    // A failed read is reported, ends the batch and leaves its error number
    // in lastError.
    std::pair<int, unsigned char*> next() override;
};
