// The project's own synthetic quality lookup tables: a grid of predictor
// bounds with a quality that falls monotonically as any predictor grows.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct QualTableSpec {
    const char* word;  // file name word: "qualityScoreLookup_" + word + ".dat"
    int qmax;          // quality of a base with every predictor at its best
    double posScale;   // distance from the read start at which quality drops 8
};

// The four tables the proxy looks for, one per class of flow count.
const std::vector<QualTableSpec>& qualTableSpecs();

// Header line and rows of a table, best quality first so the first row
// whose bounds cover a vector gives the model's quality for its bins.
std::string qualTableText(const QualTableSpec& spec);

// The whole table file: the text part, then the cube built from exactly
// those rows as read back, written by the library's own code.
void writeQualTable(const QualTableSpec& spec, std::ostream& out);
