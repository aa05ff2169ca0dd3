/*
 * Reads and writes zip archives through libzip, with one name rule applied on both sides. Opening
 * builds an index from entry name to archive position, and Has and Read work from that index
 * alone, so an entry left out there cannot be reached. The archive's bytes live beside the libzip
 * handle because libzip reads from them without copying. Writing only queues entries until
 * zip_close, which does the real work, so the caller's data must last until then.
 */
#include "engine/assets/Zip.h"

#include <zip.h>

#include "engine/device/Files.h"

namespace engine {

namespace {

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // Copied before the cleanup, because the message belongs to the error object.
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

std::string ZipErrorText(zip_error_t* e) { return e ? std::string(zip_error_strerror(e)) : std::string("unknown"); }

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second pass starts
    // at 2, the size, and finds an empty segment. For "a" the next start is 2, past the size of 1,
    // and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view seg = name.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

struct ZipReader::Impl {
    std::string bytes;
    zip_t* archive = nullptr;
    // The destructor body runs before the members are destroyed, so the archive is let go while
    // its bytes still exist. Discarding closes it without writing.
    ~Impl() {
        if (archive) zip_discard(archive);
    }
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ZipReader::~ZipReader() = default;

std::unique_ptr<ZipReader> ZipReader::OpenFile(const std::string& path, std::string* error) {
    auto bytes = Files::ReadBytes(path, error);
    if (!bytes) return nullptr;
    return Open(std::string(bytes->begin(), bytes->end()), error);
}

std::unique_ptr<ZipReader> ZipReader::Open(std::string bytes, std::string* error) {
    auto impl = std::make_unique<Impl>();
    // Moved into its final place before libzip gets the pointer; Impl stays at one heap address
    // even when its unique_ptr moves on to the reader.
    impl->bytes = std::move(bytes);
    if (impl->bytes.empty()) {
        SetError(error, "empty file");
        return nullptr;
    }
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer, which Impl keeps owning.
    zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &err);
    if (!source) {
        SetError(error, ZipErrorText(&err));
        zip_error_fini(&err);
        return nullptr;
    }
    impl->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!impl->archive) {
        // libzip takes over the source only when opening succeeds, so on failure it is still ours
        // to free.
        zip_source_free(source);
        SetError(error, "not a zip archive: " + ZipErrorText(&err));
        zip_error_fini(&err);
        return nullptr;
    }
    zip_error_fini(&err);

    std::unique_ptr<ZipReader> reader(new ZipReader(std::move(impl)));
    const zip_int64_t count = zip_get_num_entries(reader->impl_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Raw names come back as stored, without conversion to another encoding, so lookups must
        // use the same bytes.
        const char* n = zip_get_name(reader->impl_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!n) continue;
        std::string name(n);
        if (!name.empty() && name.back() == '/') continue;  // a folder
        if (!IsSafeEntryName(name)) continue;
        if (reader->index_.count(name)) continue;  // the first of equal names
        // The index copies the name first; the next line moves it away.
        reader->index_.emplace(name, static_cast<unsigned long long>(i));
        reader->names_.push_back(std::move(name));
    }
    return reader;
}

bool ZipReader::Has(std::string_view name) const { return index_.find(name) != index_.end(); }

std::optional<std::string> ZipReader::Read(std::string_view name, std::string* error) const {
    auto it = index_.find(name);
    if (it == index_.end()) {
        SetError(error, "no entry '" + std::string(name) + "'");
        return std::nullopt;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(impl_->archive, it->second, 0, &st) != 0) {
        SetError(error, ZipErrorText(zip_get_error(impl_->archive)));
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(impl_->archive, it->second, 0);
    if (!file) {
        SetError(error, ZipErrorText(zip_get_error(impl_->archive)));
        return std::nullopt;
    }
    std::string out;
    char buffer[65536];
    // Reading on to the end matters: libzip compares the CRC there and reports a mismatch as a
    // failed read.
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // The message is fetched before the close, which frees the file handle holding it.
            SetError(error, ZipErrorText(zip_file_get_error(file)));
            zip_fclose(file);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        // Stops at most one buffer past the declared size; the comparison after the close then
        // turns the excess into an error.
        if ((st.valid & ZIP_STAT_SIZE) && out.size() > st.size) break;
    }
    const int closed = zip_fclose(file);
    if (closed != 0) {
        SetError(error, ZipErrorText(closed));
        return std::nullopt;
    }
    if ((st.valid & ZIP_STAT_SIZE) && out.size() != st.size) {
        SetError(error, "entry size does not match its header");
        return std::nullopt;
    }
    return out;
}

bool WriteZipFile(const std::string& path, const std::map<std::string, std::string>& entries, std::string* error) {
    // All names are checked before the archive is opened, so a bad one leaves an existing target
    // file untouched.
    for (const auto& [name, bytes] : entries) {
        if (!IsSafeEntryName(name)) {
            SetError(error, "unsafe entry name '" + name + "'");
            return false;
        }
    }
    // libzip leaves no file behind for an archive without entries, so this is refused up front.
    if (entries.empty()) {
        SetError(error, "an archive needs at least one entry");
        return false;
    }
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        SetError(error, path + ": " + ZipErrorText(code));
        return false;
    }
    // 1 January 2000, 00:00:00 in MS-DOS form.
    constexpr zip_uint16_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
    constexpr zip_uint16_t kDosTime = 0;
    // Takes the error text before discarding, since the discard frees the archive. It also suits a
    // failed zip_close, which leaves the archive open.
    auto fail = [&](const std::string& what) {
        SetError(error, path + ": " + what + ": " + ZipErrorText(zip_get_error(archive)));
        zip_discard(archive);
        return false;
    };
    for (const auto& [name, bytes] : entries) {  // std::map: sorted by name
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source) return fail("entry " + name);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // A source that was not added still belongs to this function; once added, the archive owns
        // it.
        if (index < 0) {
            zip_source_free(source);
            return fail("entry " + name);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        // The attributes hold a Unix mode in their upper 16 bits: 0100644 is a regular file,
        // writable by its owner and readable by all.
        if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0) {
            return fail("entry " + name);
        }
    }
    if (zip_close(archive) != 0) return fail("write");
    return true;
}

}  // namespace engine
