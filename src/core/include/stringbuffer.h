// Growable character buffer with an explicit length: the string type of the
// core API. The text is always NUL-terminated and never shrinks.
#pragma once

#include <cstdio>
#include <string>

#include "Failure.h"

class stringbuffer {
public:
    // Capacity is at least 32; growBy 0 doubles the capacity when full.
    explicit stringbuffer(int size = 128, int growBy = 0) { _init(size, growBy); }
    // Copies duplicate the text; a moved-from buffer is empty but usable.
    stringbuffer(const stringbuffer& other);
    stringbuffer(stringbuffer&& other) noexcept;
    stringbuffer& operator=(const stringbuffer& other);
    stringbuffer& operator=(stringbuffer&& other) noexcept;
    ~stringbuffer() { _free(); }

    int getLen() const { return sb->len; }
    int getCapacity() const { return sb->capacity; }
    // Callers may overwrite characters in place, below getLen().
    char* getText() { return sb->text; }
    const char* getText() const { return sb->text; }
    const char* c_str() const { return sb->text; }
    char& operator[](int i) { return sb->text[i]; }
    char operator[](int i) const { return sb->text[i]; }

    void clear() {
        sb->len = 0;
        sb->text[0] = '\0';
    }
    stringbuffer& append(char c) {
        if (sb->len + 2 >= sb->capacity) _expand(sb->len + 1);
        sb->text[sb->len++] = c;
        sb->text[sb->len] = '\0';
        return *this;
    }
    stringbuffer& append(const char* s, int n);
    stringbuffer& assign(const char* s, const char* send);
    stringbuffer& insert(int i, char c);
    stringbuffer& erase(int i);
    stringbuffer& erase(int i, int j);  // removes [i, j)
    std::string substr(int i, int n) const;

    // Sets the buffer to `text` up to and including the first `delimiter`
    // (or all of it); true when the result is not empty.
    bool getline(const char* text, char delimiter);
    // Sets the buffer to the next line of `fp`, newline included; false only
    // when nothing was read.
    bool getline(FILE* fp);

    // Empties the buffer and gives it a fresh text area of `size` bytes
    // (at least 1, for the terminator).
    void reset(int size);

private:
    struct Record {
        int len;
        int capacity;
        int growBy;
        char* text;
    };

    void _init(int size, int growBy);
    void _free();
    // Makes room so that i + 1 < capacity.
    void _expand(int i);

    Record* sb;
};
