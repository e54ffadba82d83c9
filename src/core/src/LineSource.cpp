#include "LineSource.h"

#include <cstring>

#include "Util.h"

namespace {
// Reads are this large so that a pass costs few system calls.
const size_t CHUNK = 1 << 20;
}  // namespace

LineSource::LineSource()
    : fp(nullptr), textMode(false), data(nullptr), pos(0), end(0), bufOffset(0), lineStart(0), eof(true), unterminated(false) {}

void LineSource::attach(FILE* file, uint64_t offset) {
    fp = file;
    textMode = false;
    // The buffer is allocated on the first sequential read: a reader used
    // only for positioned re-reads never needs it.
    data = buffer.data();
    pos = end = 0;
    bufOffset = offset;
    lineStart = offset;
    eof = (fp == nullptr);
    unterminated = false;
}

void LineSource::seek(uint64_t offset) {
    if (fp && fseeko64(fp, (off64_t)offset, SEEK_SET) != 0)
        die("Error:  Unable to position file at offset %llu.\n", (unsigned long long)offset);
    attach(fp, offset);
}

void LineSource::setText(const unsigned char* text) {
    // The file stays attached for a later seek.
    textMode = true;
    data = (const char*)text;
    pos = 0;
    end = strlen(data);
    bufOffset = 0;
    lineStart = 0;
    eof = true;
    unterminated = false;
}

bool LineSource::_fill() {
    if (eof || !fp || textMode) return false;
    if (buffer.empty()) buffer.resize(CHUNK);
    size_t rest = end - pos;
    if (rest > 0 && pos > 0) memmove(buffer.data(), buffer.data() + pos, rest);
    bufOffset += pos;
    pos = 0;
    end = rest;
    // A line longer than the buffer doubles it.
    if (end == buffer.size()) buffer.resize(buffer.size() * 2);
    data = buffer.data();
    size_t got = fread(buffer.data() + end, 1, buffer.size() - end, fp);
    end += got;
    if (got == 0) {
        if (ferror(fp)) die("Error:  Unable to read file at offset %llu.\n", (unsigned long long)offset());
        eof = true;
        return false;
    }
    return true;
}

bool LineSource::atEnd() {
    if (pos < end) return false;
    return !_fill();
}

bool LineSource::next(const char*& line, int& length) {
    size_t scanFrom = pos;
    for (;;) {
        const char* nl = end > scanFrom ? (const char*)memchr(data + scanFrom, '\n', end - scanFrom) : nullptr;
        if (nl) {
            lineStart = bufOffset + pos;
            line = data + pos;
            length = (int)(nl - line);
            pos = (size_t)(nl - data) + 1;
            unterminated = false;
            return true;
        }
        size_t seen = end - pos;
        if (!_fill()) break;
        scanFrom = pos + seen;
    }
    if (pos >= end) return false;
    lineStart = bufOffset + pos;
    line = data + pos;
    length = (int)(end - pos);
    pos = end;
    unterminated = true;
    return true;
}
