// Frame decoding of the game-server connection: a byte stream pushed in network-sized
// pieces and cut into whole frames, for small and large bodies.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "net/connection/DataHolder.h"

namespace {

// Builds the frames back to back: two 4-byte numbers, then 12 header bytes and the body. For a
// 64-byte body the first number is 8 + 12 + 64 = 84, the full frame length, and the second is 16
// whatever the body size.
std::vector<std::uint8_t> Stream(int frames, int bodyBytes) {
    const std::uint32_t header = 12;
    const std::uint32_t total = 8 + header + static_cast<std::uint32_t>(bodyBytes);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<size_t>(frames) * total);
    auto put32 = [&out](std::uint32_t v) {
        // Lowest byte first, independent of the host's byte order: 84 becomes 84, 0, 0, 0.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (int f = 0; f < frames; ++f) {
        put32(total);
        put32(header + 4);
        for (std::uint32_t i = 0; i < header + static_cast<std::uint32_t>(bodyBytes); ++i) {
            out.push_back(static_cast<std::uint8_t>(i * 31 + f));
        }
    }
    return out;
}

void BM_CutFrames(benchmark::State& state) {
    const int bodyBytes = static_cast<int>(state.range(0));
    const int frames = 256;
    const std::vector<std::uint8_t> stream = Stream(frames, bodyBytes);
    // Pieces do not line up with frames. With 84-byte frames the first piece holds 17 whole frames
    // and 32 bytes of the next; a 16404-byte frame spreads over at least 12 pieces.
    const int chunk = 1460;
    for (auto _ : state) {
        ZanGame::DataHolder holder;
        int cut = 0;
        size_t pos = 0;
        while (pos < stream.size()) {
            int n = static_cast<int>(std::min<size_t>(chunk, stream.size() - pos));
            while (n > 0) {
                // PushData may take less than it is offered. The finished frames are drained
                // before the remainder is pushed again, and pos advances only by what was taken.
                int taken = holder.PushData(stream.data() + pos, n);
                pos += static_cast<size_t>(taken);
                n -= taken;
                while (holder.IsFinished()) {
                    benchmark::DoNotOptimize(holder.RecvData().data());
                    holder.RemoveFromHead();
                    ++cut;
                }
            }
        }
        // Guards the measurement: a decoder that merges or drops frames would otherwise just look
        // fast.
        if (cut != frames) state.SkipWithError("frames lost");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frames);
}
BENCHMARK(BM_CutFrames)->Arg(64)->Arg(1024)->Arg(16384);

}  // namespace

BENCHMARK_MAIN();
