/*
 * Wraps an input file stream. open throws std::ios_base::failure with the system error, and
 * records the file's size by seeking to the end and back to the start.
 */
#include "InputFileStream.h"

#include <cerrno>
#include <cstring>

InputFileStream::~InputFileStream() {
    if (stream.is_open()) stream.close();
}

int InputFileStream::getPos() { return (int)(long long)stream.tellg(); }

bool InputFileStream::setPos(int offset, std::ios_base::seekdir dir) {
    stream.seekg(offset, dir);
    return !stream.fail() && !stream.bad();
}

void InputFileStream::open(const std::string& path, std::ios_base::openmode mode) {
    stream.open(path.c_str(), mode | std::ios_base::in);
    if (!stream.is_open())
        throw std::ios_base::failure("Could not open " + path + ": " + strerror(errno));
    stream.seekg(0, std::ios_base::end);
    // Size and positions are held as int.
    size = (int)(long long)stream.tellg();
    stream.seekg(0, std::ios_base::beg);
}
