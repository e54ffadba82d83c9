// The "Multiplex" section of a read file: MID scheme, MID list, changed flag.
#include "Context.h"
#include "MIDInfo.h"
#include "ProjectFileTags.h"
#include "SeqUtil.h"
#include "Util.h"
#include "XMLnode.h"

namespace {

void warnUnrecognized(const std::string& name) {
    warn("Warning:  Unrecognized node in QelProject.xml file: \"%s\".\n", name.c_str());
}

// An invalid MID sequence ends the run instead of only being warned about.
const std::string& checkedDna(const std::string& value) {
    if (!SeqUtil::checkDnaSeq(value))
        die("Error:  Invalid format of QelProject.xml file (invalid DNA multiplex sequence).\n");
    return value;
}

MIDInfo readMID(XMLnode* node) {
    MIDInfo mid;  // allowed errors -2 (not given), no 3' sequence
    for (XMLnode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const std::string name = c->getName();
        const std::string value = c->getValue();
        if (name == MULTIPLEX_NAME_NODE) {
            mid.name = value;
            // name is upper-cased for matching, while origName keeps the text as given and is what
            // serializeMultiplexing writes back.
            toUpperCase(mid.name);
            mid.origName = value;
        } else if (name == MULTIPLEX_SEQ_NODE) {
            mid.seq = checkedDna(value);
        } else if (name == MULTIPLEX_ERROR_NODE) {
            if (!str2int(value, mid.numErrors)) {
                warn("Warning:  Invalid value in QelProject.xml file %s=%s.\n", MULTIPLEX_ERROR_NODE.c_str(),
                     value.c_str());
                // -2 marks a count not given, so a bad value is also dropped on the next save.
                mid.numErrors = -2;
            }
        } else if (name == MULTIPLEX_THREEP_SEQ_NODE) {
            mid.threepSeq = checkedDna(value);
            mid.hasThreepSeq = true;
            mid.threepNumErrors = 2;  // not stored in the file
        } else {
            warnUnrecognized(name);
        }
    }
    return mid;
}

}  // namespace

void Context::deserializeMultiplexing(XMLnode* multiplex, std::string& scheme, std::vector<MIDInfo>& mids,
                                      bool& changed) {
    // changed is reset here. scheme keeps the caller's value unless a non-empty one is read, and
    // mids is appended to rather than cleared.
    changed = false;
    for (XMLnode* c = multiplex->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        const std::string name = c->getName();
        if (name == MULTIPLEX_SCHEME_NODE) {
            if (!c->getValue().empty()) scheme = c->getValue();
        } else if (name == MULTIPLEX_CHANGE_NODE) {
            changed = c->getValue() == TRUE_STRING;
        } else if (name == MULTIPLEX_MID_NODE) {
            mids.push_back(readMID(c));
        } else {
            warnUnrecognized(name);
        }
    }
}

void Context::serializeMultiplexing(XMLnode* file, const std::string& scheme, const std::vector<MIDInfo>& mids,
                                    bool changed) {
    // With no MIDs nothing is written, even when scheme is set or changed is true.
    if (mids.empty()) return;
    XMLnode* multiplex = new XMLnode(MULTIPLEX_NODE);
    file->addChild(multiplex);
    if (changed) multiplex->addChild(new XMLnode(MULTIPLEX_CHANGE_NODE, TRUE_STRING));
    if (!scheme.empty()) multiplex->addChild(new XMLnode(MULTIPLEX_SCHEME_NODE, scheme));
    for (const MIDInfo& mid : mids) {
        XMLnode* node = new XMLnode(MULTIPLEX_MID_NODE);
        multiplex->addChild(node);
        if (!mid.name.empty()) node->addChild(new XMLnode(MULTIPLEX_NAME_NODE, mid.origName));
        // The sequence is checked again on writing, and a bad one ends the run before the project
        // file is written.
        if (!SeqUtil::checkDnaSeq(mid.seq))
            die("Error:  Invalid format of QelProject.xml file (invalid DNA multipex sequence).\n");
        node->addChild(new XMLnode(MULTIPLEX_SEQ_NODE, mid.seq));
        // Omitted when the count is -2, so a count never given stays absent from the file.
        if (mid.numErrors != -2) node->addChild(new XMLnode(MULTIPLEX_ERROR_NODE, itos(mid.numErrors)));
        if (mid.hasThreepSeq) node->addChild(new XMLnode(MULTIPLEX_THREEP_SEQ_NODE, mid.threepSeq));
    }
}
