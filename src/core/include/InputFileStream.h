// A text input file behind the FileStream interface; users read `stream`
// directly after open().
#pragma once

#include <fstream>
#include <string>

#include "FileStream.h"

class InputFileStream : public FileStream {
public:
    InputFileStream() {}
    ~InputFileStream() override;

    int getPos() override;
    bool setPos(int offset, std::ios_base::seekdir dir) override;
    std::ios_base::iostate getState() const override { return stream.rdstate(); }
    explicit operator bool() const override { return stream.rdstate() == std::ios_base::goodbit; }

    // Throws std::ios_base::failure "Could not open <path>: <reason>" on failure.
    void open(const std::string& path, std::ios_base::openmode mode = std::ios_base::in);

    int size = 0;  // low 32 bits of the file size
    std::ifstream stream;
};
