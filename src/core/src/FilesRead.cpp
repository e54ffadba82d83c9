/*
 * Keeps inputs, quality files and option files in three lists. The accessors return pointers into
 * these vectors in that order, and the pointers stay valid only until the next add.
 */
#include "FilesRead.h"

namespace {

void append(const std::vector<RunInput>& files, std::vector<const RunInput*>& list) {
    for (const RunInput& file : files) list.push_back(&file);
}

}  // namespace

void FilesRead::addInput(const std::string& name, const FileIdentity& file) { _inputs.push_back({name, file, ""}); }

void FilesRead::addQualityFile(const std::string& name, const FileIdentity& file, const std::string& input) {
    _qualityFiles.push_back({name, file, input});
}

void FilesRead::addOptionFile(const std::string& path, const char* option) {
    // The shown name carries the option in parentheses, and the identity is taken at the moment of
    // adding.
    _optionFiles.push_back({path + " (" + option + ")", identifyFile(path), ""});
}

std::vector<const RunInput*> FilesRead::inputsAndQualityFiles() const {
    std::vector<const RunInput*> list;
    list.reserve(_inputs.size() + _qualityFiles.size());
    append(_inputs, list);
    append(_qualityFiles, list);
    return list;
}

std::vector<const RunInput*> FilesRead::all() const {
    std::vector<const RunInput*> list = inputsAndQualityFiles();
    list.reserve(list.size() + _optionFiles.size());
    append(_optionFiles, list);
    return list;
}
