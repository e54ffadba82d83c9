// The outputs of a run of flowset or fastaset, judged before any of them is
// opened (by flowset before it reads its inputs, by fastaset once it has
// read them, when it knows whether a quality file is written at all): each
// must be one the run can write, and they must name distinct files. An
// output may name one of the run's inputs, since it replaces that file only
// once the run has read it (see BlockWriter), but not where it is written in
// place; nor may one written in place be the file that standard output or
// standard error goes to, where the progress and error messages would land
// inside it.
#pragma once

#include <string>
#include <vector>

#include "StandardOutputInput.h"

// False, after printing the error about the first output refused. The
// inputs and quality files of `filesRead` are known by what their look-up found.
bool outputsAllowed(const std::vector<std::string>& outputs, const FilesRead& filesRead);

// The part of that judgement known before the run prints its first line:
// false, after printing the error, when an output written in place is the
// file standard output or standard error goes to, which that line would
// change.
bool outputsOffTheStreams(const std::vector<std::string>& outputs);
// Before the run's first line: false, after printing the error, when
// standard output (`standardOutput`, as it was at start) is one of the
// files the run reads.
bool standardOutputOffTheInputs(const FileIdentity& standardOutput, const FilesRead& filesRead);

// The same against standard output alone, for outputs the run may yet not
// write (fastaset's quality files, written only where some read has
// scores): before they are known to be written, standard error carries
// nothing but an error that ends the run, and a run that writes none of
// them leaves them alone.
bool outputsOffStandardOutput(const std::vector<std::string>& outputs);
