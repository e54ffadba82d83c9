// Text to and from a FILE, for tests of code that reads or writes one.
#pragma once

#include <cstdio>
#include <string>

namespace filetext {

// Everything `fn` prints to a FILE, as text.
template <class Fn>
std::string capture(Fn fn) {
    FILE* fp = tmpfile();
    fn(fp);
    fflush(fp);
    std::string out;
    rewind(fp);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
    fclose(fp);
    return out;
}

// A FILE that reads `text` from its start; the caller closes it.
inline FILE* readerOf(const std::string& text) {
    FILE* fp = tmpfile();
    fputs(text.c_str(), fp);
    rewind(fp);
    return fp;
}

}  // namespace filetext
