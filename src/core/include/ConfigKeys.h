// The "Config" section of the project file as a table: each key's value
// kind, option field, accepted values, rejection message and written form.
#pragma once

#include <string>
#include <vector>

#include "ContextOptions.h"

class XMLnode;

struct ConfigWord {
    const std::string* upper;    // compared with the value's upper-cased first word
    int value;
    const std::string* written;  // form written to the file
    int consed16;                // aceMode only: -1 leaves aceConsed16, 0 clears, 1 sets
};

struct ConfigKey {
    enum Kind { INTEGER, WORD, PATH, LENGTH, IGNORED };
    // What the rejection message is formatted with, besides its fixed text.
    enum MessageArgs { VALUE, BOUNDS_VALUE, KEY_VALUE, KEY_WORD_NAMES, WORD_NAMES };

    const std::string* key;
    Kind kind;
    int ContextOptions::*intField;   // INTEGER, LENGTH, and WORD keys with several values
    bool ContextOptions::*flagField; // WORD keys of true/false
    std::string ContextOptions::*pathField;
    int lo, hi;                      // accepted integers, inclusive
    const char* message;
    MessageArgs args;
    std::vector<ConfigWord> words;
    std::vector<const char*> names;  // the allowed values the message lists
};

// In the order values are compared with keys.
const std::vector<ConfigKey>& configKeys();
// Keys in the order they are written.
const std::vector<const std::string*>& configWriteOrder();

// Reads the children of a "Config" element into `options`, ending the process
// with the key's message when a value is out of range or unrecognized.
void readConfiguration(ContextOptions& options, XMLnode* config);
// Appends one child per key to a "Config" element.
void writeConfiguration(const ContextOptions& options, XMLnode* config);
