/*
 * Keeps the layer names in one function-local table that is built on first use and shared by every
 * caller. Both SetNames overloads and Reset funnel into one replacing template, and the two list
 * forms of GetMask into another, which resolves each name through NameToLayer.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::array<std::string, Layers::Count>& Table() {
    static std::array<std::string, Layers::Count> table = [] {
        std::array<std::string, Layers::Count> t;
        t[0] = "Default";
        return t;
    }();
    return table;
}

template <class Names>
void ReplaceAll(const Names& names) {
    auto& table = Table();
    // Cleared first, so a list shorter than the table leaves no old names behind it.
    for (auto& n : table) n.clear();
    int i = 0;
    for (const auto& name : names) {
        if (i >= Layers::Count) {
            Log::Warning("Layer names beyond {0} ignored ({1} given)", Layers::Count, names.size());
            break;
        }
        table[i++] = std::string(name);
    }
    // Checked after the fill, which covers both an empty list and an empty first entry: {"",
    // "Water"} ends as "Default", "Water".
    if (table[0].empty()) table[0] = "Default";
}

template <class Names>
LayerMask MaskOfNames(const Names& names) {
    LayerMask mask = 0;
    for (const auto& name : names) {
        int layer = Layers::NameToLayer(name);
        // Names found at layers 0 and 3 give 1 | 8 = 9; a repeated name changes nothing.
        if (layer >= 0) mask |= Layers::MaskOf(layer);
    }
    return mask;
}

}  // namespace

bool Layers::SetName(int layer, std::string_view name) {
    if (layer < 0 || layer >= Count) {
        Log::Error("Layer {0} is out of range 0..{1}; name \"{2}\" not set", layer, Count - 1, name);
        return false;
    }
    Table()[layer] = std::string(name);
    return true;
}

void Layers::SetNames(std::span<const std::string> names) { ReplaceAll(names); }

void Layers::SetNames(std::initializer_list<std::string_view> names) { ReplaceAll(names); }

void Layers::Reset() { ReplaceAll(std::initializer_list<std::string_view>{}); }

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // unnamed layer.
    if (name.empty()) return -1;
    const auto& table = Table();
    for (int i = 0; i < Count; ++i)
        if (table[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return Table()[layer];
}

LayerMask Layers::GetMask(std::span<const std::string> names) { return MaskOfNames(names); }

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) { return MaskOfNames(names); }

}  // namespace engine
