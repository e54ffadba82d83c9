/*
 * Shows how far reading a file has progressed as "done of total". The unit is fixed at
 * construction from the file's size, and msg prints only when the scaled value changes and is a
 * multiple of the step.
 */
#include "FileProgressCounter.h"

#include <sys/types.h>

#include "Logger.h"
#include "Util.h"

FileProgressCounter::FileProgressCounter(FILE* fp, int step) : step_(step < 1 ? 1 : step) {
    // The byte total is the position one byte past the end.
    const off_t saved = ftello(fp);
    fseeko(fp, 1, SEEK_END);
    const off_t end = ftello(fp);
    // Restores the position, so the caller's reading is unaffected.
    fseeko(fp, saved, SEEK_SET);
    _chooseUnit(end < 0 ? 0 : static_cast<uint64_t>(end));
}

void FileProgressCounter::_chooseUnit(uint64_t bytes) {
    // Example: 2,500,000,000 bytes falls in the 'M' range, giving a total of 2500.
    if (bytes <= 1000000ULL) {
        unit_ = 1;
        unitLetter_ = ' ';
    } else if (bytes <= 1000000000ULL) {
        unit_ = 1000;
        unitLetter_ = 'K';
    } else if (bytes <= 1000000000000ULL) {
        unit_ = 1000000;
        unitLetter_ = 'M';
    } else {
        unit_ = 1000000000ULL;
        unitLetter_ = 'G';
    }
    total_ = bytes / unit_;
}

void FileProgressCounter::msg(Logger* logger, uint64_t bytesDone) {
    const uint64_t v = bytesDone / unit_;
    // A zero total, such as an empty file, prints nothing.
    if (total_ == 0 || v == lastShown_ || v % static_cast<uint64_t>(step_) != 0) return;
    lastShown_ = v;
    logger->print("\r  -> %s%c of %s%c...", uint64tos(v).c_str(), unitLetter_, uint64tos(total_).c_str(),
                  unitLetter_);
}

void FileProgressCounter::finalMsg(Logger* logger) {
    const std::string t = uint64tos(total_);
    logger->print("\r  -> %s%c of %s%c\n", t.c_str(), unitLetter_, t.c_str(), unitLetter_);
}

// Spaces blank out the previous progress text.
void FileProgressCounter::clearMsg(Logger* logger) { logger->print("\r%35s\r", ""); }
