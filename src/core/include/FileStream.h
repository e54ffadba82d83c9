// Minimal polymorphic wrapper around a text input stream.
#pragma once

#include <ios>

class FileStream {
public:
    virtual int getPos() = 0;
    virtual bool setPos(int offset, std::ios_base::seekdir dir) = 0;
    virtual std::ios_base::iostate getState() const = 0;
    virtual explicit operator bool() const = 0;
    virtual ~FileStream() {}
};
