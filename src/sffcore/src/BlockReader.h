// The bytes of one input for a reader that mostly walks forward: a regular
// file is mapped whole; anything else (a pipe, standard input) is read in
// large blocks as the walk needs them, never more than it has asked for
// plus one block. Bytes handed out stay valid until the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BlockReader {
public:
    BlockReader() = default;
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Opens a file for reading; false when it cannot be opened. A regular
    // file is mapped unless `map` is false: then it is read in blocks like
    // a stream, but can seek. A walk that reads a large file once is faster
    // so; bytes kept past the walk, or reached by seeks, want the mapping.
    bool open(const std::string& path, bool map = true);
    // Reads from `fd`, which the caller keeps open. A seekable input is read
    // from its offset 0 on; a stream counts offsets from where it stands.
    void attach(int fd, bool seekable);
    void close();

    // The descriptor read from; -1 when none is open.
    int descriptor() const { return fd_; }
    bool seekable() const { return seekable_; }
    // Size of a seekable input.
    uint64_t size() const { return size_; }
    uint64_t position() const { return pos_; }
    // Moves to `offset`; a stream only moves within what is buffered.
    bool seek(uint64_t offset);

    // Up to `n` bytes from the position on, without moving; `got` < n only
    // where the input ends.
    const unsigned char* peek(size_t n, size_t& got);
    // Moves past `n` bytes that peek() has shown.
    void advance(size_t n);

    // In a mapped file: the `n` bytes at `offset` without moving, or null
    // when they are not all there (and always for a stream).
    const unsigned char* mappedAt(uint64_t offset, size_t n) const {
        return map_ && offset <= size_ && n <= size_ - offset ? map_ + offset : nullptr;
    }
    // Asks the processor to bring those bytes into its cache ahead of use.
    void prefetch(uint64_t offset, size_t n) const;
    // A walk through a mapped file reads on from `offset`: the pages ahead
    // are mapped in large steps, not one fault at a time.
    void walkAhead(uint64_t offset);
    // Keeps the mapping of a mapped file past close(), until the process
    // ends, so that the bytes handed out stay valid; false for a stream,
    // whose bytes must be copied.
    bool keepMapping();

    // Largest block a stream reads at once.
    static constexpr size_t BLOCK = size_t(256) << 10;

private:
    void _attach(int fd, bool seekable, bool owned, bool map);
    const unsigned char* _peekStream(size_t n, size_t& got);
    void _releaseBehind(uint64_t offset);

    int fd_ = -1;
    bool owned_ = false;
    bool seekable_ = false;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
    // A mapped file.
    const unsigned char* map_ = nullptr;
    bool kept_ = false;
    uint64_t released_ = 0;  // pages before this offset were given back
    uint64_t mappedFrom_ = 0, mappedTo_ = 0;  // pages walkAhead() has mapped
    // A stream: buffer_[head_, end_) holds the input from pos_ on.
    std::vector<unsigned char> buffer_;
    size_t head_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
};
