// In-place transforms of one SFF read record held in memory: conversion of
// the flowgram to another flow count, and quality rescoring from the flow
// signals. `rec` is the whole record; its data section starts at H.
#pragma once

// Bytes the record needs while being converted to `targetFlows`: callers
// make sure the buffer holds at least this many before converting.
unsigned long convertedRecordCapacity(int H, int numBases, int targetFlows);

// Rewrites the data section for `targetFlows` flows (pads with zero signals
// or drops the bases called after the new last flow, capping the clip
// fields) and returns the new record length.
int _convertToFlows(unsigned char* rec, int H, int D, int numBases, int numFlows, int bytesPerFlow,
                    int targetFlows);

// Replaces the quality bytes with the values of the quality-value library.
void _rescoreBases(unsigned char* rec, int H, int D, int numBases, int numFlows, int bytesPerFlow);
