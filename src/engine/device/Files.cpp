/*
 * Wraps POSIX and std::filesystem calls so that failures come back as a result and an optional
 * message. Write sends its data to a uniquely named temporary beside the target and renames it
 * into place; MoveFile uses the same naming when it must copy between file systems, and
 * RemoveStaleTemporaries finds leftovers by that name. Descriptors belong to Fd, which closes them
 * on early returns, while the paths that must know whether close succeeded take the descriptor out
 * with Release first. The write fault for tests is the state shared between threads here that a
 * mutex guards.
 */
#include "engine/device/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Text.h"
#include "engine/device/Paths.h"

namespace engine::Files {

namespace {

// TempNameFor writes this marker and RemoveStaleTemporaries searches for it, so a changed marker
// leaves temporaries from earlier runs unrecognised.
constexpr std::string_view kTempMarker = ".tmp-";

std::mutex& FaultMutex() {
    static std::mutex m;
    return m;
}
std::function<bool(const std::string&)>& FaultHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}
// The hook runs with the mutex held, and std::mutex is not recursive: a hook must not call Write
// or SetWriteFaultForTesting itself.
bool FaultFor(const std::string& path) {
    std::lock_guard lock(FaultMutex());
    return FaultHook() && FaultHook()(path);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

void SetErrno(std::string* error, std::string_view what, const std::string& path, int err) {
    if (error) *error = Format("{0} {1}: {2}", what, path, std::generic_category().message(err));
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Gives up ownership, so the caller can close the descriptor and check the result without the
    // destructor closing the same number again.
    int Release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

// write may take fewer bytes than asked: if 4 of 10 are taken, the next round offers the remaining
// 6 from data + 4. A signal before any byte was written (EINTR) just retries. On false, errno
// still holds the reason for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A bare file name has no folder part, and open("") would fail, so the current folder stands in.
std::string FolderForOpen(const std::string& path) {
    std::string folder = Paths::FolderOf(path);
    return folder.empty() ? std::string(".") : folder;
}

// Flushes the folder entry, which fsync on the file itself does not cover; without it a completed
// rename may be lost in a power cut. Failures are ignored, so callers are not told.
void SyncFolder(const std::string& path) {
    int fd = ::open(FolderForOpen(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// For "/d/a.json" in process 42 the first name is "/d/a.json.tmp-42-1". The process id separates
// running processes and the atomic counter separates threads and calls. Staying beside the target
// keeps the later rename or link within one folder.
std::string TempNameFor(const std::string& path) {
    static std::atomic<unsigned long> counter{0};
    return Format("{0}{1}{2}-{3}", path, kTempMarker, static_cast<long>(::getpid()), counter.fetch_add(1) + 1);
}

// Uses lstat, so a symlink that points to a folder does not count as one.
bool IsDirectoryNoFollow(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies `from` into a new file `to` (which must not exist), flushed.
bool CopyNew(const std::string& from, const std::string& to, std::string* error) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) {
        SetErrno(error, "cannot open", from, errno);
        return false;
    }
    struct stat st{};
    ::fstat(in.fd, &st);
    // The copy takes over the source's permission bits, reduced by the umask. O_EXCL makes an
    // existing `to` a failure, so the unlink calls below remove just a file made here.
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (out.fd < 0) {
        SetErrno(error, "cannot create", to, errno);
        return false;
    }
    char buf[64 * 1024];
    while (true) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetErrno(error, "cannot read", from, errno);
            ::unlink(to.c_str());
            return false;
        }
        if (n == 0) break;
        if (!WriteAll(out.fd, buf, static_cast<size_t>(n))) {
            SetErrno(error, "cannot write", to, errno);
            ::unlink(to.c_str());
            return false;
        }
    }
    // Some write errors surface first at fsync or close, so both are checked before the copy
    // counts as complete. If fsync fails, close is skipped here and the destructor of `out` does
    // it.
    if (::fsync(out.fd) != 0 || ::close(out.Release()) != 0) {
        SetErrno(error, "cannot write", to, errno);
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, std::string* error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0) {
        SetErrno(error, "cannot open", path, errno);
        return std::nullopt;
    }
    struct stat st{};
    if (::fstat(fd.fd, &st) != 0) {
        SetErrno(error, "cannot read", path, errno);
        return std::nullopt;
    }
    // Opening a folder read-only succeeds on Linux, so it is refused here with a clear reason.
    if (S_ISDIR(st.st_mode)) {
        SetErrno(error, "cannot read", path, EISDIR);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // The size is just a hint for reserving memory. The loop reads until end of file, because
    // files such as those in /proc report size 0 yet have content, and a file may grow meanwhile.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    std::uint8_t buf[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetErrno(error, "cannot read", path, errno);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
}

std::optional<std::string> ReadText(const std::string& path, std::string* error) {
    auto bytes = ReadBytes(path, error);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

// The order carries the guarantee: create the temporary, set its bits, write, flush, close,
// rename, flush the folder. Until the rename the target is untouched, so a failure at an earlier
// step leaves the old content in place.
bool Write(const std::string& path, std::string_view data, const WriteOptions& options, std::string* error) {
    if (path.empty()) {
        SetError(error, "cannot write: empty path");
        return false;
    }
    // Refuses a folder before any data is written, as the final rename would fail anyway. A
    // symlink passes this test, and the rename then replaces the link itself, not the file it
    // points to.
    if (IsDirectoryNoFollow(path)) {
        SetErrno(error, "cannot write", path, EISDIR);
        return false;
    }
    const std::string temp = TempNameFor(path);
    // Created with the final permission bits: O_EXCL makes sure this is a new file,
    // so nothing else can hold it open or have widened it.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.mode));
    if (fd.fd < 0) {
        SetErrno(error, "cannot write", path, errno);
        return false;
    }
    // Shared exit for failures while the descriptor is open. Release keeps the Fd destructor from
    // closing it a second time.
    auto fail = [&](int err) {
        SetErrno(error, "cannot write", path, err);
        ::close(fd.Release());
        ::unlink(temp.c_str());
        return false;
    };
    // The umask may have cleared bits at creation: mode 0666 under umask 022 gives 0644, and
    // fchmod restores 0666. It runs before any data is in the file.
    if (options.exactMode && ::fchmod(fd.fd, options.mode) != 0) return fail(errno);
    if (FaultFor(path)) {
        WriteAll(fd.fd, data.data(), data.size() / 2);
        SetError(error, Format("cannot write {0}: interrupted (test fault)", path));
        return false;  // the temporary file stays behind, as after a crash
    }
    if (!WriteAll(fd.fd, data.data(), data.size())) return fail(errno);
    // The data must reach the disk before the rename does; otherwise a crash could leave the new
    // name pointing at an empty or partial file.
    if (options.sync && ::fsync(fd.fd) != 0) return fail(errno);
    if (::close(fd.Release()) != 0) {
        // errno is saved first because unlink may overwrite it.
        int err = errno;
        ::unlink(temp.c_str());
        SetErrno(error, "cannot write", path, err);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        SetErrno(error, "cannot replace", path, err);
        return false;
    }
    if (options.sync) SyncFolder(path);
    return true;
}

bool WriteBytes(const std::string& path, std::span<const std::uint8_t> data, std::string* error) {
    return Write(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), WriteOptions{}, error);
}

bool AppendLine(const std::string& path, std::string_view line, std::string* error) {
    // O_APPEND places each write at the current end of the file, so lines from several writers do
    // not overwrite one another. Unlike Write, nothing is flushed to the disk here.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.fd < 0) {
        SetErrno(error, "cannot open", path, errno);
        return false;
    }
    // Line and line feed are joined first so that they go out together; two separate writes would
    // let another appender get in between.
    std::string text(line);
    text += '\n';
    if (!WriteAll(fd.fd, text.data(), text.size())) {
        SetErrno(error, "cannot write", path, errno);
        return false;
    }
    if (::close(fd.Release()) != 0) {
        SetErrno(error, "cannot write", path, errno);
        return false;
    }
    return true;
}

bool DeleteFile(const std::string& path, std::string* error) {
    // lstat looks at the name itself: a symlink is deleted as a link, even one to a folder, and
    // its target stays.
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        SetErrno(error, "cannot delete", path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        SetErrno(error, "cannot delete", path, EISDIR);
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        SetErrno(error, "cannot delete", path, errno);
        return false;
    }
    return true;
}

bool DeleteFolder(const std::string& path, std::string* error) {
    // With a trailing slash, lstat would follow a symlink to its folder. Without one the link is
    // seen as a link and refused below.
    const std::string folder = Paths::TrimTrailingSlash(path);
    if (!IsDirectoryNoFollow(folder)) {
        struct stat st{};
        // If something exists under the name it is not a folder, hence ENOTDIR; otherwise errno
        // from this lstat gives the reason, such as ENOENT.
        SetErrno(error, "cannot delete folder", folder, ::lstat(folder.c_str(), &st) == 0 ? ENOTDIR : errno);
        return false;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (ec) {
        SetError(error, Format("cannot delete folder {0}: {1}", folder, ec.message()));
        return false;
    }
    return true;
}

bool MakeFolders(const std::string& path, std::string* error, mode_t mode) {
    const std::string folder = Paths::TrimTrailingSlash(path);
    if (folder.empty()) {
        SetError(error, "cannot create folder: empty path");
        return false;
    }
    // Walk the prefixes: "a", "a/b", "a/b/c".
    size_t pos = folder.front() == '/' ? 1 : 0;
    // "/a//b" starts at position 1 and makes "/a", skips the prefix "/a/" because it ends in a
    // slash, then makes "/a//b", which the system reads as "/a/b". Folders already made stay when
    // a later one fails.
    while (true) {
        size_t slash = folder.find('/', pos);
        std::string prefix = folder.substr(0, slash);
        if (!prefix.empty() && prefix.back() != '/') {
            if (::mkdir(prefix.c_str(), mode) != 0) {
                int err = errno;
                // Calling mkdir first and accepting EEXIST, instead of testing beforehand, lets
                // two processes create the same path at once without either failing.
                if (err != EEXIST) {
                    SetErrno(error, "cannot create folder", prefix, err);
                    return false;
                }
                // EEXIST is also the answer when a file has that name. FolderExists follows
                // symlinks, so a link to a folder is accepted as a parent.
                if (!FolderExists(prefix)) {
                    SetErrno(error, "cannot create folder", prefix, ENOTDIR);
                    return false;
                }
            }
        }
        if (slash == std::string::npos) return true;
        pos = slash + 1;
    }
}

bool MoveFile(const std::string& from, const std::string& to, std::string* error) {
    struct stat st{};
    if (::lstat(from.c_str(), &st) != 0) {
        SetErrno(error, "cannot move", from, errno);
        return false;
    }
    // RENAME_NOREPLACE makes the kernel check for an existing target and rename in one step. The
    // branches below handle the cases where this call cannot do the job.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EXDEV) {
        // Another file system: copy beside the target, then put it in place without
        // replacing anything, then drop the source.
        if (S_ISDIR(st.st_mode)) {
            SetErrno(error, "cannot move", from, EXDEV);
            return false;
        }
        const std::string temp = TempNameFor(to);
        if (!CopyNew(from, temp, error)) return false;
        // link fails with EEXIST when `to` is taken, where rename would replace it. Afterwards
        // both names refer to the same file, so removing the temporary name loses nothing.
        if (::link(temp.c_str(), to.c_str()) != 0) {
            int linkErr = errno;
            ::unlink(temp.c_str());
            SetErrno(error, "cannot move to", to, linkErr);
            return false;
        }
        ::unlink(temp.c_str());
        ::unlink(from.c_str());
        return true;
    }
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // The file system cannot refuse to replace: a hard link can (EEXIST).
        if (!S_ISDIR(st.st_mode) && ::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        // Folders, which cannot be hard-linked, and files whose link call failed arrive here.
        // lstat makes a dangling symlink count as an existing target too.
        struct stat target{};
        if (::lstat(to.c_str(), &target) == 0) {
            SetErrno(error, "cannot move to", to, EEXIST);
            return false;
        }
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        // From here the message must give the reason rename failed, not the earlier
        // unsupported-flag error.
        err = errno;
    }
    SetErrno(error, "cannot move to", to, err);
    return false;
}

std::optional<std::vector<std::string>> ListFiles(const std::string& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        SetError(error, Format("cannot list folder {0}: {1}", folder, ec.message()));
        return std::nullopt;
    }
    std::vector<std::string> names;
    // A failed increment sets ec and turns the iterator into the end iterator, so the loop stops
    // and the check after it tells an error from a finished listing.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // An entry whose type cannot be read, for instance because it has just vanished, is
        // skipped without failing the listing; hence its own error code.
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) names.push_back(it->path().filename().string());
    }
    if (ec) {
        SetError(error, Format("cannot list folder {0}: {1}", folder, ec.message()));
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

// For "a.json", "a.json.tmp-42-1" is removed and "a.json.bak" stays. The process id in the name is
// not checked, so calling this during a Write of the same path can take away its temporary and
// make its rename fail.
int RemoveStaleTemporaries(const std::string& path) {
    const std::string prefix = Paths::FileName(path) + std::string(kTempMarker);
    auto names = ListFiles(FolderForOpen(path));
    if (!names) return 0;
    int removed = 0;
    for (const std::string& name : *names) {
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            if (::unlink(Paths::Join(FolderForOpen(path), name).c_str()) == 0) ++removed;
        }
    }
    return removed;
}

void SetWriteFaultForTesting(std::function<bool(const std::string& path)> fault) {
    std::lock_guard lock(FaultMutex());
    FaultHook() = std::move(fault);
}

}  // namespace engine::Files
