// The SFF byte source of flowdump: a file (seekable) or standard input (not
// seekable), read through one large buffer with the position kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SffInput {
public:
    SffInput();
    ~SffInput();
    SffInput(const SffInput&) = delete;
    SffInput& operator=(const SffInput&) = delete;

    bool openFile(const std::string& path);  // false when it cannot be opened
    void openStdin();

    const std::string& name() const { return name_; }  // for messages
    bool seekable() const { return seekable_; }
    uint64_t position() const { return pos_; }

    // Bytes read into dst, fewer than n only at the end of the input.
    size_t read(void* dst, size_t n);
    bool readExact(void* dst, size_t n) { return read(dst, n) == n; }
    // Reads n bytes into buf, growing it only as the bytes arrive, so a
    // corrupt size cannot allocate more than the input holds.
    bool readInto(std::vector<uint8_t>& buf, uint64_t n);
    // Moves forward n bytes; false when the input ends first.
    bool skip(uint64_t n);
    // Moves to an absolute position (seekable inputs only).
    bool seek(uint64_t pos);

private:
    bool fill();
    int fd_ = -1;
    bool seekable_ = false;
    std::string name_;
    uint64_t pos_ = 0;     // position of the next byte handed out
    uint64_t size_ = 0;    // file size when seekable
    std::vector<uint8_t> buf_;
    size_t head_ = 0, tail_ = 0;  // unread bytes are buf_[head_, tail_)
};
