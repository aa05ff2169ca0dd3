#pragma once
// The fuzz targets: readers that take outside bytes (the game server's frames, the
// version index, the configuration tables, the localisation text tables and the JSON
// the scripts decode), each behind one entry point with the libFuzzer signature.
//
// An entry point returns 0 for every input. Besides the sanitizers it checks what its
// reader promises (frames cut exactly as declared, an index or a table that reads back
// the same after writing, ...) and stops the process through Finding() when a promise
// is broken, so the fuzzer keeps the input.
//
// The libFuzzer executables (fuzz_<name>, a build with ZAN_FUZZ) and the corpus replay
// of the tests call the same functions; tests/fuzz/corpus/<name> holds each seed corpus.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zanfuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // corpus folder and executable suffix
    Entry entry;
};

// Every target, in a fixed order.
std::span<const Target> Targets();

// The game server's frame cutter: the first byte chooses the size of the pieces in
// which the rest arrives.
int FrameCutter(const std::uint8_t* data, std::size_t size);
// The hot update's version index reader.
int VersionIndex(const std::uint8_t* data, std::size_t size);
// A configuration table of records with polymorphic action lists (the default gun
// records and their gun actions), read by the configuration store.
int RecordTable(const std::uint8_t* data, std::size_t size);
// A localisation text table.
int LanguageTable(const std::uint8_t* data, std::size_t size);
// The scripts' JSON module: decode, and for what decodes, encode and decode again.
int ScriptJson(const std::uint8_t* data, std::size_t size);

// Reports a broken promise on stderr and aborts.
[[noreturn]] void Finding(const char* target, const char* what);

}  // namespace zanfuzz
