/*
 * A growable character buffer whose state (length, capacity, growth step, text) lives in a
 * separately allocated Record that sb points to. The text always ends with a NUL at index len, and
 * capacity stays at least two above the length after each growth. append is the common path: the
 * copy constructor, assignment, assign and both getline forms all go through it. The move
 * operations hand over or swap Records rather than copying. _free does nothing once atexitFlag is
 * set.
 */
#include "stringbuffer.h"

#include <cstring>
#include <utility>

void stringbuffer::_init(int size, int growBy) {
    sb = new Record;
    sb->len = 0;
    // Capacity is never below 32, and the zero-filled array starts as an empty C string.
    sb->capacity = size < 32 ? 32 : size;
    sb->growBy = growBy;
    sb->text = new char[sb->capacity]();
}

void stringbuffer::_free() {
    // Once the exit has begun other threads may still read shared buffers
    // while static destructors run.
    if (atexitFlag || !sb) return;
    delete[] sb->text;
    delete sb;
    sb = nullptr;
}

void stringbuffer::_expand(int i) {
    // Returns when index i + 1 already fits. With growBy 0 the capacity doubles (32 becomes 64 for
    // i = 40); with growBy 100 it steps (32 becomes 132). The sum is computed in long long so that
    // it cannot wrap before the assert.
    if (i + 1 < sb->capacity) return;
    long long size = sb->capacity;
    while (i + 1 >= size) size = sb->growBy ? size + sb->growBy : size * 2;
    SAFE_ASSERT(size <= 0x7fffffff);
    char* text = new char[size]();
    // Copies len + 1 bytes so the terminating NUL comes along.
    memcpy(text, sb->text, (size_t)sb->len + 1);
    delete[] sb->text;
    sb->text = text;
    sb->capacity = (int)size;
}

stringbuffer::stringbuffer(const stringbuffer& other) {
    _init(other.sb->capacity, other.sb->growBy);
    append(other.sb->text, other.sb->len);
}

// The moved-from object gets a fresh empty Record, so it stays usable and does not free the buffer
// it gave away.
stringbuffer::stringbuffer(stringbuffer&& other) noexcept : sb(other.sb) {
    other._init(32, 0);
}

// The buffer is reused, so this object keeps its own capacity and growBy.
stringbuffer& stringbuffer::operator=(const stringbuffer& other) {
    if (this != &other) {
        clear();
        append(other.sb->text, other.sb->len);
    }
    return *this;
}

stringbuffer& stringbuffer::operator=(stringbuffer&& other) noexcept {
    // Swapping leaves this object's old Record with other, which frees it in its own time.
    if (this != &other) std::swap(sb, other.sb);
    return *this;
}

stringbuffer& stringbuffer::append(const char* s, int n) {
    // Same test as in _expand with i = len + n, so that call grows only when needed.
    if (sb->len + n + 1 >= sb->capacity) _expand(sb->len + n);
    memcpy(sb->text + sb->len, s, (size_t)n);
    sb->len += n;
    sb->text[sb->len] = '\0';
    return *this;
}

stringbuffer& stringbuffer::assign(const char* s, const char* send) {
    SAFE_ASSERT(send >= s);
    clear();
    return append(s, (int)(send - s));
}

stringbuffer& stringbuffer::insert(int i, char c) {
    const int len = sb->len;
    SAFE_ASSERT(i >= 0 && i <= len);
    // Room for one more character plus the NUL.
    if (sb->len + 2 >= sb->capacity) _expand(sb->len + 1);
    memmove(sb->text + i + 1, sb->text + i, (size_t)(sb->len - i) + 1);
    sb->text[i] = c;
    ++sb->len;
    return *this;
}

stringbuffer& stringbuffer::erase(int i) {
    const int len = sb->len;
    SAFE_ASSERT(i >= 0 && i < len);
    // Moves len - i bytes, the NUL included. With len 5 and i 4, only the NUL moves down.
    memmove(sb->text + i, sb->text + i + 1, (size_t)(sb->len - i));
    --sb->len;
    return *this;
}

stringbuffer& stringbuffer::erase(int i, int j) {
    const int len = sb->len;
    SAFE_ASSERT(i >= 0 && i <= len);
    SAFE_ASSERT(j >= 0 && j <= len);
    SAFE_ASSERT(i < j);
    // Removes [i, j) and moves the tail together with its NUL.
    memmove(sb->text + i, sb->text + j, (size_t)(sb->len - j) + 1);
    sb->len -= j - i;
    return *this;
}

std::string stringbuffer::substr(int i, int n) const {
    SAFE_ASSERT(i >= 0 && i < getLen());
    // Clips n at the end, computing in long long so i + n cannot overflow: "abc" with i 1 and n 10
    // gives "bc".
    int end = (long long)i + n < sb->len ? i + n : sb->len;
    return std::string(sb->text + i, (size_t)(end - i));
}

bool stringbuffer::getline(const char* text, char delimiter) {
    clear();
    const char* stop = strchr(text, delimiter);
    // The delimiter is kept in the line; without one, the rest of the string is taken.
    int n = stop ? (int)(stop - text) + 1 : (int)strlen(text);
    append(text, n);
    return sb->len > 0;
}

bool stringbuffer::getline(FILE* fp) {
    clear();
    // Lines of any length arrive in chunks of 999 characters; byte 998 of
    // the chunk tells a full chunk in mid-line from the one ending the line.
    char chunk[1000];
    for (;;) {
        chunk[998] = '\0';
        if (!fgets(chunk, sizeof chunk, fp)) break;
        // fgets stores at most 999 characters. If byte 998 is still NUL, fewer were read; if it is
        // '\n', the line ended exactly there. In both cases this chunk closes the line. A blank
        // line still returns true, since its '\n' is stored.
        if (chunk[998] == '\0' || chunk[998] == '\n') {
            append(chunk, (int)strlen(chunk));
            break;
        }
        append(chunk, 999);
    }
    return sb->len > 0;
}

void stringbuffer::reset(int size) {
    // Contents are discarded and capacity may shrink, down to a single byte.
    if (size < 1) size = 1;
    delete[] sb->text;
    sb->text = new char[size]();
    sb->capacity = size;
    sb->len = 0;
}
