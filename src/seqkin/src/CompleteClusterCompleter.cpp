/*
 * Scores read pairs by edit distance over their windows and uses those scores to fold
 * complete-link clusters together. completeThis copies the clusters into a list and, for each
 * cluster x, walks every later cluster y. When the representatives score above the threshold and
 * findCounterExample finds no member pair below it, y's members join x and y leaves the list. The
 * edit-distance rows and the three string buffers are members reused on every call, so one object
 * must not be used from two threads at once.
 */
#include "CompleteClusterCompleter.h"

#include <algorithm>

#include "ClusterContext.h"
#include "Failure.h"
#include "ReadWindow.h"
#include "SeqCache.h"
#include "SeqUtil.h"

int CompleteClusterCompleter::calcEditDistance(const char* q, int qlen, const char* s, int slen) {
    SAFE_ASSERT(0 < qlen);
    SAFE_ASSERT(0 < slen);
    return rows.distance(q, qlen, s, slen);
}

// The bases land in buf, so text points into it and stays valid only until buf is refilled.
bool CompleteClusterCompleter::_window(unsigned int id, stringbuffer& buf, const char*& text, int& len) {
    seqCache->getSeqBases((int)id, buf);
    text = buf.getText();
    len = buf.getLen();
    return cutToWindow(context, text, len) && len > 0;
}

float CompleteClusterCompleter::calcEditMatch(unsigned int a, unsigned int b) {
    const char *q = nullptr, *s = nullptr;
    int qlen = 0, slen = 0;
    if (!_window(a, aBuf, q, qlen) || !_window(b, bBuf, s, slen)) return 0.0f;
    const double longer = std::max(qlen, slen);
    // For example, windows of 100 and 90 bases at distance 12 give 100 * (100 - 12) / 100 = 88.
    double match = 100.0 * (longer - calcEditDistance(q, qlen, s, slen)) / longer;
    if (context->reverseMatches) {
        rcBuf.clear();
        rcBuf.append(s, slen);
        SeqUtil::revcomplement(rcBuf);
        // The reverse complement keeps slen bases, so longer is unchanged and the two scores are
        // comparable.
        match = std::max(match, 100.0 * (longer - calcEditDistance(q, qlen, rcBuf.getText(), slen)) / longer);
    }
    return (float)match;
}

bool CompleteClusterCompleter::findCounterExample(float threshold, std::vector<unsigned int>& x,
                                                  std::vector<unsigned int>& y, unsigned int& a, unsigned int& b) {
    for (const unsigned int i : x) {
        for (const unsigned int j : y) {
            if (calcEditMatch(i, j) < threshold) {
                a = i;
                b = j;
                return true;
            }
        }
    }
    return false;
}

void CompleteClusterCompleter::completeThis(std::vector<ClusterStruct>& clusters) {
    // The threshold is on calcEditMatch's 0 to 100 scale; a realPercent of 0 falls back to 95.
    const float threshold = context->realPercent != 0 ? (float)context->realPercent : 95.0f;
    std::list<ClusterStruct> list;
    convert(clusters, list);
    for (auto x = list.begin(); x != list.end(); ++x) {
        for (auto y = std::next(x); y != list.end();) {
            unsigned int a = 0, b = 0;
            // The representatives must exceed the threshold, while a member pair fails only when
            // it is strictly below it. After a merge, x keeps its representative, and its grown
            // member list is what later clusters are tested against.
            if (calcEditMatch(x->representative, y->representative) > threshold &&
                !findCounterExample(threshold, x->members, y->members, a, b)) {
                x->members.insert(x->members.end(), y->members.begin(), y->members.end());
                y = list.erase(y);
            } else {
                ++y;
            }
        }
    }
    convert(list, clusters);
    // stable_sort keeps the list order among clusters of equal size.
    std::stable_sort(clusters.begin(), clusters.end(), [](const ClusterStruct& p, const ClusterStruct& q) {
        return p.members.size() > q.members.size();
    });
}

void CompleteClusterCompleter::convert(std::map<unsigned int, std::vector<unsigned int> >& lists,
                                       const std::vector<std::pair<unsigned int, unsigned int> >& order,
                                       std::map<unsigned int, unsigned int>& representatives,
                                       std::vector<ClusterStruct>& out) {
    out.clear();
    for (const auto& entry : order) {
        const unsigned int c = entry.first;
        // The second values of the order pairs are not read.
        out.push_back({c, representatives[c], lists[c]});
    }
}

void CompleteClusterCompleter::convert(std::map<unsigned int, std::vector<unsigned int> >& lists,
                                       const std::vector<std::pair<unsigned int, unsigned int> >& order,
                                       std::map<unsigned int, unsigned int>& representatives,
                                       std::list<ClusterStruct>& out) {
    std::vector<ClusterStruct> records;
    convert(lists, order, representatives, records);
    out.assign(records.begin(), records.end());
}

void CompleteClusterCompleter::convert(const std::vector<ClusterStruct>& in, std::list<ClusterStruct>& out) {
    out.assign(in.begin(), in.end());
}

void CompleteClusterCompleter::convert(const std::list<ClusterStruct>& in, std::vector<ClusterStruct>& out) {
    out.assign(in.begin(), in.end());
}
