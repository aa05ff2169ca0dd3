// The libFuzzer entry of one target; ZAN_FUZZ_ENTRY names its function (FuzzTargets.h).
// Built only with ZAN_FUZZ (clang, -fsanitize=fuzzer).

#include <cstddef>
#include <cstdint>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return zanfuzz::ZAN_FUZZ_ENTRY(data, size);
}
