// The libFuzzer entry point, built only with the fuzzer option.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    kwfuzz::run_input(data, size);
    return 0;
}
