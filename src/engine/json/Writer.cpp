/*
 * Turns reflected values and trees into JSON by separating the walk from the output. An Emitter
 * visits the value and sends tokens to a Sink, which is either a TextSink building text or a
 * TreeSink building a Tree, so both outputs follow the same rules for nulls, class names and
 * depth. The public functions at the end make a new sink and emitter for each call, so nesting
 * state and one-time warnings belong to a single document.
 */
#include "engine/json/Writer.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::json {

namespace {

// Deeper values (only reachable through pointer cycles or hand-built trees) are written as null.
constexpr int kMaxDepth = 512;

// Receives the tokens of one value.
class Sink {
public:
    virtual ~Sink() = default;
    // Calls must nest properly: a Start needs its matching End, and inside an object a Key must
    // come right before each value. The sinks do not check this.
    virtual void StartObject() = 0;
    virtual void EndObject() = 0;
    virtual void StartArray() = 0;
    virtual void EndArray() = 0;
    virtual void Key(std::string_view name) = 0;
    virtual void Null() = 0;
    virtual void Bool(bool b) = 0;
    virtual void Int(std::int64_t v) = 0;
    virtual void UInt(std::uint64_t v) = 0;
    virtual void Float(float v) = 0;
    // `keepFraction`: integral values get ".0" so they read back as numbers.
    virtual void Double(double v, bool keepFraction) = 0;
    virtual void String(std::string_view s) = 0;
};

// Length of the valid UTF-8 sequence starting at s[i] (a byte of 0x80 or more), or 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    // Reads past the end yield 0, which is no continuation byte, so a sequence cut off by the end
    // of the string is invalid. E2 82 AC gives 3, but E2 82 at the end gives 0.
    auto byte = [&](std::size_t k) -> unsigned { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    auto cont = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    unsigned c = byte(i);
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so they all
    // fall through to the final 0, as do F5 and above.
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned c1 = byte(i + 1);
        if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
        if (c == 0xED && c1 > 0x9F) return 0;  // surrogates
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned c1 = byte(i + 1);
        if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
        if (c == 0xF4 && c1 > 0x8F) return 0;  // beyond U+10FFFF
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

template <class F>
void AppendNumber(std::string& out, F v, bool markIntegral) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same value. A
    // double needs at most 24 characters, so the buffer is large enough.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    out += text;
    // An exponent counts as a fraction mark, so 1e+30 stays as it is. With markIntegral 3.0
    // becomes "3.0", without it "3".
    bool looksIntegral = text.find_first_of(".eE") == std::string_view::npos;
    // "-0" would read back as the integer 0 and lose its sign.
    if (looksIntegral && (markIntegral || (v == 0 && std::signbit(v)))) out += ".0";
}

class TextSink final : public Sink {
public:
    TextSink(std::string& out, bool indent) : out_(out), indent_(indent) {}

    bool ReplacedInvalidText() const { return replacedInvalid_; }

    void StartObject() override { Open('{'); }
    void EndObject() override { Close('}'); }
    void StartArray() override { Open('['); }
    void EndArray() override { Close(']'); }
    // The key takes the comma and line break for its whole member, and afterKey_ stops the value
    // from adding its own. For the second member of {"a":1,"b":2}, Key writes ,"b": and Int writes
    // just 2.
    void Key(std::string_view name) override {
        Separate();
        AppendString(name);
        out_ += indent_ ? ": " : ":";
        afterKey_ = true;
    }
    void Null() override { Scalar("null"); }
    void Bool(bool b) override { Scalar(b ? "true" : "false"); }
    void Int(std::int64_t v) override {
        BeforeValue();
        AppendInteger(v);
    }
    void UInt(std::uint64_t v) override {
        BeforeValue();
        AppendInteger(v);
    }
    void Float(float v) override {
        BeforeValue();
        AppendNumber(out_, v, false);
    }
    void Double(double v, bool keepFraction) override {
        BeforeValue();
        AppendNumber(out_, v, keepFraction);
    }
    void String(std::string_view s) override {
        BeforeValue();
        AppendString(s);
    }

private:
    // Indents by two spaces per open container, so counts_ must already reflect the level the next
    // token belongs to.
    void NewLine() {
        out_ += '\n';
        out_.append(2 * counts_.size(), ' ');
    }
    // Comma and line break before an array element or an object member.
    void Separate() {
        // The root value sits in no container and needs no separator.
        if (counts_.empty()) return;
        if (counts_.back()++ > 0) out_ += ',';
        if (indent_) NewLine();
    }
    void BeforeValue() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        Separate();
    }
    void Scalar(std::string_view text) {
        BeforeValue();
        out_ += text;
    }
    void Open(char c) {
        // The container counts as a value of its parent first; only then does its own count begin
        // at 0.
        BeforeValue();
        out_ += c;
        counts_.push_back(0);
    }
    void Close(char c) {
        std::size_t count = counts_.back();
        // Popped before the line break so that the bracket lines up with the line that opened it.
        // Empty containers get no break and stay {} or [].
        counts_.pop_back();
        if (indent_ && count > 0) NewLine();
        out_ += c;
    }
    template <class I>
    void AppendInteger(I v) {
        // The longest 64-bit integers take 20 characters, sign included.
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }
    void AppendString(std::string_view s) {
        static const char kHex[] = "0123456789abcdef";
        out_ += '"';
        std::size_t i = 0;
        while (i < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x80) {
                std::size_t n = Utf8SequenceLength(s, i);
                if (n == 0) {
                    // Replaces one byte and moves on by one, so the scan picks up again at the
                    // next valid character: E2 82 41 becomes two U+FFFD followed by A.
                    out_ += "\xEF\xBF\xBD";
                    replacedInvalid_ = true;
                    ++i;
                } else {
                    out_.append(s.substr(i, n));
                    i += n;
                }
                continue;
            }
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    if (c < 0x20) {
                        out_ += "\\u00";
                        out_ += kHex[c >> 4];
                        out_ += kHex[c & 0xF];
                    } else {
                        out_ += static_cast<char>(c);
                    }
            }
            ++i;
        }
        out_ += '"';
    }

    std::string& out_;
    bool indent_;
    bool afterKey_ = false;
    bool replacedInvalid_ = false;
    std::vector<std::size_t> counts_;  // values written so far in each open container
};

class TreeSink final : public Sink {
public:
    // Moves the result out, so call it once, after all containers are closed.
    Tree TakeRoot() { return std::move(root_); }

    void StartObject() override { stack_.push_back(&Place(Tree::MakeObject())); }
    void EndObject() override { stack_.pop_back(); }
    void StartArray() override { stack_.push_back(&Place(Tree::MakeArray())); }
    void EndArray() override { stack_.pop_back(); }
    void Key(std::string_view name) override { key_ = name; }
    void Null() override { Place(Tree()); }
    void Bool(bool b) override { Place(Tree(b)); }
    void Int(std::int64_t v) override { Place(Tree(v)); }
    void UInt(std::uint64_t v) override { Place(Tree(v)); }
    // Infinities and NaN become null, as they do in text.
    void Float(float v) override { Place(std::isfinite(v) ? Tree(v) : Tree()); }
    // The fraction flag is not needed here, because a Tree records that the value is a Double.
    void Double(double v, bool) override { Place(std::isfinite(v) ? Tree(v) : Tree()); }
    void String(std::string_view s) override { Place(Tree(s)); }

private:
    // Stores a value at the root, at the end of the open array, or under the pending key, and
    // returns its final place so that Start calls can push it. The pointers in stack_ stay valid
    // because only the innermost container grows; a parent's vector can move only after its child
    // has been popped.
    Tree& Place(Tree value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return root_;
        }
        Tree& parent = *stack_.back();
        if (parent.IsArray()) return parent.PushBack(std::move(value));
        Tree::Members& members = parent.MutableMembers();
        // Appends without looking for an equal name, unlike Tree::Set, so repeated keys would all
        // be kept. The key is moved out, and the next Key call assigns it again.
        members.emplace_back(std::move(key_), std::move(value));
        return members.back().second;
    }

    Tree root_;
    std::vector<Tree*> stack_;
    std::string key_;
};

class Emitter {
public:
    Emitter(Sink& sink, const WriteOptions& options) : sink_(sink), options_(options) {}

    void Value(const ValueType& t, const void* p);
    void Record(const TypeInfo& type, const void* record, bool skipType = false);
    void TreeValue(const Tree& tree);

private:
    void Pointer(const ValueType& t, const void* p);
    // Tells whether omitNulls may drop a member, and must be asked before the key is sent. Only
    // pointers and trees count, so a NaN field is still written as null.
    bool IsNull(const ValueType& t, const void* p) const {
        if (t.kind == FieldKind::Pointer) return t.pointer->get(p) == nullptr;
        if (t.kind == FieldKind::Tree) return static_cast<const Tree*>(p)->IsNull();
        return false;
    }
    // On true the null has already been written, so the caller must return without sending
    // anything more. The test runs before the caller raises depth_, so 512 nested containers are
    // written and the 513th becomes null.
    bool TooDeep() {
        if (depth_ < kMaxDepth) return false;
        if (!warnedDepth_) Log::Warning("JSON: values nested deeper than {0} levels written as null", kMaxDepth);
        warnedDepth_ = true;
        sink_.Null();
        return true;
    }

    Sink& sink_;
    const WriteOptions& options_;
    bool insidePolymorphic_ = false;
    bool warnedDepth_ = false;
    int depth_ = 0;
};

void Emitter::Value(const ValueType& t, const void* p) {
    switch (t.kind) {
        case FieldKind::Bool: sink_.Bool(*static_cast<const bool*>(p)); return;
        case FieldKind::Int32:
        case FieldKind::Int64: sink_.Int(t.getSigned(p)); return;
        case FieldKind::UInt32:
        case FieldKind::UInt64: sink_.UInt(t.getUnsigned(p)); return;
        // Enumerations are written as numbers, never as names, with the signedness chosen so that
        // large unsigned values do not turn negative.
        case FieldKind::Enum:
            if (t.isUnsigned) {
                sink_.UInt(t.getUnsigned(p));
            } else {
                sink_.Int(t.getSigned(p));
            }
            return;
        case FieldKind::Float: sink_.Float(*static_cast<const float*>(p)); return;
        case FieldKind::Double: sink_.Double(*static_cast<const double*>(p), false); return;
        case FieldKind::String: sink_.String(*static_cast<const std::string*>(p)); return;
        case FieldKind::Array: {
            if (TooDeep()) return;
            ++depth_;
            const ArrayOps& ops = *t.array;
            const std::size_t n = ops.size(p);
            sink_.StartArray();
            for (std::size_t i = 0; i < n; ++i) {
                // Without at, the elements have no address of their own and are read as single
                // booleans. The const_cast only satisfies the signature of at; the element is just
                // read.
                if (ops.at != nullptr) {
                    Value(*t.element, ops.at(const_cast<void*>(p), i));
                } else {
                    sink_.Bool(ops.getBit(p, i));
                }
            }
            sink_.EndArray();
            --depth_;
            return;
        }
        case FieldKind::Record: Record(t.record(), p); return;
        case FieldKind::Pointer: Pointer(t, p); return;
        case FieldKind::Tree: TreeValue(*static_cast<const Tree*>(p)); return;
        default: break;  // math values, layers and handles: templates and scenes write them
    }
    // Other kinds still need a token, because a key may already have been sent.
    sink_.Null();
}

void Emitter::Record(const TypeInfo& type, const void* record, bool skipType) {
    if (TooDeep()) return;
    ++depth_;
    sink_.StartObject();
    for (const Field& f : type.fields) {
        if (skipType && f.name == "type") continue;
        const void* p = f.Address(record);
        // Only members are dropped. Null array elements are still written, so the positions of the
        // others do not shift.
        if (options_.omitNulls && IsNull(*f.type, p)) continue;
        sink_.Key(f.name);
        Value(*f.type, p);
    }
    sink_.EndObject();
    --depth_;
}

// Writes null, a plain record, or a polymorphic object. The last carries a "type" member if its
// exact class is registered, and otherwise is written as bare fields with a warning.
void Emitter::Pointer(const ValueType& t, const void* p) {
    const void* target = t.pointer->get(p);
    if (target == nullptr) {
        sink_.Null();
        return;
    }
    const TypeInfo& declared = t.record();
    if (!t.pointeePolymorphic) {
        Record(declared, target);
        return;
    }
    const std::type_info& dynamicType = *t.pointer->dynamicType(p);
    // Field offsets of the dynamic class count from the start of the whole object. With multiple
    // inheritance that address can differ from target, which points to the declared base part.
    const void* complete = t.pointer->complete(p);
    // Inside a polymorphic object the settings are ignored, so pointers nested there get no class
    // name. This matches the reader, which binds such classes without polymorphism.
    const Settings* settings = insidePolymorphic_ ? nullptr : options_.settings;
    const bool saved = insidePolymorphic_;
    if (settings != nullptr && settings->CanConvert(declared)) {
        const Settings::Entry* entry = settings->FindClass(dynamicType);
        if (entry != nullptr && entry->cls->IsA(declared)) {
            // This branch does not go through Record, because "type" has to come first, so it
            // keeps the depth count itself.
            if (TooDeep()) return;
            ++depth_;
            sink_.StartObject();
            sink_.Key("type");
            sink_.String(entry->name);
            insidePolymorphic_ = true;
            for (const Field& f : entry->cls->fields) {
                if (f.name == "type") continue;  // the registered name stands for it
                const void* fp = f.Address(complete);
                if (options_.omitNulls && IsNull(*f.type, fp)) continue;
                sink_.Key(f.name);
                Value(*f.type, fp);
            }
            // Restores the earlier state so that later siblings outside this object get their
            // class names again.
            insidePolymorphic_ = saved;
            sink_.EndObject();
            --depth_;
            return;
        }
    }
    // No registered name: the fields alone, as precisely typed as known.
    const TypeInfo* cls = TypeRegistry::Find(dynamicType);
    Log::Warning("JSON: {0} has no registered name for {1}; written without \"type\"",
                 cls ? cls->qualifiedName : std::string("a class without a field table"),
                 declared.name);
    insidePolymorphic_ = true;
    if (cls != nullptr) {
        Record(*cls, complete);
    } else {
        // The class has no field table, so only the declared base's fields can be written, and
        // those are addressed from target.
        Record(declared, target);
    }
    insidePolymorphic_ = saved;
}

void Emitter::TreeValue(const Tree& tree) {
    switch (tree.GetKind()) {
        case Tree::Kind::Null: sink_.Null(); return;
        case Tree::Kind::Bool: sink_.Bool(tree.AsBool()); return;
        case Tree::Kind::Int: sink_.Int(tree.AsInt64()); return;
        case Tree::Kind::UInt: sink_.UInt(tree.AsUInt64()); return;
        // Asks for a kept fraction so that a Double of 3 is written as 3.0 and parses back as the
        // same kind. Double fields of records pass false, since their type is known on reading.
        case Tree::Kind::Double: sink_.Double(tree.AsDouble(), true); return;
        case Tree::Kind::String: sink_.String(tree.AsString()); return;
        case Tree::Kind::Array:
            if (TooDeep()) return;
            ++depth_;
            sink_.StartArray();
            for (const Tree& e : tree.GetElements()) TreeValue(e);
            sink_.EndArray();
            --depth_;
            return;
        case Tree::Kind::Object:
            if (TooDeep()) return;
            ++depth_;
            sink_.StartObject();
            for (const Tree::Member& m : tree.GetMembers()) {
                if (options_.omitNulls && m.second.IsNull()) continue;
                sink_.Key(m.first);
                TreeValue(m.second);
            }
            sink_.EndObject();
            --depth_;
            return;
    }
}

template <class Fn>
std::string WriteText(const WriteOptions& options, Fn&& emit) {
    std::string out;
    // The sink appends to out by reference, so out has to be declared before it.
    TextSink sink(out, options.indent);
    Emitter emitter(sink, options);
    emit(emitter);
    // Checked once after the walk, which gives one warning per document however many bytes were
    // replaced.
    if (sink.ReplacedInvalidText()) Log::Warning("JSON: invalid UTF-8 in a string was written as U+FFFD");
    return out;
}

}  // namespace

std::string WriteValue(const ValueType& type, const void* value, const WriteOptions& options) {
    return WriteText(options, [&](Emitter& e) { e.Value(type, value); });
}

// The type is taken as given: a polymorphic record passed here gets no class name, since only
// pointers are looked up in the settings.
std::string WriteRecord(const TypeInfo& type, const void* record, const WriteOptions& options) {
    return WriteText(options, [&](Emitter& e) { e.Record(type, record); });
}

std::string WriteTree(const Tree& tree, const WriteOptions& options) {
    return WriteText(options, [&](Emitter& e) { e.TreeValue(tree); });
}

// Strings enter the tree byte for byte; invalid UTF-8 is replaced only when the tree is later
// written as text.
Tree ToTreeValue(const ValueType& type, const void* value, const WriteOptions& options) {
    TreeSink sink;
    Emitter emitter(sink, options);
    emitter.Value(type, value);
    return sink.TakeRoot();
}

}  // namespace engine::json
