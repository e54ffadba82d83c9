// Reading and writing the project file: project information, configuration
// and the reference and read file lists.
#include "ProjectFile.h"

#include <strings.h>

#include <ctime>

#include "ConfigKeys.h"
#include "Context.h"
#include "HostFacts.h"
#include "InputFile.h"
#include "ProjectFileTags.h"
#include "Util.h"
#include "XMLnode.h"


namespace {

void warnUnrecognized(const std::string& name) {
    warn("Warning:  Unrecognized node in QelProject.xml file: \"%s\".\n", name.c_str());
}

// Local time in ctime form without its newline.
std::string ctimeNow() {
    // The time comes from host().now(); an empty string is returned when ctime_r fails.
    const time_t now = host().now();
    char buf[64];
    if (ctime_r(&now, buf) == nullptr) return "";
    std::string text = buf;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void setCount(int& count, const std::string& value) {
    int n;
    // A value that is not an integer leaves count as it was.
    if (str2int(value, n)) count = n;
}

std::string lowered(std::string text) {
    toLowerCase(text);
    return text;
}

// Flowset files are checked first; any other file that is not FASTA is written with the FASTQ
// word.
const std::string& typeWord(const InputFile* f) {
    if (f->isFlowset()) return SFF_TYPE;
    return f->isFastaFile() ? FASTA_TYPE : FASTQ_TYPE;
}

XMLnode* addLeaf(XMLnode* parent, const std::string& name, const std::string& value) {
    XMLnode* n = new XMLnode(name, value);
    parent->addChild(n);
    return n;
}

XMLnode* addSection(XMLnode* parent, const std::string& name) {
    XMLnode* n = new XMLnode(name);
    parent->addChild(n);
    return n;
}

const std::string& boolWord(bool b) { return b ? TRUE_STRING : FALSE_STRING; }

// Appends children through the last one, so that a list of thousands of
// files is built in linear time.
class ChildList {
public:
    explicit ChildList(XMLnode* parent) : parent_(parent) {}
    // The first node goes in through addChild, and each later one is linked as the next sibling of
    // the node added before it.
    XMLnode* add(XMLnode* node) {
        if (last_ == nullptr)
            parent_->addChild(node);
        else
            last_->setNextSibling(node);
        last_ = node;
        return node;
    }

private:
    XMLnode* parent_;
    // Null until the first add, which is how add knows to use addChild.
    XMLnode* last_ = nullptr;
};

}  // namespace

void Context::deserialize() {
    // A missing or unreadable file ends the run, and the first child must be the project element.
    XMLnode* root = readXMLFile(projectXMLPath);
    if (root == nullptr) die("Error:  Unable to read the project file:  %s\n", projectXMLPath.c_str());
    XMLnode* project = root->getFirstChild();
    SAFE_ASSERT(project != nullptr && project->getName() == OSTREL_PROJECT);

    // Sections are handled in file order. An unknown section is warned about and skipped rather
    // than fatal.
    for (XMLnode* section = project->getFirstChild(); section != nullptr; section = section->getNextSibling()) {
        const std::string name = section->getName();
        if (name == PROJECT_INFORMATION)
            processProjectInfo(section);
        else if (name == CONFIG)
            processConfiguration(section);
        else if (name == REFERENCE_FILES)
            processRefFiles(section);
        else if (name == READ_FILES)
            processReadFiles(section);
        else
            warnUnrecognized(name);
    }
    // Every value used was copied into a string above, so the tree is no longer needed.
    deleteTree(root);
}

void Context::processProjectInfo(XMLnode* node) {
    for (XMLnode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const std::string name = c->getName();
        // Project type, directory and software version are written by serialize, but nothing is
        // read back from them.
        if (name == PROJECT_TYPE || name == PROJECT_DIR || name == SOFTWARE_VERSION) continue;
        if (name == DATE_CREATED)
            dateCreated = c->getValue();
        else if (name == DATE_MODIFIED)
            dateModified = c->getValue();
        else
            warnUnrecognized(name);
    }
}

void Context::processConfiguration(XMLnode* node) { readConfiguration(*this, node); }

void Context::processRefFiles(XMLnode* node) {
    for (XMLnode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const std::string name = c->getName();
        // The count node and file nodes may come in any order, and each file node adds one
        // reference entry.
        if (name == SET_REF_COUNT)
            setCount(refSetCount, c->getValue());
        else if (name == FILE_NODE)
            refFiles.push_back(processRefFile(c, true));
        else
            warnUnrecognized(name);
    }
}

InputFile* Context::processRefFile(XMLnode* node, bool refSeq) {
    std::string path;
    // The type is FASTA unless a type node says otherwise; a file node without a path node yields
    // an empty path.
    InputFile::FileType type = InputFile::FASTA_FILE;
    for (XMLnode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const std::string name = c->getName();
        if (name == PATH_NODE) {
            path = c->getValue();
        } else if (name == TYPE_NODE) {
            const std::string value = c->getValue();
            // Matched ignoring case, and any other value ends the run. Read files are handled
            // differently: their type word is matched exactly and falls back to FASTQ.
            if (strcasecmp(value.c_str(), FASTA_TYPE.c_str()) == 0)
                type = InputFile::FASTA_FILE;
            else if (strcasecmp(value.c_str(), FASTQ_TYPE.c_str()) == 0)
                type = InputFile::FASTQ_FILE;
            else
                die("Error:  Unrecognized fasta file type in the QelProject.xml file.\n"
                    "   The value in the project file is %s\n"
                    "   The allowed values are %s or %s (case-insensitive).\n",
                    value.c_str(), FASTA_TYPE.c_str(), FASTQ_TYPE.c_str());
        } else {
            warnUnrecognized(name);
        }
    }
    return new InputFile(path, type, refSeq);
}

void Context::processReadFiles(XMLnode* node) {
    for (XMLnode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const std::string name = c->getName();
        if (name == SET_READ_COUNT)
            setCount(readSetCount, c->getValue());
        else if (name == FILE_NODE)
            readFiles.push_back(processReadFile(c));
        else
            warnUnrecognized(name);
    }
}

InputFile* Context::processReadFile(XMLnode* node) {
    std::string path, sffDirName, runName, region, library, rescoreConfig, scheme;
    InputFile::FileType type = InputFile::FASTA_FILE;
    InputFile::FastqScoreType scoreType = InputFile::STANDARD_SCORES;
    InputFile::FastqAccnoType accnoType = InputFile::GENERAL_ACCNO;
    bool pairedEnd = false, rescore = false, removeFlag = false, changed = false;
    std::vector<MIDInfo> mids;

    for (XMLnode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const std::string name = c->getName();
        const std::string value = c->getValue();
        if (name == PATH_NODE) {
            path = value;
        } else if (name == SFF_DIR_FILENAME) {
            sffDirName = value;
            // An SFF directory name makes the file SFF, but a type node after it can still change
            // the type. serialize writes this node before the type node.
            type = InputFile::SFF_INPUT;
        } else if (name == TYPE_NODE) {
            // Matched exactly; an unknown word gives FASTQ.
            type = value == SFF_TYPE     ? InputFile::SFF_INPUT
                   : value == FASTA_TYPE ? InputFile::FASTA_FILE
                                         : InputFile::FASTQ_FILE;
        } else if (name == FASTQ_SCORE_NODE) {
            // Any word but the standard one means Illumina scores.
            scoreType = value == STANDARD_TYPE ? InputFile::STANDARD_SCORES : InputFile::ILLUMINA_SCORES;
        } else if (name == FASTQ_ACCNO_NODE) {
            accnoType = value == SRAQEL_TYPE     ? InputFile::SRA_QEL_ACCNO
                        : value == SRA_TYPE      ? InputFile::SRA_ACCNO
                        : value == ILLUMINA_TYPE ? InputFile::ILLUMINA_ACCNO
                                                 : InputFile::GENERAL_ACCNO;
        } else if (name == RUN_NAME) {
            runName = value;
        } else if (name == REGION) {
            region = value;
        } else if (name == REMOVE_FILE) {
            // Compared exactly as written, whereas the paired-end and rescore flags below are
            // lowered first.
            removeFlag = value == TRUE_STRING;
        } else if (name == IS_PAIRED_END) {
            pairedEnd = lowered(value) == TRUE_STRING;
        } else if (name == DEFAULT_LIBRARY) {
            library = value;
        } else if (name == RESCORE_FLAG) {
            rescore = lowered(value) == TRUE_STRING;
        } else if (name == RESCORE_CONFIG_FILE) {
            rescoreConfig = value;
        } else if (name == MULTIPLEX_NODE) {
            deserializeMultiplexing(c, scheme, mids, changed);
        } else {
            warnUnrecognized(name);
        }
    }

    InputFile* f;
    // An SFF file is opened through the project's SFF directory plus the stored directory name,
    // and path is passed alongside.
    if (type == InputFile::SFF_INPUT)
        f = new InputFile(sffDir + "/" + sffDirName, path, runName, region, removeFlag);
    else
        f = new InputFile(false, path, type, scoreType, accnoType, removeFlag);
    if (pairedEnd) f->pairedEnd = true;
    if (!library.empty()) f->library = library;
    if (rescore) {
        f->rescore = true;
        // A rescore config file is kept only when rescoring is on.
        if (!rescoreConfig.empty()) f->rescoreConfigFile = rescoreConfig;
    }
    // Also called when no Multiplex node was read, in which case the scheme and the list are
    // empty.
    f->setMIDList(scheme, mids);
    f->multiplexChanged = changed;
    return f;
}

bool Context::serialize() {
    XMLnode* root = new XMLnode(OSTREL_PROJECT);

    XMLnode* info = addSection(root, PROJECT_INFORMATION);
    addLeaf(info, PROJECT_TYPE, projectKind == ASSEMBLY_PROJECT ? "Assembly" : "Mapping");
    addLeaf(info, PROJECT_DIR, projectDir);
    // The creation date is set on the first save and kept after that, while the modified date is
    // refreshed on every save.
    if (dateCreated.empty()) dateCreated = ctimeNow();
    addLeaf(info, DATE_CREATED, dateCreated);
    addLeaf(info, DATE_MODIFIED, ctimeNow());
    addLeaf(info, SOFTWARE_VERSION, softwareVersionText);

    writeConfiguration(*this, addSection(root, CONFIG));

    XMLnode* refs = addSection(root, REFERENCE_FILES);
    // The count node is added first, ahead of every file node.
    ChildList refList(refs);
    refList.add(new XMLnode(SET_REF_COUNT, itos(refSetCount)));
    for (InputFile* f : refFiles) {
        // processRefFile reads back only FASTA and FASTQ types, so only those may be written.
        SAFE_ASSERT(f->isFastaFile() || f->isFastqFile());
        XMLnode* file = refList.add(new XMLnode(FILE_NODE));
        addLeaf(file, PATH_NODE, f->path);
        addLeaf(file, TYPE_NODE, typeWord(f));
    }

    XMLnode* reads = addSection(root, READ_FILES);
    ChildList readList(reads);
    readList.add(new XMLnode(SET_READ_COUNT, itos(readSetCount)));
    for (InputFile* f : readFiles) {
        SAFE_ASSERT(!f->isRefSeq());
        XMLnode* file = readList.add(new XMLnode(FILE_NODE));
        // Written before the path and type, so that on reading the type node that follows confirms
        // SFF.
        if (f->isFlowset()) addLeaf(file, SFF_DIR_FILENAME, f->projectFileName);
        addLeaf(file, PATH_NODE, f->path);
        addLeaf(file, TYPE_NODE, typeWord(f));
        // Score and name forms are stored only for FASTQ files. When they are absent,
        // processReadFile uses standard scores and general names.
        if (f->isFastqFile()) {
            addLeaf(file, FASTQ_SCORE_NODE,
                    f->fastqScoreType == InputFile::ILLUMINA_SCORES ? ILLUMINA_TYPE : STANDARD_TYPE);
            addLeaf(file, FASTQ_ACCNO_NODE,
                    f->fastqAccnoType == InputFile::SRA_QEL_ACCNO    ? SRAQEL_TYPE
                    : f->fastqAccnoType == InputFile::SRA_ACCNO      ? SRA_TYPE
                    : f->fastqAccnoType == InputFile::ILLUMINA_ACCNO ? ILLUMINA_TYPE
                                                                     : GENERAL_TYPE);
        }
        // Run name and region are written together, only for SFF files that have a run name.
        if (f->isFlowset() && !f->runName.empty()) {
            addLeaf(file, RUN_NAME, f->runName);
            addLeaf(file, REGION, f->region);
        }
        addLeaf(file, IS_PAIRED_END, boolWord(f->pairedEnd));
        if (!f->library.empty()) addLeaf(file, DEFAULT_LIBRARY, f->library);
        addLeaf(file, RESCORE_FLAG, boolWord(f->rescore));
        if (!f->rescoreConfigFile.empty()) addLeaf(file, RESCORE_CONFIG_FILE, f->rescoreConfigFile);
        addLeaf(file, REMOVE_FILE, boolWord(f->removeFlag));
        // The Multiplex node appears only when the file has MIDs, and serializeMultiplexing also
        // writes nothing for an empty list.
        if (f->hasMIDs) serializeMultiplexing(file, f->midScheme, f->midList, f->multiplexChanged);
    }

    writeXMLFile(projectXMLPath, root);
    deleteTree(root);
    // Every path through this method returns true.
    return true;
}
