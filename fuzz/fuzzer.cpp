// One libFuzzer target; FUZZ_ENTRY names its entry point (see tests/files/fuzzentries.h).
#include "fuzzentries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzentries::FUZZ_ENTRY(data, size);
}
