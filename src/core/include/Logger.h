// Progress and report channel: an ordered list of sinks (FILE streams,
// stream buffers, audit files) that one printf-style call writes alike.
// A Logger is never owned by the objects that hold a pointer to it. Its own
// complaints go to standard output and never stop the program.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

// One sink.
struct FILE_INFO {
    void* handle;          // FILE* (types 0 and 2) or std::streambuf* (type 1)
    unsigned short type;   // Logger::PLAIN_FILE, STREAM_BUFFER or AUDIT_FILE
    unsigned short owned;  // 1: opened here and closed here; 0: lent
    short mode;            // 1 write, 2 append (WM); 0 for lent handles
};

// 1 for a mode beginning "w", 2 for "a", otherwise -1.
int WM(const std::string& mode);

class Logger {
public:
    enum { PLAIN_FILE = 0, STREAM_BUFFER = 1, AUDIT_FILE = 2 };
    // Kinds of the named-file constructors and add().
    enum { KIND_FILE = 0, KIND_STREAM = 1 };

    Logger();
    explicit Logger(FILE* fp);              // lent plain sink, when not null
    explicit Logger(std::ostream* stream);  // lent stream-buffer sink, when good
    Logger(const std::string& name, int kind);  // add(name, kind, "w")
    Logger(const std::string& name, int kind, const std::string& mode);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    bool add(FILE* fp);
    bool add(std::ostream* stream);
    // kind 0: a FILE opened with `mode`; kind 1: a file stream buffer opened
    // for appending ("a") or writing. Either is owned by the Logger.
    bool add(const std::string& name, int kind, const std::string& mode);
    bool addAuditLog(const std::string& path);

    // Writes the formatted text to every sink (log: audit sinks only). True
    // with no sinks; else true when the last sink written succeeded.
    bool print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes one text to one sink: the sink's write count, or -1 for an empty
    // text or null handle, 0 for a progress line skipped by an audit sink,
    // -2 for an unknown sink type.
    int _print(const FILE_INFO& sink, const char* text);

    // One-shot printers.
    static bool print(FILE* fp, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static bool print(std::ostream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static int _print(std::streambuf* buffer, const char* text);
    // Appends ("a") or writes ("w") the text to the file at `path`.
    static bool fprint(const std::string& path, const std::string& mode, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // The first plain FILE sink, or null.
    FILE* getFP() const;

    // Reopens `fp` on `path` for writing: (reopened FILE or null, fp).
    static std::pair<FILE*, FILE*> redirect(FILE* fp, const std::string& path);
    // Points `stream` at a new file stream on `path`: (the new stream, the
    // previous buffer), for the caller to restore the buffer and delete it.
    static std::pair<std::ofstream*, std::streambuf*> redirect(std::ostream* stream, const std::string& path);
    static bool redirect(std::ostream* stream, std::streambuf* buffer);

    static int getBufferSize();
    static bool setBufferSize(int size);

    // Flush and close owned sinks (close) or every sink (closeAll); the
    // entries stay, so print nothing more until reset.
    bool close() { return _close(false); }
    bool closeAll() { return _close(true); }
    // close, then forget every sink.
    bool reset();

    const std::vector<FILE_INFO>& getSinks() const { return sinks; }

    // True when the last text printed ended with a newline.
    bool atLineStart;

    // Formatting buffer size setting, kept for callers: texts of any length
    // are formatted and printed whole.
    static int bufSize;
    // Non-zero: plain FILE sinks get a timestamp at each line start.
    static int verboseLevel;

private:
    bool _add(void* handle, unsigned short owned, unsigned short type, short mode);
    bool _close(bool all);
    bool _printAll(bool auditOnly, const char* format, va_list args);

    std::vector<FILE_INFO> sinks;
};
