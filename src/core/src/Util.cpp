/*
 * General helpers: number and text conversion, field splitting and joining, case handling, clock
 * and time text, short sleeps, executable path lookup, read-ahead advice and small statistics.
 */
#include "Util.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>
#include <unordered_map>

std::string itos(int value) { return std::to_string(value); }

std::string uint64tos(uint64_t value) { return std::to_string(value); }

// sscanf skips leading blanks and stops at the first non-digit, so "12abc" gives 12 and true.
bool str2int(const std::string& text, int& value) { return sscanf(text.c_str(), "%d", &value) == 1; }

uint64_t str2uint64(const std::string& text) {
    std::istringstream in(text);
    uint64_t value = 0;
    // Failure returns 0, the same as the text "0".
    if (!(in >> value)) return 0;
    return value;
}

static std::string field(const char* begin, const char* end, bool trim) {
    if (trim) {
        while (begin < end && isspace((unsigned char)*begin)) ++begin;
        while (end > begin && isspace((unsigned char)end[-1])) --end;
    }
    return std::string(begin, end);
}

void split(const char* text, char delimiter, std::vector<std::string>& fields, bool trim) {
    const char* start = text;
    const char* p = text;
    // Consecutive delimiters give an empty field between them, and empty text gives no fields.
    for (; *p; ++p) {
        if (*p == delimiter) {
            fields.push_back(field(start, p, trim));
            start = p + 1;
        }
    }
    // A trailing delimiter leaves no empty last field.
    if (p > start) fields.push_back(field(start, p, trim));
}

void join(const std::vector<std::string>& parts, char separator, std::string& result) {
    result.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) result += separator;
        result += parts[i];
    }
}

void toLowerCase(std::string& text) {
    for (char& c : text) c = (char)tolower((unsigned char)c);
}

void toUpperCase(std::string& text) {
    for (char& c : text) c = (char)toupper((unsigned char)c);
}

const char* caseStrStr(const char* text, const char* pattern) {
    size_t textLen = strlen(text);
    size_t patLen = strlen(pattern);
    // Each position is compared case-insensitively; an empty pattern matches at the start of text.
    for (size_t at = 0; at + patLen <= textLen; ++at) {
        size_t k = 0;
        while (k < patLen && tolower((unsigned char)text[at + k]) == tolower((unsigned char)pattern[k])) ++k;
        if (k == patLen) return text + at;
    }
    return nullptr;
}

const char* getTime(const char* format) {
    // One buffer per thread, so the returned pointer stays valid until that thread's next call. A
    // null format uses the locale's date and time, and a result that does not fit gives empty
    // text.
    static thread_local char buffer[100];
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    if (strftime(buffer, sizeof buffer, format ? format : "%x %X", &local) == 0) buffer[0] = '\0';
    return buffer;
}

std::string getTime(bool forFileName) {
    time_t now = time(nullptr);
    char buffer[64];
    ctime_r(&now, buffer);
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // ctime pads a one-digit day with a blank: "Dec  5".
    size_t pad = text.find("  ");
    // Only the first double blank is removed.
    if (pad != std::string::npos) text.erase(pad, 1);
    if (forFileName) {
        for (char& c : text) {
            // For file names, "10:01:02" becomes "10-01-02" and blanks become underscores.
            if (c == ':') c = '-';
            else if (c == ' ') c = '_';
        }
    }
    return text;
}

void millisleep(int ms) {
    struct timespec t;
    t.tv_sec = ms / 1000;
    // 1500 ms becomes 1 s and 500000000 ns.
    t.tv_nsec = (long)(ms % 1000) * 1000000L;
    nanosleep(&t, nullptr);
}

bool fileExist(const std::string& path) {
    // A file that exists but cannot be opened for reading reports false.
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) return false;
    fclose(fp);
    return true;
}

std::string getThisExecutablePath() {
    char path[4097];
    // readlink adds no NUL, so the string is built from the returned length, with one byte of the
    // buffer held back. Failure gives empty text.
    ssize_t n = readlink("/proc/self/exe", path, 4096);
    if (n <= 0) return std::string();
    return std::string(path, (size_t)n);
}

std::string getJustExecPath() {
    std::string path = getThisExecutablePath();
    size_t slash = path.rfind('/');
    // Returns the directory without its trailing slash.
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash);
}

// Advice errors are ignored: it only tunes read-ahead.
void doAdviseForFileRead(FILE* fp, uint64_t start, uint64_t length, bool willNeed) {
    if (!fp) return;
    posix_fadvise(fileno(fp), (off_t)start, (off_t)length, willNeed ? POSIX_FADV_WILLNEED : POSIX_FADV_DONTNEED);
}

void setReadModeForFile(FILE* fp, bool random) {
    if (!fp) return;
    off64_t here = ftello64(fp);
    // Measures the length by seeking to the end, then restores the caller's position.
    fseeko64(fp, 0, SEEK_END);
    uint64_t length = (uint64_t)ftello64(fp);
    fseeko64(fp, here, SEEK_SET);
    // Length 0 means "to the end of the file".
    if (length >= 0xFFFFFFFEull) length = 0;
    posix_fadvise(fileno(fp), 0, (off_t)length, random ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL);
}

int getMode(const std::vector<int>& values) {
    std::unordered_map<int, int> counts;
    for (int v : values) ++counts[v];
    // Walking in order and keeping only strictly larger counts picks the
    // value seen first among equally frequent ones.
    int best = 0, bestCount = 0;
    for (int v : values) {
        int c = counts[v];
        if (c > bestCount) {
            best = v;
            bestCount = c;
        }
    }
    // Empty input returns 0.
    return best;
}

float getStdDev(const std::vector<float>& values, int from, int to) {
    int size = (int)values.size();
    if (from < 0) from = 0;
    // A negative to, or one past the size, means the end of values; a negative from starts at 0.
    if (to < 0 || to > size) to = size;
    // An empty range gives 0 / 0, not a number.
    float n = (float)(to > from ? to - from : 0);
    float sum = 0;
    for (int i = from; i < to; ++i) sum += values[i];
    float mean = sum / n;
    float squares = 0;
    for (int i = from; i < to; ++i) squares += (values[i] - mean) * (values[i] - mean);
    // Population deviation: divides by the count, not by the count minus one.
    return sqrtf(squares / n);
}
