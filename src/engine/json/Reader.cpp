/*
 * Turns JSON text or a Tree into C++ values described by reflection. Text goes through ParseText
 * into a RapidJSON document; a Tree is copied into the same kind of document by TreeToDom, so both
 * sources share one binding path. Binder then walks the document alongside the type description,
 * writes through untyped pointers and tracks the path to the current value for its messages.
 * Binding stops at the first error, which comes back as a Status. Parse takes a different way out:
 * it converts the document to a Tree with DomToTree and needs no Binder.
 */
#include "engine/json/Reader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/json/ExactNumbers.h"

namespace engine::json {

namespace {

// Deeper nesting is refused, so that neither binding nor trees exhaust the stack.
constexpr std::size_t kMaxDepth = 512;

// Numbers arrive as text and are converted exactly (ExactNumbers.h).
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag | kExactNumberFlags;

// Builds the document, with numbers converted by ExactNumbers.
struct DocumentBuilder : ExactNumbers<DocumentBuilder> {
    // The events build up values inside this document, the same one whose Populate call is
    // running, so it must outlive the builder.
    rapidjson::Document& doc;
    explicit DocumentBuilder(rapidjson::Document& d) : doc(d) {}
    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(std::int64_t i) { return doc.Int64(i); }
    bool Uint64(std::uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool String(const char* str, rapidjson::SizeType n, bool copy) { return doc.String(str, n, copy); }
    bool Key(const char* str, rapidjson::SizeType n, bool copy) { return doc.Key(str, n, copy); }
    bool StartObject() { return doc.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return doc.EndObject(n); }
    bool StartArray() { return doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return doc.EndArray(n); }
};

using JsonValue = rapidjson::Value;

// Uses the stored length because a JSON string may hold an escaped NUL. The view points into the
// document's value and must not outlive it.
std::string_view NameOf(const JsonValue& v) { return {v.GetString(), v.GetStringLength()}; }

// Fills doc from the text, or returns an error with a line and column. On a parse error Populate
// takes no value, so doc stays null.
Status ParseText(std::string_view text, rapidjson::Document& doc) {
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
    // RapidJSON's memory stream reports its end as a NUL character, so a real NUL in the text
    // would look like the end of input. It is refused before parsing.
    if (const void* nul = std::memchr(text.data(), 0, text.size())) {
        std::size_t offset = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
        return Status::Error(Format("invalid JSON: a NUL byte at offset {0}", offset));
    }
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(text.data(), text.size());
    DocumentBuilder builder(doc);
    rapidjson::ParseResult result;
    // Populate does not hand back the parse result, so the lambda stores it in a captured
    // variable. Returning false tells Populate to leave the document alone.
    auto generator = [&](rapidjson::Document&) {
        result = reader.Parse<kParseFlags>(stream, builder);
        return !result.IsError();
    };
    doc.Populate(generator);
    if (!result.IsError()) return {};
    std::size_t offset = result.Offset();
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return Status::Error(Format("invalid JSON at line {0}, column {1}: {2}", line, offset - lineStart + 1,
                                builder.numberTooBig ? rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig)
                                                     : rapidjson::GetParseError_En(result.Code())));
}

// What a JSON value is, for messages.
std::string Describe(const JsonValue& v) {
    switch (v.GetType()) {
        case rapidjson::kNullType: return "null";
        case rapidjson::kFalseType: return "false";
        case rapidjson::kTrueType: return "true";
        case rapidjson::kNumberType:
            // Integers are tried before double so that large ones print all their digits.
            if (v.IsInt64()) return ToText(v.GetInt64());
            if (v.IsUint64()) return ToText(v.GetUint64());
            return ToText(v.GetDouble());
        case rapidjson::kStringType: return "a string";
        case rapidjson::kArrayType: return "an array";
        case rapidjson::kObjectType: return "an object";
    }
    return "?";
}

// ---- rapidjson DOM <-> Tree ---------------------------------------------------------

bool DomToTree(const JsonValue& v, Tree& out, std::size_t depth) {
    // The depth is where this value sits, not how deep it goes: 512 is still accepted, 513 is
    // refused. Value passes in its path length, so a Tree field counts on from the levels above
    // it.
    if (depth > kMaxDepth) return false;
    switch (v.GetType()) {
        case rapidjson::kNullType: out = Tree(); return true;
        case rapidjson::kFalseType: out = Tree(false); return true;
        case rapidjson::kTrueType: out = Tree(true); return true;
        case rapidjson::kNumberType:
            // Signed comes first, so 5 is stored as a signed integer although the parser delivered
            // it as unsigned. Only values above the signed 64-bit maximum reach the unsigned
            // branch.
            if (v.IsInt64()) {
                out = Tree(v.GetInt64());
            } else if (v.IsUint64()) {
                out = Tree(v.GetUint64());
            } else {
                out = Tree(v.GetDouble());
            }
            return true;
        case rapidjson::kStringType: out = Tree(std::string(v.GetString(), v.GetStringLength())); return true;
        case rapidjson::kArrayType: {
            Tree::Elements& elements = out.MutableElements();
            elements.clear();
            // Sized up front so that each recursive call writes straight into its final element.
            elements.resize(v.Size());
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
                if (!DomToTree(v[i], elements[i], depth + 1)) return false;
            }
            return true;
        }
        case rapidjson::kObjectType: {
            Tree::Members& members = out.MutableMembers();
            members.clear();
            members.reserve(v.MemberCount());
            // Repeated names: the last value wins, at the place of the first.
            std::unordered_map<std::string_view, std::size_t> index;
            // Up to 16 members, a scan of those already stored will do; from 17 on the map keeps
            // the work from growing with the square of the count. Its keys view the document's
            // names, not the strings in members.
            const bool useIndex = v.MemberCount() > 16;
            for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
                std::string_view name = NameOf(m->name);
                Tree* slot = nullptr;
                if (useIndex) {
                    // The map holds positions, and the new position equals members.size() only
                    // because a miss is always followed by the emplace_back below.
                    auto [it, added] = index.emplace(name, members.size());
                    if (!added) slot = &members[it->second].second;
                } else {
                    // For {"a":1,"b":2,"a":3} the third member finds the first slot again, and the
                    // result is a = 3, b = 2.
                    for (Tree::Member& existing : members) {
                        if (existing.first == name) slot = &existing.second;
                    }
                }
                if (slot == nullptr) {
                    members.emplace_back(std::string(name), Tree());
                    slot = &members.back().second;
                }
                if (!DomToTree(m->value, *slot, depth + 1)) return false;
            }
            return true;
        }
    }
    return false;
}

// The inverse of DomToTree, used to bind trees. Strings are copied into alloc, so the result does
// not point into the Tree; alloc must be the allocator of the document that will own out.
bool TreeToDom(const Tree& t, JsonValue& out, rapidjson::Document::AllocatorType& alloc, std::size_t depth) {
    if (depth > kMaxDepth) return false;
    switch (t.GetKind()) {
        case Tree::Kind::Null: out.SetNull(); return true;
        case Tree::Kind::Bool: out.SetBool(t.AsBool()); return true;
        case Tree::Kind::Int: out.SetInt64(t.AsInt64()); return true;
        case Tree::Kind::UInt: out.SetUint64(t.AsUInt64()); return true;
        case Tree::Kind::Double: out.SetDouble(t.AsDouble()); return true;
        case Tree::Kind::String: {
            const std::string& s = t.AsString();
            out.SetString(s.data(), static_cast<rapidjson::SizeType>(s.size()), alloc);
            return true;
        }
        case Tree::Kind::Array: {
            out.SetArray();
            out.Reserve(static_cast<rapidjson::SizeType>(t.Size()), alloc);
            for (const Tree& e : t.GetElements()) {
                JsonValue v;
                if (!TreeToDom(e, v, alloc, depth + 1)) return false;
                // PushBack moves the value and leaves v null, which is why v is declared afresh
                // for each element. AddMember below does the same with name and value.
                out.PushBack(v, alloc);
            }
            return true;
        }
        case Tree::Kind::Object: {
            out.SetObject();
            for (const Tree::Member& m : t.GetMembers()) {
                JsonValue name(m.first.data(), static_cast<rapidjson::SizeType>(m.first.size()), alloc);
                JsonValue v;
                if (!TreeToDom(m.second, v, alloc, depth + 1)) return false;
                out.AddMember(name, v, alloc);
            }
            return true;
        }
    }
    return false;
}

// ---- binding -------------------------------------------------------------------------

struct Segment {
    // Views a member name in the document and stays empty for array positions, where isIndex is
    // set and index counts.
    std::string_view name;
    std::size_t index = 0;
    bool isIndex = false;
};

// Writes document values into existing C++ storage. Each bool method returns true to carry on, or
// false once an error is in status_. After a failure path_ is not unwound and fields already
// written keep their new values, so a Binder serves one top-level call.
class Binder {
public:
    explicit Binder(const Settings* settings) : settings_(settings) {}

    bool Value(const JsonValue& v, const ValueType& t, void* dst);
    bool Record(const JsonValue& object, const TypeInfo& type, void* record);
    bool RecordList(const JsonValue& v, const TypeInfo& type, std::vector<std::shared_ptr<void>>& out);

    // Moves the status out, so it is meant to be called once, at the end.
    Status Result() { return std::move(status_); }

private:
    bool Integer(const JsonValue& v, const ValueType& t, void* dst);
    bool Array(const JsonValue& v, const ValueType& t, void* dst);
    bool Pointer(const JsonValue& v, const ValueType& t, void* dst);
    bool Polymorphic(const JsonValue& v, const ValueType& t, const Settings& settings, void* dst);

    std::string Path() const;
    // Captures the path at the moment of failure, while path_ still leads to the offending value.
    // Returning false lets callers write "ok || Fail(...)".
    bool Fail(std::string message) {
        status_ = Status::Error(std::move(message), Path());
        return false;
    }
    bool Expected(std::string_view what, const JsonValue& v, const ValueType& t) {
        return Fail(Format("expected {0} for {1}, got {2}", what, t.Name(), Describe(v)));
    }
    // A polymorphic value that is kept null.
    bool KeptNull(const ValueType& t, void* dst, std::string_view why) {
        // Clears a pointer that was already set, then reports success: the problem is only logged
        // and the rest of the document still binds.
        t.pointer->reset(dst);
        std::string path = Path();
        Log::Warning("JSON: {0}: {1}; kept null", path.empty() ? "(top level)" : path, why);
        return true;
    }

    // May be null, in which case no pointer is resolved through registered classes.
    const Settings* settings_;
    // True while the members of a polymorphic object are being bound; Pointer then acts as if
    // there were no settings.
    bool insidePolymorphic_ = false;
    // One segment per level from the root. Its length doubles as the nesting depth checked against
    // kMaxDepth.
    std::vector<Segment> path_;
    Status status_;
};

// Joins the segments as in "items[2].name". A dot goes before a name unless it comes first, so a
// root array gives "[0].name". The root itself has an empty path.
std::string Binder::Path() const {
    std::string out;
    for (const Segment& s : path_) {
        if (s.isIndex) {
            out += '[';
            out += ToText(s.index);
            out += ']';
        } else {
            if (!out.empty()) out += '.';
            out.append(s.name);
        }
    }
    return out;
}

// Dispatches on the field kind. The casts are unchecked, so dst must point at storage of exactly
// the type that t describes.
bool Binder::Value(const JsonValue& v, const ValueType& t, void* dst) {
    if (v.IsNull()) return true;  // null keeps what is there
    switch (t.kind) {
        case FieldKind::Bool:
            if (!v.IsBool()) return Expected("a boolean", v, t);
            *static_cast<bool*>(dst) = v.GetBool();
            return true;
        case FieldKind::Int32:
        case FieldKind::UInt32:
        case FieldKind::Int64:
        case FieldKind::UInt64: return Integer(v, t, dst);
        case FieldKind::Float:
            // Whole numbers count as numbers here, so 3 binds to a float field as well as 3.0
            // does.
            if (!v.IsNumber()) return Expected("a number", v, t);
            *static_cast<float*>(dst) = FloatFromDouble(v.GetDouble());
            return true;
        case FieldKind::Double:
            if (!v.IsNumber()) return Expected("a number", v, t);
            *static_cast<double*>(dst) = v.GetDouble();
            return true;
        case FieldKind::String:
            if (!v.IsString()) return Expected("a string", v, t);
            static_cast<std::string*>(dst)->assign(v.GetString(), v.GetStringLength());
            return true;
        case FieldKind::Enum: {
            // A number is bound like any integer, without being looked up among the enum's
            // entries; only strings go through FindName.
            if (v.IsNumber()) return Integer(v, t, dst);
            if (!v.IsString()) return Expected("a name or an integer", v, t);
            const EnumInfo& info = t.enumInfo();
            std::string_view name = NameOf(v);
            const EnumEntry* e = info.FindName(name);
            if (e == nullptr) return Fail(Format("\"{0}\" is not a name of {1}", name, info.name));
            // Entry values are passed on by the enum's signedness, and the setter's false result
            // becomes the range error.
            bool ok = t.isUnsigned ? t.setUnsigned(dst, static_cast<std::uint64_t>(e->value))
                                   : t.setSigned(dst, e->value);
            return ok || Fail(Format("{0} is out of range for {1}", e->value, info.name));
        }
        case FieldKind::Array: return Array(v, t, dst);
        case FieldKind::Record:
            if (!v.IsObject()) return Expected("an object", v, t);
            return Record(v, t.record(), dst);
        case FieldKind::Pointer: return Pointer(v, t, dst);
        case FieldKind::Tree:
            if (!DomToTree(v, *static_cast<Tree*>(dst), path_.size())) return Fail("nesting too deep");
            return true;
        default: break;  // math values, layers and handles: templates and scenes read them
    }
    return Fail(Format("{0} values are not read from plain JSON", t.Name()));
}

bool Binder::Integer(const JsonValue& v, const ValueType& t, void* dst) {
    // Tested first, so 5 goes through setSigned even when the target is unsigned. Only values
    // above the signed 64-bit maximum use setUnsigned.
    if (v.IsInt64()) {
        return t.setSigned(dst, v.GetInt64()) || Fail(Format("{0} is out of range for {1}", v.GetInt64(), t.Name()));
    }
    if (v.IsUint64()) {
        return t.setUnsigned(dst, v.GetUint64()) ||
               Fail(Format("{0} is out of range for {1}", v.GetUint64(), t.Name()));
    }
    if (!v.IsNumber()) return Expected("an integer", v, t);
    double d = v.GetDouble();
    // Numbers written with a fraction or exponent arrive as doubles, as do integers beyond 64
    // bits. Only those without a fractional part go on to the conversion.
    if (std::trunc(d) != d) return Expected("an integer", v, t);
    return SetIntegerFromDouble(t, dst, d) || Fail(Format("{0} is out of range for {1}", Describe(v), t.Name()));
}

bool Binder::Array(const JsonValue& v, const ValueType& t, void* dst) {
    if (!v.IsArray()) return Expected("an array", v, t);
    if (path_.size() >= kMaxDepth) return Fail("nesting too deep");
    const rapidjson::SizeType n = v.Size();
    const ArrayOps& ops = *t.array;
    // The array takes the JSON length before any item is read, so a later error leaves it resized.
    // A null item keeps whatever resize left at its position.
    ops.resize(dst, n);
    const ValueType& element = *t.element;
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        // Pushed before the item is bound so that an error names its position, and popped only on
        // success.
        path_.push_back(Segment{{}, i, true});
        const JsonValue& item = v[i];
        // Without an at function the elements cannot be reached by address, so they are read as
        // booleans here and stored through setBit, with null skipped just as Value would.
        if (ops.at != nullptr) {
            if (!Value(item, element, ops.at(dst, i))) return false;
        } else if (!item.IsNull()) {
            if (!item.IsBool()) return Expected("a boolean", item, element);
            ops.setBit(dst, i, item.GetBool());
        }
        path_.pop_back();
    }
    return true;
}

// Binds members into an existing record. Fields the JSON does not name keep their values, and a
// repeated name is bound again over the earlier result.
bool Binder::Record(const JsonValue& object, const TypeInfo& type, void* record) {
    if (path_.size() >= kMaxDepth) return Fail("nesting too deep");
    const std::vector<Field>& fields = type.fields;
    // Members usually come in declaration order: try the field after the last match first.
    std::size_t next = 0;
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
        std::string_view name = NameOf(m->name);
        const Field* field = nullptr;
        // With fields a, b, c and JSON order a, c, b, the first member matches the guess at 0,
        // while c and b need Find. In declaration order no lookup is needed at all.
        if (next < fields.size() && fields[next].name == name) {
            field = &fields[next];
        } else {
            field = type.Find(name);
            // Unknown members are skipped without an error, and the guess stays where it was.
            if (field == nullptr) continue;
        }
        // The subtraction relies on Find returning an element of this same fields vector.
        next = static_cast<std::size_t>(field - fields.data()) + 1;
        path_.push_back(Segment{name});
        if (!Value(m->value, *field->type, field->address(record))) return false;
        path_.pop_back();
    }
    return true;
}

// Creates one new record per array item and appends it to out. The create check comes first, so a
// type that cannot be constructed fails even for an empty array.
bool Binder::RecordList(const JsonValue& v, const TypeInfo& type, std::vector<std::shared_ptr<void>>& out) {
    if (!v.IsArray()) return Fail(Format("expected an array of {0}, got {1}", type.name, Describe(v)));
    if (type.create == nullptr) return Fail(Format("{0} cannot be default-constructed", type.name));
    out.reserve(v.Size());
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        const JsonValue& item = v[i];
        path_.push_back(Segment{{}, i, true});
        // Null becomes an empty pointer rather than being dropped, so positions in out match those
        // in the JSON array.
        if (item.IsNull()) {
            out.emplace_back();
        } else {
            if (!item.IsObject()) return Fail(Format("expected an object for {0}, got {1}", type.name, Describe(item)));
            std::shared_ptr<void> record = type.Create();
            if (!Record(item, type, record.get())) return false;
            out.push_back(std::move(record));
        }
        path_.pop_back();
    }
    return true;
}

// Value has already dealt with null, so a value is present here. Registered classes are tried
// first, then polymorphic types with no usable settings are kept null, and what remains is bound
// as a plain record.
bool Binder::Pointer(const JsonValue& v, const ValueType& t, void* dst) {
    const TypeInfo& declared = t.record();
    const Settings* settings = insidePolymorphic_ ? nullptr : settings_;
    if (settings != nullptr && settings->CanConvert(declared)) return Polymorphic(v, t, *settings, dst);
    if (t.pointeePolymorphic) {
        return KeptNull(t, dst, Format("no registered classes for {0} in this context", declared.name));
    }
    // A pointer to a plain record: an optional nested record.
    if (!v.IsObject()) return Expected("an object", v, t);
    // A new object is filled completely before it is assigned, so an error leaves the old pointer
    // in place. Nothing is merged from the object it pointed to before.
    std::shared_ptr<void> object = declared.Create();
    if (!object) return Fail(Format("{0} cannot be default-constructed", declared.name));
    if (!Record(v, declared, object.get())) return false;
    t.pointer->assign(dst, std::move(object), declared);
    return true;
}

// Picks the class by the object's "type" member, creates it and binds the same object into it. Bad
// or unknown type names keep the pointer null with a warning; a class that cannot be constructed,
// or an error inside its members, fails the whole binding.
bool Binder::Polymorphic(const JsonValue& v, const ValueType& t, const Settings& settings, void* dst) {
    const TypeInfo& declared = t.record();
    if (!v.IsObject()) return KeptNull(t, dst, Format("a {0} value that is not an object", declared.name));
    const JsonValue* typeName = nullptr;
    // The name is searched for up front because "type" may stand anywhere in the object, and the
    // class must be known before other members can be bound.
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        if (NameOf(m->name) == "type") typeName = &m->value;  // the last one wins
    }
    if (typeName == nullptr || !typeName->IsString()) {
        return KeptNull(t, dst, Format("a {0} object without a string \"type\"", declared.name));
    }
    std::string_view name = NameOf(*typeName);
    const Settings::Entry* entry = settings.FindName(name);
    if (entry == nullptr) return KeptNull(t, dst, Format("\"{0}\" is not a registered class", name));
    // Must come before the assignment below, which stores the object in a pointer to the declared
    // type.
    if (!entry->cls->IsA(declared)) {
        return KeptNull(t, dst, Format("\"{0}\" is not a kind of {1}", name, declared.name));
    }
    std::shared_ptr<void> object = entry->cls->Create();
    if (!object) return Fail(Format("{0} cannot be default-constructed", entry->cls->name));
    // The class is bound plainly: pointers inside it are not resolved polymorphically.
    bool saved = insidePolymorphic_;
    insidePolymorphic_ = true;
    // The "type" member is passed along too; Record skips it unless the class has a field of that
    // name.
    bool ok = Record(v, *entry->cls, object.get());
    insidePolymorphic_ = saved;
    if (!ok) return false;
    // Passes the concrete class, where Pointer passes the declared one, because that is the type
    // actually created.
    t.pointer->assign(dst, std::move(object), *entry->cls);
    return true;
}

Status BindDom(const JsonValue& root, const ValueType& type, void* out, const Settings* settings) {
    Binder binder(settings);
    // The returned bool can be ignored: a failure has already put its error into the status that
    // Result returns.
    binder.Value(root, type, out);
    return binder.Result();
}

}  // namespace

// A JSON null at the root succeeds and leaves out as it was. A binding error can leave it partly
// written.
Status ReadValue(std::string_view text, const ValueType& type, void* out, const Settings* settings) {
    rapidjson::Document doc;
    Status status = ParseText(text, doc);
    if (!status) return status;
    return BindDom(doc, type, out, settings);
}

Status ReadRecord(std::string_view text, const TypeInfo& type, void* record, const Settings* settings) {
    rapidjson::Document doc;
    Status status = ParseText(text, doc);
    if (!status) return status;
    // Handled here because Record expects an object and, unlike Value, has no null check of its
    // own.
    if (doc.IsNull()) return {};
    if (!doc.IsObject()) return Status::Error(Format("expected an object for {0}, got {1}", type.name, Describe(doc)));
    Binder binder(settings);
    binder.Record(doc, type, record);
    return binder.Result();
}

Status ReadRecords(std::string_view text, const TypeInfo& type, std::vector<std::shared_ptr<void>>& out,
                   const Settings* settings) {
    rapidjson::Document doc;
    Status status = ParseText(text, doc);
    if (!status) return status;
    // Collected in a local list, so out keeps its old contents on any error and is replaced as a
    // whole on success.
    std::vector<std::shared_ptr<void>> records;
    Binder binder(settings);
    if (!binder.RecordList(doc, type, records)) return binder.Result();
    out = std::move(records);
    return {};
}

Status Parse(std::string_view text, Tree& out) {
    rapidjson::Document doc;
    Status status = ParseText(text, doc);
    if (!status) return status;
    Tree tree;
    // Depth is the only reason the conversion of a parsed document fails, hence the fixed message.
    // The local tree keeps out unchanged in that case.
    if (!DomToTree(doc, tree, 0)) return Status::Error("invalid JSON: nesting too deep");
    out = std::move(tree);
    return {};
}

Status BindValue(const Tree& tree, const ValueType& type, void* out, const Settings* settings) {
    rapidjson::Document doc;
    // The document is both the value being filled and the owner of the allocator, so the copied
    // strings live as long as the binding needs them.
    if (!TreeToDom(tree, doc, doc.GetAllocator(), 0)) return Status::Error("nesting too deep");
    return BindDom(doc, type, out, settings);
}

Status BindRecord(const Tree& tree, const TypeInfo& type, void* record, const Settings* settings) {
    if (tree.IsNull()) return {};
    // Checked on the tree itself, so a wrong kind is reported before the cost of copying it into a
    // document.
    if (!tree.IsObject()) {
        return Status::Error(Format("expected an object for {0}, got {1}", type.name, TreeKindName(tree.GetKind())));
    }
    rapidjson::Document doc;
    if (!TreeToDom(tree, doc, doc.GetAllocator(), 0)) return Status::Error("nesting too deep");
    Binder binder(settings);
    binder.Record(doc, type, record);
    return binder.Result();
}

}  // namespace engine::json
