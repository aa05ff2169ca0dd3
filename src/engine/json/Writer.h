#pragma once
// Writing reflected values and trees as JSON text.
//
// Fields in declaration order (base fields first); compact, or indented by 2 spaces with
// "name": value; strings as raw UTF-8 with only '"', '\' and control characters escaped
// (invalid UTF-8 is replaced by U+FFFD and reported in the log); integers in decimal and
// exact; floats and doubles as the shortest text that reads back to the same value
// (non-finite numbers, which JSON cannot hold, as null); enumerations as integers.
//
// A polymorphic pointer whose class the settings know is written as an object with
// "type" first, then the class's fields (a field named "type" is not repeated). A class
// without a registered name is written with its fields only, without "type", and a
// warning is logged.

#include <string>

#include "engine/core/Reflection.h"
#include "engine/json/Settings.h"
#include "engine/json/Tree.h"

namespace engine::json {

struct WriteOptions {
    bool indent = false;
    // Leave out members whose value is a null pointer or a null tree.
    bool omitNulls = false;
    const Settings* settings = nullptr;
};

std::string WriteValue(const ValueType& type, const void* value, const WriteOptions& options = {});
std::string WriteRecord(const TypeInfo& type, const void* record, const WriteOptions& options = {});

template <class T>
std::string Write(const T& value, const WriteOptions& options = {}) {
    return WriteValue(ValueTypeOf<T>(), &value, options);
}

// Doubles of a tree that hold integral values are written with ".0" (also inside record
// fields), so they read back as numbers rather than integers.
std::string WriteTree(const Tree& tree, const WriteOptions& options = {});

// The tree a value would be written as.
Tree ToTreeValue(const ValueType& type, const void* value, const WriteOptions& options = {});

template <class T>
Tree ToTree(const T& value, const WriteOptions& options = {}) {
    return ToTreeValue(ValueTypeOf<T>(), &value, options);
}

}  // namespace engine::json
