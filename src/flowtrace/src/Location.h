// Location strings: where flowtrace takes its read or SCF file from.
#pragma once

#include <string>

#include "FileIdentity.h"

enum class LocationKind { Sff, File, Command, Plain };

struct Location {
    LocationKind kind = LocationKind::Plain;
    std::string path;       // SFF path (Sff) or SCF path (File, Plain)
    std::string accession;  // Sff only: everything after the path's ':'
    std::string command;    // Command only: shell command text
    std::string shownCommand;  // Command only: text named in messages
    bool reversed = false;  // Sff only: "-f:" asks for the reverse complement
};

// Replaces each ":_:" by "/", so a location string can carry a path.
std::string convertPath(const std::string& text);

// Splits a location string; false when an "sff:" form lacks the ':' that
// separates path and accession.
bool parseLocation(const std::string& text, Location& location);

// The file a location reads: the path chosen, and the file it led to when
// it was chosen (one look-up decides both).
struct FoundPath {
    std::string path;
    FileIdentity file;
};

// A relative path that does not exist is looked for in a sibling directory
// of the run ("../sff_dir/", "../chromat_dir/").
FoundPath fallbackPath(const std::string& path, const char* siblingDir);
