/*
 * Reads and writes files while keeping paths below the package and persistent data folders from
 * leaving them through links. Helpers that take a plain path go through OpenChecked, which finds
 * the known folder by comparing names and lets OpenAt resolve the rest beneath its descriptor.
 * Every read ends in ReadChunks, which checks type and size before handing pieces to a sink.
 * WriteFileAtomically and CreatePrivateFile fill a temporary file in the target's folder and then
 * rename or link it into place, while the Beneath functions walk down from a root given by the
 * caller, one folder at a time.
 */
#include "engine/FileIO.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

// Compares whole components, so /data/ab is not below /data/a, while a folder counts as below
// itself. Both paths must already be normalized, as a ".." would be compared as a plain name.
bool IsBelow(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

// The real path of an open descriptor.
std::optional<fs::path> RealPathOf(int fd) {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return std::nullopt;
    return p;
}

}  // namespace

// The kernel's beneath-resolution where it has one, else a check of the real path before
// (for what is created) and after opening.
int OpenAt(int dirFd, const fs::path& relative, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // openat2 fails with EINVAL when a mode is given without O_CREAT.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, dirFd, relative.c_str(), &how, sizeof how);
    // ENOSYS means the kernel lacks the call, and EPERM may come from a sandbox that filters it;
    // any other error is the final answer.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);

    auto dir = RealPathOf(dirFd);
    if (!dir) return -1;
    std::error_code ec;
    // weakly_canonical resolves links in the part that exists and keeps the rest as written, so a
    // file yet to be created is checked before O_CREAT can make it.
    fs::path target = fs::weakly_canonical(*dir / relative, ec);
    if (ec || !IsBelow(target, *dir)) {
        errno = EXDEV;
        return -1;
    }
    Fd opened(::openat(dirFd, relative.c_str(), flags | O_CLOEXEC, mode));
    if (opened.fd < 0) return -1;
    // The path may have changed since the check, so the file actually opened is checked too; on a
    // mismatch `opened` closes it.
    auto real = RealPathOf(opened.fd);
    if (!real || !IsBelow(*real, *dir)) {
        errno = EXDEV;
        return -1;
    }
    return opened.release();
}

namespace {

std::string ErrnoText(int code) {
    if (code == EXDEV) return "leads out of its folder through a link";
    if (code == ELOOP) return "is a link where none may be followed";
    return std::strerror(code);
}

struct Place {
    fs::path root;      // a known folder, as configured
    fs::path relative;  // the rest of the path below it ("." for the folder itself)
};

// The innermost known folder the path lies below, as written.
std::optional<Place> KnownFolderOf(const fs::path& file) {
    std::error_code ec;
    const fs::path path = fs::absolute(file, ec).lexically_normal();
    if (ec) return std::nullopt;
    std::optional<Place> best;
    size_t bestLength = 0;
    // With /app and /app/data as the two folders, /app/data/x matches both; the longer root wins
    // and gives relative "x". Links are not resolved here, only names are compared.
    for (const fs::path& folder : {Paths::PackageDir(), Paths::PersistentDataDirAsSet()}) {
        if (folder.empty()) continue;
        const fs::path root = fs::absolute(folder, ec).lexically_normal();
        if (ec || !IsBelow(path, root)) continue;
        const size_t length = root.native().size();
        if (best && length <= bestLength) continue;
        fs::path rel = path.lexically_relative(root);
        if (rel.empty()) rel = ".";
        best = Place{root, rel};
        bestLength = length;
    }
    return best;
}

// Opens a file for the helpers below: beneath its known folder when it has one.
int OpenChecked(const fs::path& file, int flags, mode_t mode, std::string& why) {
    auto place = KnownFolderOf(file);
    int fd = -1;
    if (!place) {
        fd = ::open(file.c_str(), flags | O_CLOEXEC, mode);
    } else {
        Fd root(::open(place->root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        fd = root.fd < 0 ? -1 : OpenAt(root.fd, place->relative, flags, mode);
    }
    if (fd < 0) {
        const int code = errno;
        why = ErrnoText(code);
        if (code == EXDEV || code == ELOOP) Log::Error(file.string() + ": refused: " + why);
    }
    return fd;
}

// write may take only part of the data: of 10 bytes it may accept 4, and the loop goes on with the
// other 6. On false, errno holds the reason, and part of the data may already be in the file.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SetFailure(ReadFailure* failure, ReadFailure value) {
    if (failure) *failure = value;
}

// Opens a file for reading and hands it to `sink`, after `opened` learnt its size. Below the
// known folders only a regular file of at most `maxBytes` is read (see the header).
// `opened` is given the descriptor and what fstat said of it before the first read.
bool ReadChunks(const fs::path& file, std::uint64_t maxBytes, ReadFailure* failure,
                const std::function<void(int fd, const struct stat& st)>& opened,
                const std::function<bool(ByteView)>& sink) {
    // Stays None when the sink stops the read, which is how a caller tells that apart from a
    // failure.
    SetFailure(failure, ReadFailure::None);
    std::string why;
    // Non-blocking, so that opening a FIFO never waits for a writer.
    Fd fd(OpenChecked(file, O_RDONLY | O_NONBLOCK, 0, why));
    if (fd.fd < 0) {
        SetFailure(failure, errno == ENOENT   ? ReadFailure::Missing
                            : errno == EXDEV || errno == ELOOP ? ReadFailure::Refused
                                                              : ReadFailure::Error);
        return false;
    }
    struct stat st{};
    if (::fstat(fd.fd, &st) != 0) {
        SetFailure(failure, ReadFailure::Error);
        return false;
    }
    const bool guarded = InsideKnownFolders(file);
    if (S_ISDIR(st.st_mode) || (guarded && !S_ISREG(st.st_mode))) {
        if (!S_ISDIR(st.st_mode)) Log::Error(file.string() + ": refused: not a regular file");
        SetFailure(failure, S_ISDIR(st.st_mode) ? ReadFailure::Error : ReadFailure::Refused);
        return false;
    }
    // Only a regular file has a size to judge in advance; one of exactly maxBytes passes. Anything
    // else is bounded by the running total below.
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        Log::Error(file.string() + ": refused: " + std::to_string(st.st_size) + " bytes, more than the " +
                   std::to_string(maxBytes) + " it may hold");
        SetFailure(failure, ReadFailure::Refused);
        return false;
    }
    // Reads block again (a regular file never waits; a pipe outside the folders may).
    ::fcntl(fd.fd, F_SETFL, ::fcntl(fd.fd, F_GETFL) & ~O_NONBLOCK);
    // Called once the checks have passed and before any data is read, so the callback can reserve
    // space or change the mode first.
    if (opened) opened(fd.fd, st);
    std::uint8_t buf[64 * 1024];
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetFailure(failure, ReadFailure::Error);
            return false;
        }
        if (n == 0) return true;
        total += static_cast<std::uint64_t>(n);
        // Checked before the sink gets the piece: with a bound of 100, a file that was 90 bytes at
        // fstat and now yields 150 is refused and that piece is not handed on.
        if (total > maxBytes) {  // grew while read
            Log::Error(file.string() + ": refused: grew past the " + std::to_string(maxBytes) + " bytes it may hold");
            SetFailure(failure, ReadFailure::Refused);
            return false;
        }
        if (!sink(ByteView(buf, static_cast<std::size_t>(n)))) return false;
    }
}

template <typename Container>
std::optional<Container> ReadWhole(const fs::path& file, std::size_t maxBytes, ReadFailure* failure,
                                   const std::function<void(int fd, const struct stat& st)>& opened = nullptr) {
    Container data;
    bool ok = ReadChunks(
        file, maxBytes, failure,
        [&](int fd, const struct stat& st) {
            if (S_ISREG(st.st_mode)) data.reserve(static_cast<std::size_t>(st.st_size));
            if (opened) opened(fd, st);
        },
        [&](ByteView piece) {
            data.insert(data.end(), piece.begin(), piece.end());
            return true;
        });
    // Pieces read before a failure are dropped; an empty file gives an empty container, not
    // nullopt.
    if (!ok) return std::nullopt;
    return data;
}

}  // namespace

std::optional<Bytes> ReadFileBytes(const fs::path& file, std::size_t maxBytes, ReadFailure* failure) {
    return ReadWhole<Bytes>(file, maxBytes, failure);
}

std::optional<std::string> ReadFileText(const fs::path& file, std::size_t maxBytes, ReadFailure* failure) {
    return ReadWhole<std::string>(file, maxBytes, failure);
}

std::optional<std::string> ReadOwnerOnlyFileText(const fs::path& file, std::size_t maxBytes, ReadFailure* failure,
                                                 bool* tightened) {
    if (tightened) *tightened = false;
    return ReadWhole<std::string>(file, maxBytes, failure, [&](int fd, const struct stat& st) {
        // Nothing to do when group and others have no bits. Otherwise the mode is cut down before
        // the first read: 0644 masked with 0700 becomes 0600.
        if (!S_ISREG(st.st_mode) || !(st.st_mode & (S_IRWXG | S_IRWXO))) return;
        // The descriptor read, not the name: a file swapped in meanwhile is left alone.
        if (::fchmod(fd, st.st_mode & S_IRWXU) == 0) {
            if (tightened) *tightened = true;
        } else {
            // Not fatal: the text is still read, and `tightened` stays false.
            Log::Error(file.string() + ": others may reach it and it cannot be made owner-only: " + std::strerror(errno));
        }
    });
}

bool ReadFileInChunks(const fs::path& file, const std::function<bool(ByteView)>& sink, std::uint64_t maxBytes,
                      ReadFailure* failure) {
    return ReadChunks(file, maxBytes, failure, nullptr, sink);
}

namespace {

// The mode counts only when the file is created, and the umask narrows it. A write that fails
// midway leaves the bytes written so far in the file, unlike WriteFileAtomically.
bool WriteOpened(const fs::path& file, int flags, std::string_view data, std::string& why) {
    Fd fd(OpenChecked(file, O_WRONLY | O_CREAT | flags, 0644, why));
    if (fd.fd < 0) return false;
    if (!WriteAll(fd.fd, data)) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool WriteFile(const fs::path& file, std::string_view data, std::string& why) {
    return WriteOpened(file, O_TRUNC, data, why);
}

bool AppendToFile(const fs::path& file, std::string_view data, std::string& why) {
    return WriteOpened(file, O_APPEND, data, why);
}

bool InsideKnownFolders(const fs::path& file) { return KnownFolderOf(file).has_value(); }

bool WriteFileAtomically(const fs::path& file, std::string_view text, std::string& why) {
    // Everything happens inside the (checked) folder, relative to its descriptor, and the
    // temporary file is never a link.
    const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // O_RDONLY rather than O_PATH, because the fsync at the end does not work on an O_PATH
    // descriptor.
    Fd dir(OpenChecked(parent, O_RDONLY | O_DIRECTORY, 0, why));
    if (dir.fd < 0) return false;
    const std::string name = file.filename().string();
    const std::string tmp = name + ".tmp";
    // O_TRUNC reuses a temporary file left by an interrupted run; O_NOFOLLOW makes the open fail
    // if that name is a link.
    Fd fd(::openat(dir.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (fd.fd < 0) {
        why = ErrnoText(errno);
        return false;
    }
    // Flushed before the rename, or a power cut could leave the final name on a file whose data
    // never reached the disk.
    bool ok = WriteAll(fd.fd, text) && ::fsync(fd.fd) == 0;
    if (!ok) why = std::strerror(errno);
    // close may report a late write error. release keeps the destructor from closing the
    // descriptor a second time, and testing `ok` keeps the first reason.
    if (::close(fd.release()) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::renameat(dir.fd, tmp.c_str(), dir.fd, name.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        return false;
    }
    ::fsync(dir.fd);
    return true;
}

bool CreatePrivateFile(const fs::path& file, std::string_view text, std::string& why, bool* existed) {
    if (existed) *existed = false;
    const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
    Fd dir(OpenChecked(parent, O_RDONLY | O_DIRECTORY, 0, why));
    if (dir.fd < 0) return false;
    const std::string name = file.filename().string();
    // The process id keeps two processes from writing to the same temporary file.
    const std::string tmp = name + "." + std::to_string(::getpid()) + ".tmp";
    Fd fd(::openat(dir.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.fd < 0) {
        why = ErrnoText(errno);
        return false;
    }
    // The mode given to openat applies only to a new file, so a leftover one is narrowed here
    // before any text goes in.
    bool ok = ::fchmod(fd.fd, 0600) == 0 && WriteAll(fd.fd, text) && ::fsync(fd.fd) == 0;
    if (!ok) why = std::strerror(errno);
    if (::close(fd.release()) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    // linkat fails with EEXIST where a rename would replace the file, so an existing file is never
    // overwritten and the first of two processes wins.
    if (ok && ::linkat(dir.fd, tmp.c_str(), dir.fd, name.c_str(), 0) != 0) {
        ok = false;
        if (errno == EEXIST && existed) *existed = true;
        why = std::strerror(errno);
    }
    ::unlinkat(dir.fd, tmp.c_str(), 0);
    if (ok) ::fsync(dir.fd);
    return ok;
}

namespace {

// `relative` names something below the folder: not absolute, no "..".
bool PlainRelative(const fs::path& relative, std::string& why) {
    if (relative.empty() || relative.is_absolute()) {
        why = relative.string() + ": not a path below the folder";
        return false;
    }
    // Any ".." is refused, even in a/../b, which would stay inside.
    for (const auto& part : relative)
        if (part == "..") {
            why = relative.string() + ": climbs out of the folder";
            return false;
        }
    return true;
}

// The folder `relative` below `root`, made where missing, one level at a time, each opened
// beneath the one before (so no level may be a link that leads out).
int OpenFolderBeneath(const fs::path& root, const fs::path& relative, std::string& why) {
    std::error_code ec;
    fs::create_directories(root, ec);
    Fd dir(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        why = root.string() + ": " + std::strerror(errno);
        return -1;
    }
    // For a/b this makes and opens a, then makes and opens b from a's descriptor. An empty path,
    // such as the parent of a bare file name, takes no step and yields the root.
    for (const auto& part : relative) {
        if (part.empty() || part == ".") continue;
        if (::mkdirat(dir.fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
            why = (root / relative).string() + ": " + std::strerror(errno);
            return -1;
        }
        Fd next(OpenAt(dir.fd, part, O_PATH | O_DIRECTORY, 0));
        if (next.fd < 0) {
            why = (root / relative).string() + ": " + ErrnoText(errno);
            return -1;
        }
        // `dir` moves one level down, and `next` closes the level above at the end of the pass.
        std::swap(dir.fd, next.fd);
    }
    return dir.release();
}

}  // namespace

bool MakeFolderBeneath(const fs::path& root, const fs::path& relative, std::string& why) {
    if (!PlainRelative(relative, why)) return false;
    Fd dir(OpenFolderBeneath(root, relative, why));
    return dir.fd >= 0;
}

bool WriteFileBeneath(const fs::path& root, const fs::path& relative, std::string_view data, std::string& why) {
    if (!PlainRelative(relative, why)) return false;
    if (!relative.has_filename()) {
        why = relative.string() + ": not a file path";
        return false;
    }
    Fd dir(OpenFolderBeneath(root, relative.parent_path(), why));
    if (dir.fd < 0) return false;
    // O_NOFOLLOW refuses a link as the last name even when it stays inside the root; an existing
    // file is emptied before the write.
    Fd fd(OpenAt(dir.fd, relative.filename(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644));
    if (fd.fd < 0) {
        why = (root / relative).string() + ": " + ErrnoText(errno);
        return false;
    }
    if (!WriteAll(fd.fd, data)) {
        why = (root / relative).string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace engine
