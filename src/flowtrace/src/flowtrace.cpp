// flowtrace: writes one SCF trace file for one read, named by a location
// string: "sff:" a read of an SFF file (through flowdump), "file:" or a plain
// path an SCF file to copy, "cmd:" a command whose output is copied.
#include <cstdio>
#include <cstring>
#include <string>

#include "Failure.h"
#include "FlowdumpPipe.h"
#include "Location.h"
#include "ScfOutput.h"
#include "ScfCopy.h"
#include "ScfWriter.h"
#include "TraceSynth.h"
#include "Version.h"


[[noreturn]] static void usage() {
    die("Usage:  flowtrace [--help | --version] locationstring [flowset]\n");
    exit(255);  // die returns only while the process is already exiting
}

[[noreturn]] static void version() {
    printf("flowtrace %s\n", softwareVersionText);
    printf("Writes an SCF trace file for one read.\n\n");
    fflush(stdout);
    exit(255);
}

static void traceSffRead(const Location& location, const std::string& output,
                         bool noFollow) {
    const FoundPath sff = fallbackPath(location.path, "../sff_dir/");
    // flowdump opens the SFF file itself, out of our sight: the output is
    // judged against it as found before flowdump runs and as found after.
    TracedInput input{sff.path, {sff.file}};
    ftRefuseOutputIsInput(output, noFollow, input);
    TraceRead read;
    // Nothing is written unless flowdump delivered the read.
    if (!ftRunFlowdump(sff.path, location.accession, read))
        die("Error:  Unable to read accno:  %s\n", location.accession.c_str());
    input.found.push_back(identifyFile(sff.path));
    if (location.reversed) ftReverseRead(read);
    Trace trace;
    ftSynthesize(read, trace);
    std::vector<uint8_t> bytes = ftScfBytes(read, trace);
    int fd = ftOpenOutput(output, noFollow, input);
    ftWriteAll(fd, bytes.data(), bytes.size(), output);
    ftCloseOutput(fd, output);
}

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "--help") == 0) usage();
    if (argc >= 2 && strcmp(argv[1], "--version") == 0) version();
    if (argc != 2 && argc != 3) usage();

    const std::string text = argv[1];
    const bool defaultOutput = argc == 2;
    const std::string output = defaultOutput ? "/tmp/" + text : std::string(argv[2]);

    Location location;
    if (!parseLocation(text, location)) die("Error:  Invalid encoding of SFF read:  %s\n", text.c_str());
    switch (location.kind) {
        case LocationKind::Sff:
            traceSffRead(location, output, defaultOutput);
            break;
        case LocationKind::File:
            writeScfFile(location.path, output, defaultOutput);
            break;
        case LocationKind::Command:
            writeScfCommand(location.command, location.shownCommand, output, defaultOutput);
            break;
        case LocationKind::Plain:
            writeScfFile(fallbackPath(location.path, "../chromat_dir/").path, output, defaultOutput);
            break;
    }
    return 0;
}
