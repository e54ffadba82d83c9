// The chimera graph's weighting file: eight "key<tab>value" lines.
#include <cstdio>
#include <cstring>

#include "ChimeraGraph.h"

// Index k ties a key to DEFAULT_WEIGHTS[k] and to the field _weight(k) returns, so all three
// orders must match.
const char* const ChimeraGraph::WEIGHT_KEYS[ChimeraGraph::NUM_WEIGHTS] = {
    "segmentPenaltyWeight", "queryIntersectOrSkipWeight", "alignIdentWeight", "subjChangeWeight",
    "strandChangeWeight",   "subjOrderWeight",            "subjIntersectWeight", "subjSkippedWeight"};
const float ChimeraGraph::DEFAULT_WEIGHTS[ChimeraGraph::NUM_WEIGHTS] = {0.15f, 0.10f, 0.05f, 0.20f,
                                                                          0.15f, 0.15f, 0.10f, 0.10f};

// k must lie between 0 and NUM_WEIGHTS - 1.
float* ChimeraGraph::_weight(int k) {
    float* const fields[NUM_WEIGHTS] = {&segmentPenaltyWeight, &queryIntersectOrSkipWeight, &alignIdentWeight,
                                        &subjChangeWeight,     &strandChangeWeight,         &subjOrderWeight,
                                        &subjIntersectWeight,  &subjSkippedWeight};
    return fields[k];
}

void ChimeraGraph::readWeightingConfigFile() {
    FILE* fp = fopen(weightingPath.c_str(), "r");
    if (!fp) {
        // Without a file every weight takes its default; with one, weights whose keys are absent
        // keep their current values.
        for (int k = 0; k < NUM_WEIGHTS; k++) *_weight(k) = DEFAULT_WEIGHTS[k];
        return;
    }
    char line[1024];
    char key[512];
    // Kept across lines: a key line without a number takes the last number
    // read.
    float value = 0;
    while (fgets(line, sizeof line, fp)) {
        // Lines beyond the format's 1,023 characters are cut there.
        if (!strchr(line, '\n')) {
            int c;
            while ((c = fgetc(fp)) != EOF && c != '\n') {
            }
        }
        // Blank lines are skipped and unknown keys ignored; for a repeated key the last line wins.
        if (sscanf(line, "%511s%f", key, &value) < 1) continue;
        for (int k = 0; k < NUM_WEIGHTS; k++)
            if (strcmp(key, WEIGHT_KEYS[k]) == 0) *_weight(k) = value;
    }
    fclose(fp);
}

void ChimeraGraph::writeWeightingConfigFile() {
    FILE* fp = fopen(weightingPath.c_str(), "w");
    if (!fp) return;
    // Written with two decimals, so finer values come back rounded on the next read.
    for (int k = 0; k < NUM_WEIGHTS; k++) fprintf(fp, "%s\t%4.2f\n", WEIGHT_KEYS[k], *_weight(k));
    fclose(fp);
}
