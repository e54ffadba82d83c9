// Buffered text output file with a selectable reaction to errors, and the
// free-disk-space checks of a run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class OutputFile {
public:
    // Error modes.
    static const int DIE_ON_ERROR = 1;
    static const int WARN_ON_ERROR = 2;
    static const int DISCARD = 4;  // no file is opened; output is dropped

    static const char* const WRITE_MODE;   // "wb"
    static const char* const APPEND_MODE;  // "ab"

    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void open(const char* name, const char* mode, int errorMode);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flush(bool force);
    void close();

    bool isOpen() const { return fp_ != nullptr; }
    const std::string& filename() const { return filename_; }

    static uint64_t getAvailDiskSpace(const char* path);
    static void checkDiskSpace(const char* path);
    // The decision of checkDiskSpace for a known free-space figure.
    static void checkFreeSpace(uint64_t freeBytes);

    static const size_t BUFFER_SIZE = 100000;
    // The buffer goes to the file once no more than this is free.
    static const size_t FLUSH_MARGIN = 20000;

private:
    void _write(const char* data, size_t length);
    void _error(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int errorMode_ = 0;
    std::string filename_;
    FILE* fp_ = nullptr;
    char* buffer_;
    char* bufptr_;
    char* bufend_;
};
