// JSON reading through the field tables against a raw RapidJSON DOM parse of the same
// text, and writing the same records back.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/json/Reader.h"
#include "engine/json/Writer.h"

namespace BenchJson {

enum class EKind { Noraml = 0, Fast = 1, Heavy = 2 };
ZAN_ENUM(EKind, Noraml, Fast, Heavy)

struct InfoData {
    int id = 0;
};
ZAN_RECORD(InfoData, id)

struct GunInfo : InfoData {
    std::string name;
    std::string prefab;
    float damage = 1;
    float interval = 0.2f;
    int bulletId = 0;
    int maxLevel = 10;
    bool automatic = false;
    EKind kind = EKind::Noraml;
    std::vector<int> upgradeIds;
    std::vector<float> offset;
    std::uint64_t size = 0;
};
// Lists only the fields GunInfo adds; id is listed in the record of InfoData. A field left out of
// these lists is not known to the tables.
ZAN_RECORD_DERIVED(GunInfo, InfoData, name, prefab, damage, interval, bulletId, maxLevel, automatic, kind,
                   upgradeIds, offset, size)

std::string MakeText(int count) {
    std::vector<GunInfo> guns(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        GunInfo& g = guns[static_cast<std::size_t>(i)];
        g.id = 1000 + i;
        g.name = "gun_" + std::to_string(i);
        // The paths repeat after 17 records, so index 20 gets Gun3 again, while the names above
        // stay unique.
        g.prefab = "Prefabs/gun/Gun" + std::to_string(i % 17) + ".prefab";
        g.damage = 10.5f + static_cast<float>(i) * 0.25f;
        g.interval = 0.1f * static_cast<float>(1 + i % 5);
        g.bulletId = 200 + i % 13;
        g.automatic = i % 2 == 0;
        // The cast relies on the enumerators being 0, 1 and 2 without gaps: index 5 gives 2, which
        // is Heavy.
        g.kind = static_cast<EKind>(i % 3);
        g.upgradeIds = {i, i + 1, i + 2, i + 3};
        g.offset = {0.5f, 1.25f, -0.75f};
        // The shift binds tighter than the OR, so bit 40 is set and the index fills the low bits.
        // Index 3 gives 1099511627779, too large for 32 bits, so the text exercises 64-bit
        // integers.
        g.size = 1ull << 40 | static_cast<std::uint64_t>(i);
    }
    // The readers are timed on indented text, so skipping whitespace is part of their cost.
    return engine::json::Write(guns, {.indent = true});
}

// The text is built once outside the timed loop, but the vector is new in each iteration, so
// growing it and allocating the strings and lists of each record is part of the measured time.
void ReadThroughFieldTables(benchmark::State& state) {
    const std::string text = MakeText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<GunInfo> guns;
        engine::json::Status s = engine::json::Read(text, guns);
        if (!s) state.SkipWithError(s.ToString().c_str());
        benchmark::DoNotOptimize(guns.data());
    }
    // Throughput is counted in bytes of input. The other readers build their text with the same
    // function, so for equal counts their rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ReadThroughFieldTables)->Arg(100)->Arg(300)->Arg(1000);

// The same parse the reader does (strict, validated UTF-8, exact numbers), without binding.
void RawDomParse(benchmark::State& state) {
    const std::string text = MakeText(static_cast<int>(state.range(0)));
    constexpr unsigned kFlags =
        rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
    for (auto _ : state) {
        rapidjson::Document doc;
        // Parsing from a const pointer and a length leaves the text unchanged, so one string
        // serves all iterations. RapidJSON's in-situ parse would overwrite it.
        doc.Parse<kFlags>(text.data(), text.size());
        if (doc.HasParseError()) state.SkipWithError("parse error");
        // The root is the array written from the vector, so Size() is the number of records.
        benchmark::DoNotOptimize(doc.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(RawDomParse)->Arg(100)->Arg(300)->Arg(1000);

// RapidJSON with its default flags, for reference.
void RawDomParseDefaultFlags(benchmark::State& state) {
    const std::string text = MakeText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) state.SkipWithError("parse error");
        benchmark::DoNotOptimize(doc.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(RawDomParseDefaultFlags)->Arg(300);

// Sits between the two other kinds of reading: it goes through the engine's own parser but fills a
// generic tree instead of GunInfo records.
void ParseToTree(benchmark::State& state) {
    const std::string text = MakeText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::json::Tree tree;
        engine::json::Status s = engine::json::Parse(text, tree);
        if (!s) state.SkipWithError(s.ToString().c_str());
        benchmark::DoNotOptimize(tree.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ParseToTree)->Arg(300);

void WriteThroughFieldTables(benchmark::State& state) {
    std::vector<GunInfo> guns;
    // The records come from reading generated text once, before the timing starts, so only the
    // writing is measured.
    engine::json::Read(MakeText(static_cast<int>(state.range(0))), guns);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = engine::json::Write(guns);
        // The rate counts the bytes written, not those of the indented source text. The records do
        // not change, so the length of the last output holds for every iteration.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(WriteThroughFieldTables)->Arg(300);

}  // namespace BenchJson

BENCHMARK_MAIN();
