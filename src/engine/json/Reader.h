#pragma once
// Reading JSON into reflected values.
//
// The text is UTF-8 (a leading byte-order mark is skipped), strict JSON, and invalid
// UTF-8 is an error. The target may be any supported field type: a record, a list of
// records, a document record, an enumeration, a tree...
//
// Binding rules for records:
//  - a member goes to the field of exactly its name, else to the first field whose name
//    matches without regard to letter case; members without a field are skipped;
//  - fields without a member keep their values (the constructor defaults); so does a
//    member whose value is null; of repeated members the last wins;
//  - integer fields take integral numbers in range (3, 3.0, 3e2), a fraction or an
//    overflow is an error; float and double fields take any number; bool and string
//    fields only their own JSON types; enumerations an integer (kept even without a
//    declared name) or a declared name in any letter case;
//  - arrays replace the previous contents; nested records are filled in place;
//  - a shared_ptr field whose pointee the settings can convert reads an object naming its
//    class in "type" (see Settings.h); an object that is not one, has no string "type"
//    or names no registered class gives null, as does any polymorphic pointer read
//    without such settings; classes are bound plainly, without polymorphism inside them;
//  - a shared_ptr to a non-polymorphic record is an optional record read as an object.
// Errors never throw: they come back as a Status with the member path. On an error the
// target may be partly filled.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/json/Settings.h"
#include "engine/json/Status.h"
#include "engine/json/Tree.h"

namespace engine::json {

Status ReadValue(std::string_view text, const ValueType& type, void* out, const Settings* settings = nullptr);
Status ReadRecord(std::string_view text, const TypeInfo& type, void* record, const Settings* settings = nullptr);

// A top-level array of records of a type known only at run time: one new default
// instance per element, bound to it (a null element gives a null entry). `out` is
// replaced only on success.
Status ReadRecords(std::string_view text, const TypeInfo& type, std::vector<std::shared_ptr<void>>& out,
                   const Settings* settings = nullptr);

template <class T>
Status Read(std::string_view text, T& out, const Settings* settings = nullptr) {
    return ReadValue(text, ValueTypeOf<T>(), &out, settings);
}

// Any JSON text into a tree. Of repeated members the last value wins, at the place of the first.
Status Parse(std::string_view text, Tree& out);

// A tree into a reflected value, with the same rules as reading text.
Status BindValue(const Tree& tree, const ValueType& type, void* out, const Settings* settings = nullptr);
Status BindRecord(const Tree& tree, const TypeInfo& type, void* record, const Settings* settings = nullptr);

template <class T>
Status Bind(const Tree& tree, T& out, const Settings* settings = nullptr) {
    return BindValue(tree, ValueTypeOf<T>(), &out, settings);
}

}  // namespace engine::json
