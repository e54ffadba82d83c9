// The core runtime in one include: failure path, guarded allocation,
// byte-order I/O and the general utilities below.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BinaryIO.h"
#include "Failure.h"
#include "Format.h"
#include "SafeAlloc.h"

// Numbers and text.
std::string itos(int value);
std::string uint64tos(uint64_t value);
// sscanf "%d": leading blanks allowed, trailing text ignored.
bool str2int(const std::string& text, int& value);
// 0 when the text does not start with a number.
uint64_t str2uint64(const std::string& text);
// Appends the fields of `text` to `fields` (not emptied first). Empty fields
// are kept except a last one; `trim` strips white space from each field.
void split(const char* text, char delimiter, std::vector<std::string>& fields, bool trim = false);
void join(const std::vector<std::string>& parts, char separator, std::string& result);
void toLowerCase(std::string& text);
void toUpperCase(std::string& text);
// strstr ignoring case; the text itself for an empty pattern, null when absent.
const char* caseStrStr(const char* text, const char* pattern);

// Local time through strftime (default "%x %X"), in a per-thread buffer that
// the next call overwrites.
const char* getTime(const char* format = nullptr);
// Local time in ctime form without the newline; `forFileName` turns ":" into
// "-" and blanks into "_".
std::string getTime(bool forFileName);
void millisleep(int ms);

// True when the file can be opened for reading.
bool fileExist(const std::string& path);
// Full path of the running program ("" when it cannot be read).
std::string getThisExecutablePath();
// The directory holding the running program ("" when unknown).
std::string getJustExecPath();
// Read-ahead advice for a byte range: needed soon (true) or not (false).
void doAdviseForFileRead(FILE* fp, uint64_t start, uint64_t length, bool willNeed);
// Access-pattern advice for the whole file: random (true) or sequential.
void setReadModeForFile(FILE* fp, bool random);

// Most frequent value, the earliest among equals; 0 for an empty vector.
int getMode(const std::vector<int>& values);
// Population standard deviation of values[max(from,0) .. to); a negative or
// too large `to` means the end.
float getStdDev(const std::vector<float>& values, int from, int to);
