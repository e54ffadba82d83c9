/*
 * Keeps one process-wide proxy holding up to four quality lookup tables, a default plus one for
 * each of three flow-count classes, behind C-style entry points. qualCreateProxy or
 * qualCreateProxy2 must run first: they check that the files exist, create the proxy lazily and
 * load the tables. qualRescoreRead then passes each read to rescoreRead, which copies it into
 * member buffers, wraps them in an SffRead and replaces every base's quality with a lookup of that
 * base's predictor vector. A loaded table whose width differs from
 * SffPredictorParameters::PredictorCount ends the process. qualDeleteProxy frees the proxy and the
 * tables it holds.
 */
#include "QualValProxy.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "QualUtil.h"
#include "SffPredictorParameters.h"

namespace {
// Stays null until a create call passes its existence checks; while it is null, rescoring does
// nothing.
QualValProxy* qualProxyPtr = nullptr;

// Indexed by slot; gives the word in each default table file name.
const char* const TABLE_WORDS[QualValProxy::NUM_SLOTS] = {"tuz", "mdq", "klv", "vq20"};

bool _empty(const char* path) { return path == nullptr || path[0] == '\0'; }

bool _exists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

// Predictor settings come from the class-wide defaults, never from a table,
// so the tables need no handler state: one shared handler does for all.
PhredTableBase::NullPredictorHandler nullHandler;
}

QualValProxy::QualValProxy()
{
    for (int i = 0; i < NUM_SLOTS; ++i)
        m_readers[i] = nullptr;
    // Reserving up front means GetPredictors usually refills this vector without reallocating.
    m_predictors.reserve(100);
}

QualValProxy::~QualValProxy()
{
    deleteReader();
}

// Also used by the destructor; resetting to null lets a later setReader delete these slots again
// without a double delete.
void QualValProxy::deleteReader()
{
    for (int i = 0; i < NUM_SLOTS; ++i) {
        delete m_readers[i];
        m_readers[i] = nullptr;
    }
}

PhredTableReader* QualValProxy::_load(const char* path)
{
    // The null handler means the table never sets predictor options, so SffPredictorParameters
    // keeps its current values.
    PhredTableReader* table = new PhredTableReader(path, false, &nullHandler);
    // Every lookup passes one vector of the current predictor settings; a
    // table of another width would misread every base, so refuse it now.
    int need = SffPredictorParameters::PredictorCount();
    if (table->npredictors() != need) {
        fprintf(stderr, "Error:  quality table %s has %d predictors per row, rescoring needs %d.\n", path,
                table->npredictors(), need);
        safeExitQV(-1);
    }
    return table;
}

int QualValProxy::setReader(const char* path0, const char* path1, const char* path2, const char* path3)
{
    // A thrown int from any load returns 0. If the throw comes from a later slot, slot 0 has
    // already been replaced, the failing slot is empty, and later slots keep their previous
    // tables.
    const char* paths[NUM_SLOTS] = {path0, path1, path2, path3};
    try {
        // Slot 0 keeps its old table until the new one has loaded.
        PhredTableReader* table = _load(path0 ? path0 : "");
        delete m_readers[0];
        m_readers[0] = table;
        // An empty or null path leaves its slot empty, so that class falls back to the default
        // table.
        for (int i = 1; i < NUM_SLOTS; ++i) {
            delete m_readers[i];
            m_readers[i] = nullptr;
            if (!_empty(paths[i]))
                m_readers[i] = _load(paths[i]);
        }
    } catch (int) {
        return 0;
    }
    return 1;
}

// Priority runs vq20, klv, mdq, then default; a class whose table is not loaded falls back to slot
// 0.
const PhredTableReader* QualValProxy::tableFor(bool mdqClass, bool klvClass, bool vq20Class) const
{
    if (vq20Class && m_readers[VQ20_SLOT])
        return m_readers[VQ20_SLOT];
    if (klvClass && m_readers[KLV_SLOT])
        return m_readers[KLV_SLOT];
    if (mdqClass && m_readers[MDQ_SLOT])
        return m_readers[MDQ_SLOT];
    return m_readers[DEFAULT_SLOT];
}

int QualValProxy::lookupQV(std::vector<float>& predictors, bool mdqClass, bool klvClass, bool vq20Class)
{
    const PhredTableReader* table = tableFor(mdqClass, klvClass, vq20Class);
    // -1 means no table is loaded at all.
    if (!table)
        return -1;
    return table->CompactLookup(predictors);
}

void QualValProxy::rescoreRead(int numFlows, int numBases, const char* bases, unsigned char* quals,
                               const int* flowgram, const int* flowIndex)
{
    // The predictors need at least one base and one flow, clips that fit a
    // short, and flows that exist; a read outside that keeps its qualities.
    if (numBases < 1 || numBases > 32767 || numFlows < 1 || numFlows > 65535 || !bases || !quals || !flowgram ||
        !flowIndex)
        return;
    // Flow-count classes are 1–249 vq20, 250–549 klv and 550–949 mdq; 950 and above use only the
    // default table. For example, 400 flows selects klv.
    bool vq20Class = numFlows <= 249;
    bool klvClass = numFlows >= 250 && numFlows <= 549;
    bool mdqClass = numFlows >= 550 && numFlows <= 949;
    // A failed creation can leave slot 0 empty: such reads keep their
    // qualities rather than be looked up in no table.
    const PhredTableReader* table = tableFor(mdqClass, klvClass, vq20Class);
    if (!table)
        return;
    // Flow indexes are 1-based and must not decrease and must not exceed numFlows. A read that
    // breaks this keeps all its qualities, because no base has been rewritten yet.
    int previous = 1;
    for (int j = 0; j < numBases; ++j) {
        if (flowIndex[j] < previous || flowIndex[j] > numFlows)
            return;
        previous = flowIndex[j];
    }

    m_bases.assign(bases, bases + numBases);
    m_quals.assign(quals, quals + numBases);
    m_flows.resize(numFlows);
    for (int i = 0; i < numFlows; ++i)
        m_flows[i] = uint16_t(flowgram[i]);
    m_flowNums.resize(numBases);
    for (int j = 0; j < numBases; ++j)
        m_flowNums[j] = uint16_t(flowIndex[j]);
    // Left clip 1 and right clip numBases become 0 and numBases-1 inside SffRead. The read keeps
    // pointers to these member vectors, so they must not change while predictors are computed.
    m_read.Reset(&m_bases, &m_quals, "fake", &m_flows, &m_flowNums, 1, short(numBases));

    for (int j = 0; j < numBases; ++j) {
        if (bases[j] == 'N') {
            // 'N' bases get quality 0 without a lookup.
            quals[j] = 0;
            continue;
        }
        m_read.GetPredictors(m_predictors, j);
        // Only the low byte of the lookup result is stored.
        quals[j] = (unsigned char)(table->CompactLookup(m_predictors) & 0xff);
    }
}

// Drops one trailing slash, then two path components: "/a/b/bin/prog" becomes "/a/b". A path
// without slashes becomes empty.
std::string QualValProxy::installPrefix(const std::string& programPath)
{
    std::string p = programPath;
    if (!p.empty() && p.back() == '/')
        p.pop_back();
    for (int strip = 0; strip < 2; ++strip) {
        size_t slash = p.rfind('/');
        p.erase(slash == std::string::npos ? 0 : slash);
    }
    return p;
}

std::string QualValProxy::defaultTablePath(int slot)
{
    char buf[10000];
    // readlink does not null-terminate, so only the n bytes it returns are used. On failure a
    // fixed prefix is used instead.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string prefix = n > 0 ? installPrefix(std::string(buf, size_t(n))) : std::string("/opt/Qel");
    // Slot 1, for example, gives prefix + "/config/qualityScoreLookup_mdq.dat".
    return prefix + "/config/qualityScoreLookup_" + TABLE_WORDS[slot] + ".dat";
}

int qualCreateProxy(const char* path)
{
    // An empty or null path switches to the four default paths beside the executable.
    if (_empty(path))
        return qualCreateProxy2(path, path, path, path);
    if (!_exists(path))
        return -1;
    if (!qualProxyPtr)
        qualProxyPtr = new QualValProxy();
    // Loads only slot 0 and empties the others. Returns 0 on success, 1 on a load failure, and -1
    // earlier if the file is missing.
    return qualProxyPtr->setReader(path, nullptr, nullptr, nullptr) ? 0 : 1;
}

int qualCreateProxy2(const char* defaultPath, const char* mdqPath, const char* klvPath, const char* vq20Path)
{
    std::string paths[QualValProxy::NUM_SLOTS];
    // With an explicit default path, null class paths become empty and their slots are skipped.
    // With default paths, all four files must exist.
    if (!_empty(defaultPath)) {
        const char* given[QualValProxy::NUM_SLOTS] = {defaultPath, mdqPath, klvPath, vq20Path};
        for (int i = 0; i < QualValProxy::NUM_SLOTS; ++i)
            paths[i] = given[i] ? given[i] : "";
    } else {
        for (int i = 0; i < QualValProxy::NUM_SLOTS; ++i)
            paths[i] = QualValProxy::defaultTablePath(i);
    }
    // Existence is checked before the proxy is touched, so a missing file leaves any earlier proxy
    // and its tables as they were.
    if (!_exists(paths[0].c_str()))
        return -1;
    for (int i = 1; i < QualValProxy::NUM_SLOTS; ++i)
        if (!paths[i].empty() && !_exists(paths[i].c_str()))
            return -1;
    if (!qualProxyPtr)
        qualProxyPtr = new QualValProxy();
    return qualProxyPtr->setReader(paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str()) ? 0 : 1;
}

int qualRescoreRead(int numFlows, int numBases, const char* bases, unsigned char* quals, const int* flowgram,
                    const int* flowIndex)
{
    if (qualProxyPtr)
        qualProxyPtr->rescoreRead(numFlows, numBases, bases, quals, flowgram, flowIndex);
    // Returns 0 even when no proxy exists or the read was left unchanged.
    return 0;
}

int qualDeleteProxy()
{
    delete qualProxyPtr;
    // A second call deletes a null pointer, which does nothing.
    qualProxyPtr = nullptr;
    return 0;
}
