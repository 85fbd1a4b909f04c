// The entry points of the fuzzers, shared by the libFuzzer targets and the replay test:
// each feeds one input to one reader of hostile files. An error of the program's own
// classes is an accepted answer; anything else (a crash, another exception, a sanitizer
// report, a hang) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzentries {

using Entry = int (*)(const uint8_t *data, size_t size);

struct Target {
    const char *name; // the fuzzer's name without "fuzz_"
    Entry entry;
};

int FuzzExif(const uint8_t *data, size_t size);      // ReadExif
int FuzzPngTime(const uint8_t *data, size_t size);   // ReadPngCreationTime
int FuzzLoadJpeg(const uint8_t *data, size_t size);  // DecodeJpeg
int FuzzLoadPng(const uint8_t *data, size_t size);   // DecodePng
int FuzzLoadBmp(const uint8_t *data, size_t size);   // DecodeBmp
int FuzzVideo(const uint8_t *data, size_t size);     // CaptureVideoFrame, through a temporary file

const std::vector<Target> &Targets();

} // namespace fuzzentries
