// Descriptors 0, 1 and 2 closed when a program starts: the next files it
// opens would take them, so an output could receive what is written to
// standard output or standard error. Holding them on the null device keeps
// every later open above 2.
#pragma once

struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Which of descriptors 0, 1 and 2 were closed; each such one is now open on
// the null device. False when the null device cannot be opened (some may
// then still be closed).
bool holdClosedStandardStreams(ClosedStandardStreams& closed);
