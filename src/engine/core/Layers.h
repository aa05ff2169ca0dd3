#pragma once
// The layer table: 32 layers (0..31) with names from the content settings.
// Layer 0 is "Default". Names are matched exactly (case-sensitive). Tags need no
// table: they are free strings on the objects.
//
// The table is process-wide and meant to be filled once at start-up, on the main
// thread; reads are cheap.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// One bit per layer: bit i set = layer i included.
using LayerMask = std::uint32_t;

class Layers {
public:
    static constexpr int Count = 32;
    static constexpr int Default = 0;
    static constexpr LayerMask AllLayers = 0xFFFFFFFFu;
    static constexpr LayerMask NoLayers = 0u;

    // Names layer (0..31); an empty name clears it. Out-of-range layers are logged
    // and refused (false). Renaming layer 0 is allowed.
    static bool SetName(int layer, std::string_view name);
    // Replaces the whole table: names[i] names layer i, empty entries and layers
    // beyond the list are unnamed, except that layer 0 keeps "Default" when the list
    // leaves it empty. Entries beyond 32 are logged and ignored.
    static void SetNames(std::span<const std::string> names);
    static void SetNames(std::initializer_list<std::string_view> names);
    // Back to the initial table: only layer 0, "Default".
    static void Reset();

    // The layer with this name, -1 when none has it (or the name is empty). When
    // several layers share a name the lowest one wins.
    static int NameToLayer(std::string_view name);
    // The layer's name; "" when unnamed or out of range.
    static std::string LayerToName(int layer);

    // Mask of the named layers; unknown names are skipped.
    static LayerMask GetMask(std::span<const std::string> names);
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
        requires(sizeof...(Names) > 0 && (std::is_convertible_v<const Names&, std::string_view> && ...))
    static LayerMask GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }
    // The bit of a single layer; 0 for layers outside 0..31.
    static constexpr LayerMask MaskOf(int layer) {
        return layer >= 0 && layer < Count ? (LayerMask{1} << layer) : LayerMask{0};
    }
    static constexpr bool Includes(LayerMask mask, int layer) { return (mask & MaskOf(layer)) != 0; }
};

}  // namespace engine
