/*
 * Maps class names to reflected classes so that JSON can carry polymorphic objects, by name when
 * reading and by run-time type when writing. Register refuses a bad or clashing entry before
 * storing it, so the lookups are plain scans that return the first match. Entries keep the
 * TypeInfo pointers they are given, so those objects must outlive the settings.
 */
#include "engine/json/Settings.h"

#include "engine/core/Log.h"

namespace engine::json {

bool Settings::Register(const TypeInfo& base, const TypeInfo& cls, std::string_view name) {
    if (name.empty()) {
        Log::Error("JSON settings: an empty name for {0}", cls.qualifiedName);
        return false;
    }
    if (!cls.IsA(base)) {
        Log::Error("JSON settings: {0} does not derive from {1}", cls.qualifiedName, base.qualifiedName);
        return false;
    }
    if (!base.polymorphic) {
        Log::Error("JSON settings: the base {0} has no virtual functions", base.qualifiedName);
        return false;
    }
    if (cls.create == nullptr) {
        Log::Error("JSON settings: {0} cannot be default-constructed", cls.qualifiedName);
        return false;
    }
    // Both checks ignore the base: a name or class taken under one base is refused under another
    // too.
    for (const Entry& e : entries_) {
        if (e.name == name) {
            Log::Error("JSON settings: the name \"{0}\" is already registered for {1}", name, e.cls->qualifiedName);
            return false;
        }
        if (e.cls->Same(cls)) {
            Log::Error("JSON settings: {0} is already registered as \"{1}\"", cls.qualifiedName, e.name);
            return false;
        }
    }
    // Nothing was changed before this point, so a refused call leaves the settings as they were.
    bool knownBase = false;
    for (const TypeInfo* b : bases_) knownBase = knownBase || b->Same(base);
    if (!knownBase) bases_.push_back(&base);
    entries_.push_back(Entry{std::string(name), &cls, &base});
    return true;
}

bool Settings::CanConvert(const TypeInfo& type) const {
    for (const TypeInfo* b : bases_) {
        if (b->Same(type)) return true;
    }
    for (const Entry& e : entries_) {
        if (e.cls->Same(type)) return true;
    }
    return false;
}

// The result points into entries_, so a later Register may invalidate it.
const Settings::Entry* Settings::FindName(std::string_view name) const {
    for (const Entry& e : entries_) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

const Settings::Entry* Settings::FindClass(const std::type_info& type) const {
    for (const Entry& e : entries_) {
        // Matches the exact class; one derived from a registered class is not found.
        if (*e.cls->cppType == type) return &e;
    }
    return nullptr;
}

}  // namespace engine::json
