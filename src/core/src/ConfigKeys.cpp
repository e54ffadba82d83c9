/*
 * Describes each recognised project-file option as one ConfigKey row: the node name, how the text
 * is parsed, which ContextOptions member receives it, its allowed range or words, and its error
 * message. readConfiguration walks the child nodes of a configuration element, finds each row by
 * name and stores the parsed value. It warns on unknown names and reports through die any value
 * out of range or outside the word list. writeConfiguration turns each option back into text in
 * the fixed order of configWriteOrder. Both directions share the same table, which is built on
 * first use.
 */
#include "ConfigKeys.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "ProjectFileTags.h"
#include "Util.h"
#include "XMLnode.h"

namespace {

using O = ContextOptions;

// An integer option is accepted only within lo..hi inclusive; args picks which values fill the
// message's format slots.
ConfigKey integerKey(const std::string& key, int O::*field, int lo, int hi, const char* message,
                     ConfigKey::MessageArgs args = ConfigKey::VALUE) {
    return ConfigKey{&key, ConfigKey::INTEGER, field, nullptr, nullptr, lo, hi, message, args, {}, {}};
}

const std::vector<ConfigWord>& flagWords() {
    // Flags read as TRUE or FALSE after uppercasing; -1 marks words that leave aceConsed16 alone.
    static const std::vector<ConfigWord> words = {{&TRUE_STRING_UC, 1, &TRUE_STRING, -1},
                                                  {&FALSE_STRING_UC, 0, &FALSE_STRING, -1}};
    return words;
}

// The chosen word's 1 or 0 goes to a bool member, and the error message lists true and false as
// the allowed spellings.
ConfigKey flagKey(const std::string& key, bool O::*field, const char* message, ConfigKey::MessageArgs args) {
    return ConfigKey{&key, ConfigKey::WORD, nullptr, field, nullptr, 0, 0, message, args, flagWords(),
                     {"true", "false"}};
}

// names only supplies the spellings listed in the error message; words drives parsing and writing.
ConfigKey enumKey(const std::string& key, int O::*field, std::vector<ConfigWord> words, const char* message,
                  std::vector<const char*> names) {
    return ConfigKey{&key, ConfigKey::WORD, field, nullptr, nullptr, 0, 0, message, ConfigKey::WORD_NAMES,
                     std::move(words), std::move(names)};
}

// The node text is stored as it is, with no check.
ConfigKey pathKey(const std::string& key, std::string O::*field) {
    return ConfigKey{&key, ConfigKey::PATH, nullptr, nullptr, field, 0, 0, nullptr, ConfigKey::VALUE, {}, {}};
}

// The fixed texts of the messages. Their wording, typos included, is what
// users and scripts have long seen.
#define GE(name, n) "Error:  The value of " name " in the QelProject.xml file must be " #n " or greater.\n     The value in the project file is %d\n"
// GE, NEG and FLAG_MSG paste the option name into the literal at compile time, and GE turns its
// bound into text with #, so each leaves only the value to fill at run time.
#define NEG(name) "Error:  The value of " name " in the QelProject.xml file cannot be negative.\n     The value in the project file is %d\n"
#define FLAG_MSG(name) "Error:  Unrecognized " name " in the QelProject.xml file.\n   The value in the project file is %s\n   The allowed values are %s or %s (case-insensitive).\n"
// W1, W2 and M22 take the option name at run time through their first %s, so rows using them pass
// KEY_WORD_NAMES or KEY_VALUE.
const char W1[] = "Error:  Unrecognized %s in the QelProject.xml file.\n   The value in the project file is %s\n   The allowed values are %s or %s (case-insensitive).\n";
const char W2[] = "Error:  Unrecognized %s value in the QelProject.xml file.\n   The value in the project file is %s\n   The allowed values are %s or %s (case-insensitive).\n";
const char M22[] = "Error:  The value of %s in the QelProject.xml file must be betveen 0 and 100.\n     The value in the project file is %d\n";

std::vector<ConfigKey> buildTable() {
    // BIG and SMALL leave one side of a range open.
    const int BIG = INT_MAX, SMALL = INT_MIN;
    std::vector<ConfigKey> t;
    // Row order is only the search order for findKey; output order comes from configWriteOrder.
    t.push_back(integerKey(MINIMUM_READ_LENGTH, &O::minimumReadLength, 15, 45,
                           "Error:  The value of minimumReadLength in the QelProject.xml file must be between 15 and 45.\n     The value in the project file is %d\n"));
    t.push_back(integerKey(OVERLAP_SEED_STEP, &O::overlapSeedStep, 1, BIG, GE("overlapSeedStep", 1)));
    t.push_back(integerKey(OVERLAP_SEED_LENGTH, &O::overlapSeedLength, 6, 64,
                           "Error:  The value of overlapSeedLength in the QelProject.xml file must be between %d and %d, inclusive.\n     The value in the project file is %d\n",
                           ConfigKey::BOUNDS_VALUE));
    t.push_back(integerKey(OVERLAP_MIN_SEED_COUNT, &O::overlapMinSeedCount, 1, BIG, GE("overlapMinSeedCount", 1)));
    t.push_back(integerKey(OVERLAP_SEED_HIT_LIMIT, &O::overlapSeedHitLimit, 1, BIG, GE("overlapSeedHitLimit", 1)));
    t.push_back(integerKey(OVERLAP_HIT_POSITION_LIMIT, &O::overlapHitPositionLimit, 1, BIG,
                           GE("overlapHitPositionLimit", 1)));
    t.push_back(integerKey(OVERLAP_MATCH_IDENT_SCORE, &O::overlapMatchIdentScore, 0, BIG, NEG("overlapMatchIdentScore")));
    t.push_back(integerKey(OVERLAP_MATCH_DIFF_SCORE, &O::overlapMatchDiffScore, SMALL, 0,
                           "Error:  The value of overlapMatchDiffScore in the QelProject.xml file must be 0 or less than 0.\n     The value in the project file is %d\n"));
    t.push_back(integerKey(OVERLAP_MATCH_UNIQUE_THRESH, &O::overlapMatchUniqueThresh, 0, BIG,
                           NEG("overlapMatchUniqueThresh")));
    // overlapMinMatchLength takes an optional percent sign, and its SMALL..BIG range is never
    // checked.
    t.push_back(ConfigKey{&OVERLAP_MIN_MATCH_LENGTH, ConfigKey::LENGTH, &O::overlapMinMatchLength, nullptr, nullptr,
                          SMALL, BIG, nullptr, ConfigKey::VALUE, {}, {}});
    t.push_back(integerKey(OVERLAP_MIN_MATCH_PCT_IDENT, &O::overlapMinMatchIdentity, 0, 100,
                           "Error:  The value of overlapMinMatchPctIdent in the QelProject.xml file must be between 0 and 100, inclusive.\n     The value in the project file is %d\n"));
    t.push_back(integerKey(ISOTIG_THRESH, &O::isotigThresh, 0, BIG, GE("isotigThresh", 0)));
    t.push_back(integerKey(ISOGROUP_THRESH, &O::isogroupThresh, 0, BIG, GE("isogroupThresh", 0)));
    t.push_back(integerKey(ISOTIG_CONTIG_COUNT_THRESH, &O::isotigContigCountThresh, 0, BIG,
                           GE("isotigContigCountThresh", 0)));
    t.push_back(integerKey(ISOTIG_CONTIG_LENGTH_THRESH, &O::isotigContigLengthThresh, 0, BIG,
                           GE("isotigContigLengthThresh", 0)));
    t.push_back(flagKey(ISOTIG_SPLIT, &O::isotigDepthSplit, W1, ConfigKey::KEY_WORD_NAMES));
    t.push_back(integerKey(ALL_CONTIG_THRESH, &O::allContigThresh, 0, BIG, GE("allContigThresh", 0)));
    t.push_back(integerKey(LARGE_CONTIG_THRESH, &O::largeContigThresh, 1, BIG, GE("largeContigThresh", 1)));
    t.push_back(integerKey(MAP_MIN_CONTIG_DEPTH, &O::mapMinContigDepth, 1, BIG, GE("mapMinContigDepth", 1)));
    // Both Consed rows set aceMode to 4 and differ only in the aceConsed16 they set (false or
    // true); writtenForm uses that flag to pick which one to write back.
    t.push_back(enumKey(ACEMODE, &O::aceMode,
                        {{&NO_ACE_UC, 0, &NO_ACE, -1},
                         {&ACE_FILE_UC, 1, &ACE_FILE, -1},
                         {&ACE_DIR_UC, 2, &ACE_DIR, -1},
                         {&ACE_AUTO_UC, 3, &ACE_AUTO, -1},
                         {&ACE_CONSED_UC, 4, &ACE_CONSED, 0},
                         {&ACE_CONSED_16_UC, 4, &ACE_CONSED_16, 1}},
                        "Error:  Unrecognized aceMode in the QelProject.xml file.\n   The value in the project file is %s\n   The allowed values are %s, %s, %s, %s or %s (case-insensitive).\n",
                        {"None", "File", "Dir", "Consed", "Auto"}));
    t.push_back(enumKey(ACE_READ_MODE, &O::aceReadMode,
                        {{&ACE_READ_DEFAULT_UC, 0, &ACE_READ_DEFAULT, -1},
                         {&ACE_READ_RAW_UC, 1, &ACE_READ_RAW, -1},
                         {&ACE_READ_TRIMMED_UC, 2, &ACE_READ_TRIMMED, -1}},
                        "Error:  Unrecognized aceReadMode in the QelProject.xml file.\n   The value in the project file is %s\n   The allowed values are %s, %s or %s (case-insensitive).\n",
                        {"Default", "Raw", "Trimmed"}));
    t.push_back(enumKey(OUTPUT_PAIR_ALIGN_MODE, &O::pairAlignMode,
                        {{&PAIR_ALIGN_MODE_NONE_UC, 0, &PAIR_ALIGN_MODE_NONE, -1},
                         {&PAIR_ALIGN_MODE_TAB_UC, 1, &PAIR_ALIGN_MODE_TAB, -1},
                         {&PAIR_ALIGN_MODE_TEXT_UC, 2, &PAIR_ALIGN_MODE_TEXT, -1}},
                        "Error:  Unrecognized pairAlignMode in the QelProject.xml file.\n   The value in the project file is %s\n   The allowed values are %s, %s, or %s (case-insensitive).\n",
                        {"None", "Tab", "Text"}));
    t.push_back(enumKey(ALIGN_INFO_MODE, &O::alignInfoMode,
                        {{&NO_ALIGN_INFO_UC, 0, &NO_ALIGN_INFO, -1},
                         {&DO_ALIGN_INFO_UC, 1, &DO_ALIGN_INFO, -1},
                         {&AUTO_ALIGN_INFO_UC, 2, &AUTO_ALIGN_INFO, -1}},
                        "Error:  Unrecognized alignInfoMode in the QelProject.xml file.\n   The value in the project file is %s\n   The allowed values are %s, %s, or %s (case-insensitive).\n",
                        {"False", "True", "Auto"}));
    t.push_back(flagKey(NUCLEOTIDE_FREQ_TBL, &O::nucleotideFreqTable, W1, ConfigKey::KEY_WORD_NAMES));
    t.push_back(flagKey(SINGLE_READ, &O::showSingleReadVariations, FLAG_MSG("showSingleReadVariations"),
                        ConfigKey::WORD_NAMES));
    t.push_back(flagKey(TELLARIN, &O::tellarinMappingMode, FLAG_MSG("tellarinMappingMode"), ConfigKey::WORD_NAMES));
    t.push_back(flagKey(BACK_COMPATIBLE_CONTIGGING, &O::backwardCompatibleContigging,
                        FLAG_MSG("backwardCompatibleContigging"), ConfigKey::WORD_NAMES));
    t.push_back(flagKey(FINISH_MODE, &O::finishMode, FLAG_MSG("finishMode"), ConfigKey::WORD_NAMES));
    t.push_back(flagKey(AUTO_TRIMMING, &O::autoTrimming, FLAG_MSG("autoTrimming"), ConfigKey::WORD_NAMES));
    t.push_back(flagKey(LARGE_GENOME, &O::largeGenome, FLAG_MSG("largeGenomeMode"), ConfigKey::WORD_NAMES));
    t.push_back(flagKey(RIP_MODE, &O::ripMode, FLAG_MSG("ripMode"), ConfigKey::WORD_NAMES));
    t.push_back(flagKey(HETEROZYGOTE_MODE, &O::heterozygoteMode, FLAG_MSG("heterozygoteMode"), ConfigKey::WORD_NAMES));
    t.push_back(integerKey(SCAFFOLD_LEN_THRESH, &O::scaffoldLengthThreshold, 0, BIG,
                           "Error:  The value of %s in the QelProject.xml file must be 0 or greater.\n     The value in the project file is %d\n",
                           ConfigKey::KEY_VALUE));
    t.push_back(integerKey(ASSEMBLER_BATCH_SIZE, &O::assemblerBatchSize, 0, BIG, GE("assemblerBatchSize", 0)));
    t.push_back(integerKey(NUM_CPU, &O::numCPU, 0, BIG, GE("numCPU", 0)));
    t.push_back(integerKey(EXPECTED_DEPTH, &O::expectedDepth, 0, BIG, GE("expectedDepth", 0)));
    // Listed so that it draws no unknown-node warning, but nothing is stored and configWriteOrder
    // does not list it.
    t.push_back(ConfigKey{&TRUE_PAIR_DISTANCE_THRESH, ConfigKey::IGNORED, nullptr, nullptr, nullptr, 0, 0, nullptr,
                          ConfigKey::VALUE, {}, {}});
    t.push_back(flagKey(CDNA_MODE_NODE, &O::cDNAMode, W2, ConfigKey::KEY_WORD_NAMES));
    t.push_back(enumKey(REFERENCE_MODE, &O::referenceMode,
                        {{&AUTO_REFERENCE_MODE_UC, 0, &AUTO_REFERENCE_MODE, -1},
                         {&GDNA_REFERENCE_MODE_UC, 1, &GDNA_REFERENCE_MODE, -1},
                         {&CDNA_REFERENCE_MODE_UC, 2, &CDNA_REFERENCE_MODE, -1}},
                        "Error:  Unrecognized referenceMode in the QelProject.xml file.\n   The value in the project file is %s\n   The allowed values are %s, %s, or %s (case-insensitive).\n",
                        {"Auto", "cDNA", "Genome"}));
    t.push_back(flagKey(MULTIPLEX_MODE, &O::multiplexMode, W2, ConfigKey::KEY_WORD_NAMES));
    // Both percentage rows share M22, with the option name as its first argument.
    t.push_back(integerKey(MIN_SAMPLE_VAR_FREQ, &O::minSampleVariantFreqPct, 0, 100, M22, ConfigKey::KEY_VALUE));
    t.push_back(integerKey(MAX_SAMPLE_VAR_FREQ, &O::maxSampleVariantFreqPct, 0, 100, M22, ConfigKey::KEY_VALUE));
    t.push_back(pathKey(VECTOR_DATABASE, &O::VectorDatabase));
    t.push_back(pathKey(SCREENING_DATABASE, &O::screeningDatabase));
    t.push_back(pathKey(TARGETED_REGION_FILE, &O::targetedRegionFile));
    t.push_back(pathKey(ANNOTATION_FILE, &O::annotationFile));
    t.push_back(pathKey(KNOWN_SNP_FILE, &O::knownSNPFile));
    t.push_back(pathKey(ACCNO_RENAMING_FILE, &O::accessionRenameFile));
    t.push_back(pathKey(FILTER_EXCLUDE_FILE, &O::filterExcludeFile));
    t.push_back(pathKey(FILTER_INCLUDE_FILE, &O::filterIncludeFile));
    t.push_back(pathKey(HAPLOTYPE_FILE, &O::haplotypeFile));
    t.push_back(flagKey(USE_SIO, &O::UseSerialIO, FLAG_MSG("UseSerialIO"), ConfigKey::WORD_NAMES));
    t.push_back(integerKey(SIO_MEM_LIMIT, &O::SerialIOMemLimit, 0, 1000,
                           "Error:  The value of SerialIOMemLimit in the QelProject.xml file must be between 0 and 1000.\n     The value in the project file is %d\n"));
    t.push_back(flagKey(SIO_MINIMIZE_DISK, &O::SerialIOMinimizeDisk, FLAG_MSG("SerialIOMinimizeDisk"),
                        ConfigKey::WORD_NAMES));
    return t;
}

const ConfigKey* findKey(const std::string& name) {
    // Linear search by exact, case-sensitive node name; returns null when no row matches.
    for (const ConfigKey& k : configKeys())
        if (*k.key == name) return &k;
    return nullptr;
}

// The first blank-delimited word, as "%s" reads it ("" when there is none).
std::string firstWord(const std::string& value) {
    // Leading blanks are skipped and the word stops at the next blank, so "  yes please" gives
    // "yes".
    size_t b = 0;
    while (b < value.size() && isspace((unsigned char)value[b])) b++;
    size_t e = b;
    while (e < value.size() && !isspace((unsigned char)value[e])) e++;
    return value.substr(b, e - b);
}

void rejectInteger(const ConfigKey& k, int value) {
    std::string text;
    // Example for overlapSeedLength, which uses BOUNDS_VALUE: a value of 70 fills the three %d
    // with 6, 64 and 70. VALUE rows fill their single %d with the value.
    switch (k.args) {
        case ConfigKey::BOUNDS_VALUE: text = formatText(k.message, k.lo, k.hi, value); break;
        case ConfigKey::KEY_VALUE: text = formatText(k.message, k.key->c_str(), value); break;
        default: text = formatText(k.message, value); break;
    }
    die("%s", text.c_str());  // returns only while the process is already exiting
}

void rejectWord(const ConfigKey& k, const std::string& word) {
    // Messages list at most five allowed values; unused arguments are ignored.
    const char* a[7] = {"", "", "", "", "", "", ""};
    int n = 0;
    if (k.args == ConfigKey::KEY_WORD_NAMES) a[n++] = k.key->c_str();
    a[n++] = word.c_str();
    for (const char* name : k.names) a[n++] = name;
    const std::string text = formatText(k.message, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    die("%s", text.c_str());
}

void readWord(ContextOptions& options, const ConfigKey& k, const std::string& value) {
    std::string word = firstWord(value);
    // Blank text leaves the option unchanged and raises no error.
    if (word.empty()) return;
    // Comparing against the uppercased forms makes the match case-insensitive. The first word
    // whose upper form matches sets the member, and a Consed word also sets aceConsed16.
    toUpperCase(word);
    for (const ConfigWord& w : k.words) {
        if (*w.upper != word) continue;
        if (k.flagField)
            options.*k.flagField = w.value != 0;
        else
            options.*k.intField = w.value;
        if (w.consed16 >= 0) options.aceConsed16 = w.consed16 == 1;
        return;
    }
    rejectWord(k, word);
}

std::string writtenForm(const ContextOptions& options, const ConfigKey& k) {
    // INTEGER, LENGTH and PATH rows write their member directly; WORD rows write the stored
    // spelling of the matching word.
    switch (k.kind) {
        case ConfigKey::INTEGER: return itos(options.*k.intField);
        case ConfigKey::LENGTH:
            return itos(options.*k.intField) + (options.overlapMinMatchLengthIsPercent ? "%" : "");
        case ConfigKey::PATH: return options.*k.pathField;
        case ConfigKey::WORD: {
            const int value = k.flagField ? (options.*k.flagField ? 1 : 0) : options.*k.intField;
            for (const ConfigWord& w : k.words) {
                if (w.value != value) continue;
                // For aceMode 4 with aceConsed16 true, the row with consed16 0 is skipped and the
                // Consed16 spelling is written.
                if (w.consed16 >= 0 && (w.consed16 == 1) != options.aceConsed16) continue;
                return *w.written;
            }
            // A value set directly outside the word list: written as a number.
            return itos(value);
        }
        // IGNORED rows give an empty string.
        case ConfigKey::IGNORED: break;
    }
    return "";
}

}  // namespace

const std::vector<ConfigKey>& configKeys() {
    // Built on the first call; every later call returns the same table, so pointers to its rows
    // stay valid.
    static const std::vector<ConfigKey> table = buildTable();
    return table;
}

const std::vector<const std::string*>& configWriteOrder() {
    // Every key here needs a row in configKeys, because writeConfiguration dereferences findKey's
    // result without a check.
    static const std::vector<const std::string*> order = {
        &MINIMUM_READ_LENGTH, &OVERLAP_SEED_STEP, &OVERLAP_SEED_LENGTH, &OVERLAP_MIN_SEED_COUNT,
        &OVERLAP_SEED_HIT_LIMIT, &OVERLAP_HIT_POSITION_LIMIT, &OVERLAP_MIN_MATCH_LENGTH,
        &OVERLAP_MIN_MATCH_PCT_IDENT, &OVERLAP_MATCH_IDENT_SCORE, &OVERLAP_MATCH_DIFF_SCORE,
        &OVERLAP_MATCH_UNIQUE_THRESH, &ISOGROUP_THRESH, &ISOTIG_THRESH, &ISOTIG_CONTIG_COUNT_THRESH,
        &ISOTIG_CONTIG_LENGTH_THRESH, &ISOTIG_SPLIT, &ACEMODE, &ACE_READ_MODE, &OUTPUT_PAIR_ALIGN_MODE,
        &ALIGN_INFO_MODE, &NUCLEOTIDE_FREQ_TBL, &MAP_MIN_CONTIG_DEPTH, &ALL_CONTIG_THRESH, &LARGE_CONTIG_THRESH,
        &EXPECTED_DEPTH, &CDNA_MODE_NODE, &REFERENCE_MODE, &LARGE_GENOME, &MULTIPLEX_MODE, &MIN_SAMPLE_VAR_FREQ,
        &MAX_SAMPLE_VAR_FREQ, &RIP_MODE, &HETEROZYGOTE_MODE, &SCAFFOLD_LEN_THRESH, &ASSEMBLER_BATCH_SIZE,
        &NUM_CPU, &SINGLE_READ, &TELLARIN, &BACK_COMPATIBLE_CONTIGGING, &FINISH_MODE, &AUTO_TRIMMING,
        &VECTOR_DATABASE, &SCREENING_DATABASE, &HAPLOTYPE_FILE, &TARGETED_REGION_FILE, &ANNOTATION_FILE,
        &KNOWN_SNP_FILE, &ACCNO_RENAMING_FILE, &FILTER_EXCLUDE_FILE, &FILTER_INCLUDE_FILE, &USE_SIO,
        &SIO_MINIMIZE_DISK, &SIO_MEM_LIMIT};
    return order;
}

void readConfiguration(ContextOptions& options, XMLnode* config) {
    // Nodes are handled in file order, so a repeated option ends with the last value stored.
    for (XMLnode* child = config->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const std::string name = child->getName();
        const std::string value = child->getValue();
        const ConfigKey* k = findKey(name);
        if (k == nullptr) {
            warn("Warning:  Unrecognized node in QelProject.xml file: \"%s\".\n", name.c_str());
            continue;
        }
        switch (k->kind) {
            case ConfigKey::INTEGER: {
                int n;
                // If str2int reports failure, the member keeps its old value. A parsed value is
                // stored before the range check, so the member holds it when rejectInteger is
                // called.
                if (!str2int(value, n)) break;
                options.*k->intField = n;
                if (n < k->lo || n > k->hi) rejectInteger(*k, n);
                break;
            }
            case ConfigKey::LENGTH: {
                int n;
                char after;
                // "%d%c" reads the number and the character right after it: "40%" gives 40 as a
                // percentage, "40" gives a length, and "40 %" is a length because that character
                // is the blank. Text with no leading number changes nothing.
                int got = sscanf(value.c_str(), "%d%c", &n, &after);
                if (got < 1) break;
                options.*k->intField = n;
                options.overlapMinMatchLengthIsPercent = got == 2 && after == '%';
                break;
            }
            case ConfigKey::WORD: readWord(options, *k, value); break;
            case ConfigKey::PATH:
                options.*k->pathField = value;
                // hasHaplotypeFile is true exactly when the path is non-empty.
                if (k->pathField == &ContextOptions::haplotypeFile) options.hasHaplotypeFile = !value.empty();
                break;
            case ConfigKey::IGNORED: break;
        }
    }
}

void writeConfiguration(const ContextOptions& options, XMLnode* config) {
    for (const std::string* key : configWriteOrder()) {
        // The per-sample variant limits are written only in multiplex mode.
        if (!options.multiplexMode && (key == &MIN_SAMPLE_VAR_FREQ || key == &MAX_SAMPLE_VAR_FREQ)) continue;
        config->addChild(new XMLnode(*key, writtenForm(options, *findKey(*key))));
    }
}
