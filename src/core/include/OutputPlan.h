// How an output path will be written, judged before anything is opened: a
// run that will fail on one of its outputs says so before it cuts another.
//
// A regular file, or a name not there yet, is replaced: written to a
// temporary file in its directory that takes its place when the run
// succeeds. Where the process may not do that (a directory it may not
// write, another user's file in a sticky directory) an existing file is
// written in place, and so is what is no regular file: a pipe, a device, a
// descriptor named through /dev/stdout or /dev/fd/N. A socket, also one a
// descriptor is open on, cannot be opened at all.
#pragma once

#include <string>

#include "ReplaceFile.h"

struct OutputPlan {
    enum Way {
        REPLACED,
        WRITTEN_IN_PLACE,
        UNWRITABLE,  // opening it would fail
    };
    Way way = UNWRITABLE;
    // REPLACED: the file the replacement takes the place of, links followed,
    // and what its replacement keeps of it, as it was when planned.
    std::string target;
    ReplacedFile replaced;
    // WRITTEN_IN_PLACE: through an entry of /proc, whatever it is open on.
    bool throughDescriptor = false;
    // UNWRITABLE: why, as an errno value, and in words where the system's
    // own would mislead (null where they would not).
    int error = 0;
    const char* reason = nullptr;
    // UNWRITABLE: the link on the way that the system forbids this process
    // to follow (see LinkProtection.h), or "".
    std::string forbiddenLink;
};

OutputPlan planOutput(const std::string& path);

// Why an output is written in place, for a message refusing that: "its
// directory does not let this user replace it" and the like.
const char* inPlaceReason(const OutputPlan& plan);

// The message refusing an UNWRITABLE output, with the reason; `label`
// follows the path (" (-o)").
std::string unwritableMessage(const std::string& path, const OutputPlan& plan, const std::string& label = "");
