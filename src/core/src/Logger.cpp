/*
 * Fans formatted text out to a list of sinks, each a C file handle, a stream buffer or an audit
 * file. Each sink carries a flag saying whether the logger opened it and so must close it.
 * Constructors and the add methods append sinks through _add. print and log format the text once
 * and hand it to _print for each sink; log writes only to audit sinks. The static helpers write to
 * a single handle or a named file without touching the list, and reset, run by the destructor,
 * calls close and then empties the list.
 */
#include "Logger.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "Format.h"
#include "Util.h"

int Logger::bufSize = 50000;
int Logger::verboseLevel = 0;

// Only the first character decides: "w..." gives 1 and "a..." gives 2. Anything else, including an
// empty mode or "r", gives -1, which _add rejects.
int WM(const std::string& mode) {
    if (!mode.empty() && mode[0] == 'w') return 1;
    if (!mode.empty() && mode[0] == 'a') return 2;
    return -1;
}

Logger::Logger() : atLineStart(true) {}

Logger::Logger(FILE* fp) : atLineStart(true) {
    if (fp) _add(fp, 0, PLAIN_FILE, 0);
}

Logger::Logger(std::ostream* stream) : atLineStart(true) {
    // A null stream, or one in a failed state, adds no sink, so this logger then prints nowhere.
    if (stream && stream->good()) _add(stream->rdbuf(), 0, STREAM_BUFFER, 0);
}

Logger::Logger(const std::string& name, int kind) : atLineStart(true) { add(name, kind, "w"); }

Logger::Logger(const std::string& name, int kind, const std::string& mode) : atLineStart(true) {
    add(name, kind, mode);
}

Logger::~Logger() { reset(); }

// owned is 1 when the logger opened the handle and must close it. A negative mode stores nothing
// and returns false, so a caller that opened the handle still holds it.
bool Logger::_add(void* handle, unsigned short owned, unsigned short type, short mode) {
    if (mode < 0) {
        puts("\n*** Logger: Invalid write mode (neither write, nor append).");
        return false;
    }
    FILE_INFO sink;
    sink.handle = handle;
    sink.type = type;
    sink.owned = owned;
    sink.mode = mode;
    sinks.push_back(sink);
    return true;
}

bool Logger::add(FILE* fp) {
    if (!fp) {
        puts("\n*** Logger: Invalid file handle.");
        return false;
    }
    return _add(fp, 0, PLAIN_FILE, 0);
}

bool Logger::add(std::ostream* stream) {
    if (!stream) {
        puts("\nInvalid stream handle.");
        return false;
    }
    return _add(stream->rdbuf(), 0, STREAM_BUFFER, 0);
}

bool Logger::add(const std::string& name, int kind, const std::string& mode) {
    if (kind == KIND_FILE) {
        FILE* fp = fopen64(name.c_str(), mode.c_str());
        if (!fp) {
            printf("\n*** Logger: Cannot open file %s in \"%s\" mode.\n", name.c_str(), mode.c_str());
            return false;
        }
        // A mode that is neither write nor append leaves the file open but
        // unused, as it always has.
        _add(fp, 1, PLAIN_FILE, (short)WM(mode));
        return true;
    }
    if (kind == KIND_STREAM) {
        // The logger owns this filebuf: it is deleted here if opening fails, and by _close
        // otherwise. Mode "a" appends and any other mode truncates.
        std::filebuf* buffer = new std::filebuf;
        std::ios_base::openmode how = mode == "a" ? std::ios_base::out | std::ios_base::app
                                                  : std::ios_base::out | std::ios_base::trunc;
        if (!buffer->open(name, how)) {
            delete buffer;
            printf("\n*** Logger: Cannot open stream %s in \"%s\" mode.\n", name.c_str(), mode.c_str());
            return false;
        }
        // A rejected mode leaves no sink, so the buffer is freed here.
        if (!_add(buffer, 1, STREAM_BUFFER, (short)WM(mode))) {
            delete buffer;
        }
        return true;
    }
    puts("\n*** Logger: Unknown log output type (neither file, nor stream)");
    return false;
}

bool Logger::addAuditLog(const std::string& path) {
    FILE* fp = fopen64(path.c_str(), "a");
    if (!fp) {
        printf("\n*** Logger: Cannot open audit log file %s.\n", path.c_str());
        return false;
    }
    // Audit files are always appended to and always owned by the logger. Mode 2 is what WM gives
    // for "a".
    return _add(fp, 1, AUDIT_FILE, 2);
}

bool Logger::_printAll(bool auditOnly, const char* format, va_list args) {
    if (sinks.empty()) return true;
    std::string text = vformatText(format, args);
    // atLineStart reflects only the latest text. A message ending in '\n' sets it, and empty text
    // clears it.
    atLineStart = !text.empty() && text.back() == '\n';
    int result = 0;  // log without an audit sink succeeds
    for (const FILE_INFO& sink : sinks) {
        if (auditOnly && sink.type != AUDIT_FILE) continue;
        // result keeps only the last written sink's value, so that sink decides success. With
        // auditOnly and no audit sink it stays 0 and the call succeeds.
        result = _print(sink, text.c_str());
    }
    return result >= 0;
}

bool Logger::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = _printAll(false, format, args);
    va_end(args);
    return ok;
}

bool Logger::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = _printAll(true, format, args);
    va_end(args);
    return ok;
}

// Returns the character count for file sinks and 1 or -1 for stream buffers. It returns -1 for
// empty text or a null (closed) handle, and -2 for an unknown type.
int Logger::_print(const FILE_INFO& sink, const char* text) {
    if (!text || !text[0] || !sink.handle) return -1;
    switch (sink.type) {
    case PLAIN_FILE: {
        FILE* fp = static_cast<FILE*>(sink.handle);
        int n;
        // Above verbose level 0 a timestamp precedes the text. It goes after a leading '\r' so
        // progress lines still overwrite, and it is left out for text that starts with '\n'.
        if (verboseLevel == 0) n = fprintf(fp, "%s", text);
        else if (text[0] == '\r') n = fprintf(fp, "\r%s %s", getTime("%b %d %X"), text + 1);
        else if (text[0] == '\n') n = fprintf(fp, "%s", text);
        else n = fprintf(fp, "%s %s", getTime("%b %d %X"), text);
        fflush(fp);
        return n;
    }
    case STREAM_BUFFER:
        return _print(static_cast<std::streambuf*>(sink.handle), text);
    case AUDIT_FILE: {
        // In-place progress lines mean nothing in an audit trail.
        if (text[0] == '\r') return 0;
        FILE* fp = static_cast<FILE*>(sink.handle);
        // Each audit entry is preceded by a timestamp on its own line.
        fprintf(fp, "%s\n", getTime());
        int n = fprintf(fp, "%s", text);
        fflush(fp);
        return n;
    }
    default:
        return -2;
    }
}

bool Logger::print(FILE* fp, const char* format, ...) {
    if (!fp) return false;
    va_list args;
    va_start(args, format);
    int n = vfprintf(fp, format, args);
    va_end(args);
    fflush(fp);
    return n >= 0;
}

bool Logger::print(std::ostream* stream, const char* format, ...) {
    if (!stream) return false;
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    *stream << text;
    stream->flush();
    // Reports whether anything was formatted, not the state of the stream.
    return !text.empty();
}

int Logger::_print(std::streambuf* buffer, const char* text) {
    // A temporary ostream writes through the sink's buffer without owning it, so destroying it
    // leaves the buffer open.
    std::ostream out(buffer);
    out << text;
    out.flush();
    return out.good() ? 1 : -1;
}

bool Logger::fprint(const std::string& path, const std::string& mode, const char* format, ...) {
    // The file is opened, written and closed on every call, so nothing stays open between calls.
    if (mode != "a" && mode != "w") {
        puts("\n*** Logger: Allowed print modes are 'a' (append) and 'w' (write).'");
        return false;
    }
    FILE* fp = fopen64(path.c_str(), mode.c_str());
    if (!fp) {
        printf("\n*** Logger: Cannot open file %s in '%s mode.'\n", path.c_str(), mode == "a" ? "append" : "write");
        return false;
    }
    va_list args;
    va_start(args, format);
    int n = vfprintf(fp, format, args);
    va_end(args);
    fflush(fp);
    fclose(fp);
    return n >= 0;
}

FILE* Logger::getFP() const {
    for (const FILE_INFO& sink : sinks)
        if (sink.type == PLAIN_FILE) return static_cast<FILE*>(sink.handle);
    return nullptr;
}

std::pair<FILE*, FILE*> Logger::redirect(FILE* fp, const std::string& path) {
    // freopen reuses fp for the new path. The pair holds freopen's result, which is null on
    // failure, and the original pointer.
    FILE* reopened = freopen(path.c_str(), "w", fp);
    return std::make_pair(reopened, fp);
}

std::pair<std::ofstream*, std::streambuf*> Logger::redirect(std::ostream* stream, const std::string& path) {
    // The caller owns the returned ofstream. Because stream now writes into its buffer, the
    // previous buffer must be put back, for example with redirect(stream, buffer), before the
    // ofstream is deleted.
    std::ofstream* file = new std::ofstream;
    if (!file->rdbuf()->open(path, std::ios_base::out | std::ios_base::trunc)) file->setstate(std::ios_base::failbit);
    std::streambuf* previous = stream->rdbuf(file->rdbuf());
    return std::make_pair(file, previous);
}

bool Logger::redirect(std::ostream* stream, std::streambuf* buffer) {
    stream->rdbuf(buffer);
    return true;
}

int Logger::getBufferSize() { return bufSize; }

// bufSize is static and shared by every Logger. Zero or negative sizes leave it unchanged.
bool Logger::setBufferSize(int size) {
    if (size <= 0) {
        printf("\n*** Logger: Invalid buffer size value %d.\n", size);
        return false;
    }
    bufSize = size;
    return true;
}

bool Logger::_close(bool all) {
    for (FILE_INFO& sink : sinks) {
        // Without all, only owned handles are closed. With all, borrowed file handles are closed
        // too, while borrowed stream buffers are only synced.
        if (!sink.handle || (!sink.owned && !all)) continue;
        if (sink.type == STREAM_BUFFER) {
            std::streambuf* buffer = static_cast<std::streambuf*>(sink.handle);
            buffer->pubsync();
            if (sink.owned) {
                std::filebuf* file = static_cast<std::filebuf*>(buffer);
                file->close();
                delete file;
            }
        } else {
            FILE* fp = static_cast<FILE*>(sink.handle);
            fflush(fp);
            fclose(fp);
        }
        // Closed handles must not be written or closed a second time.
        sink.handle = nullptr;
    }
    return true;
}

bool Logger::reset() {
    close();
    // With the list empty, later print and log calls return success at once.
    sinks.clear();
    return true;
}
