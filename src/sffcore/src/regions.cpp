#include "regions.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The core's parser (RunRegions.h) stops at the first region above 999
// inside a range; this one names the number the user wrote ("5-1200" names
// 1200) and judges the whole prefix before any region.
namespace {

const int MAX_REGION = 999;

struct Item {
    int from, to;
};

bool isDigit(char c) { return isdigit((unsigned char)c) != 0; }

int readNumber(const char*& p, const char* end) {
    long long v = 0;
    while (p < end && isDigit(*p)) {
        if (v <= INT_MAX) v = v * 10 + (*p - '0');
        p++;
    }
    return v > INT_MAX ? INT_MAX : int(v);
}

// Parses "1,3-5,7" (no colon); false when it is not a region list.
bool parsePrefix(const char* p, const char* end, std::vector<Item>& items) {
    while (p < end) {
        if (!isDigit(*p)) return false;
        Item it;
        it.from = it.to = readNumber(p, end);
        if (p < end && *p == '-') {
            p++;
            if (p == end || !isDigit(*p)) return false;
            it.to = readNumber(p, end);
            if (it.to < it.from) return false;
        }
        if (p < end) {
            if (*p != ',') return false;  // also a second "-" in a range
            p++;
            if (p == end || !isDigit(*p)) return false;
        }
        items.push_back(it);
    }
    return true;
}

// "~/rest" is below $HOME, "~name/rest" beside it.
std::string expandHome(const char* path) {
    const char* home = getenv("HOME");
    if (path[0] != '~' || !home) return path;
    if (path[1] == 0 || path[1] == '/') return std::string(home) + (path + 1);
    const char* slash = strrchr(home + 1, '/');
    if (!slash) return path;
    return std::string(home, slash - home) + "/" + (path + 1);
}

}  // namespace

int parseFileWithRegions(const char* argument, std::string& path, std::vector<int>& regions) {
    regions.clear();
    const char* colon = strchr(argument, ':');
    std::vector<Item> items;
    if (!colon || colon[1] == 0 || !isDigit(argument[0]) || !parsePrefix(argument, colon, items)) {
        path = argument;
        return 0;
    }
    bool present[MAX_REGION + 1] = {};
    for (const Item& it : items) {
        int bad = it.from > MAX_REGION ? it.from : it.to > MAX_REGION ? it.to : -1;
        if (bad >= 0) {
            fprintf(stderr, "Error: Invalid region:  %d\n", bad);
            exit(255);
        }
        for (int r = it.from; r <= it.to; r++) present[r] = true;
    }
    for (int r = 0; r <= MAX_REGION; r++)
        if (present[r]) regions.push_back(r);
    path = expandHome(colon + 1);
    return int(regions.size());
}
