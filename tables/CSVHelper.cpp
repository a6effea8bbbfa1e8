#include "tables/CSVHelper.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/assets/Resources.h"

void TableField::SetDefine(const std::string& word) {
    strDefine = word;
    if (word == KEY) {
        define = TableDefine::Key;
    } else if (word == BeTranslate) {
        define = TableDefine::BeTranslate;
    } else {
        define = TableDefine::Null;
    }
}

void TableField::SetFieldType(const std::string& word) {
    static const std::pair<const char*, TableBaseType> kWords[] = {
        {BYTE, TableBaseType::BYTE},     {SHORT, TableBaseType::SHORT}, {INT, TableBaseType::INT},
        {FLOAT, TableBaseType::FLOAT},   {BOOL, TableBaseType::BOOL},   {STRING, TableBaseType::STRING},
        {ULONG, TableBaseType::ULONG},
    };
    for (const auto& [w, type] : kWords) {
        if (word == w) {
            strFieldType = word;
            fieldType = type;
            return;
        }
    }
    throw std::invalid_argument("SetFieldType");
}

const std::vector<std::string>& TableName::All() {
    static const std::vector<std::string> names = {
        assets, game_config, Gift, goldChangeType, item, model, pvp_level, pvp_matching,
        Prop, pvpExpression, pvp_Rank, pvp_segmentReward, QualitySettings, region,
        sensitive_word_one, sensitive_word_two, ServerCode, setting, settingString, Share,
        Shop, Skin, text, Topic, VibrateConfig, VibrateMode, wwise, wwise_rtpc, wwise_switch,
        wwise_state, wwise_auxbus,
    };
    return names;
}

CSVHelper::LoadBytesFn CSVHelper::loadBytes = &CSVHelper::ReadPackageFile;
CSVHelper::TextFn CSVHelper::textFilter;
CSVHelper::TextFn CSVHelper::languageValue = &CSVHelper::DefaultLanguageValue;

namespace {
// The hooks are process-wide state: a runtime reset puts them back.
const bool kResetRegistered = (engine::Runtime::AddResetHook(&CSVHelper::ResetHooks), true);

uint64_t Part16(int32_t v) {
    if (v < -32768 || v > 32767) throw std::overflow_error("key part outside 16 bits: " + std::to_string(v));
    return static_cast<uint16_t>(static_cast<int16_t>(v));
}
}  // namespace

void CSVHelper::ResetHooks() {
    (void)kResetRegistered;
    loadBytes = &CSVHelper::ReadPackageFile;
    textFilter = nullptr;
    languageValue = &CSVHelper::DefaultLanguageValue;
}

std::string CSVHelper::Combine(const std::string& fileName) { return std::string(PATH_NAME) + "/" + fileName; }

std::string CSVHelper::TableFile(std::string_view tableName) {
    constexpr std::string_view kFolder = PATH_NAME, kSuffix = ".bytes";
    std::string path;
    path.reserve(kFolder.size() + 1 + tableName.size() + kSuffix.size());
    path.append(kFolder).append("/").append(tableName).append(kSuffix);
    return path;
}

std::optional<CSVHelper::Bytes> CSVHelper::GetBytes(const std::string& path) {
    if (!loadBytes) {
        engine::Log::Error("没有实现加载委托！请先设置loadBytes！");
        return std::nullopt;
    }
    return loadBytes(path);
}

uint64_t CSVHelper::GetKey(std::initializer_list<int32_t> ids) {
    const int32_t* k = ids.begin();
    switch (ids.size()) {
        case 1:
            return GetKey(k[0]);
        case 2:
            return static_cast<uint32_t>(k[0]) | (static_cast<uint64_t>(static_cast<uint32_t>(k[1])) << 32);
        case 3:
            return static_cast<uint32_t>(k[0]) | (Part16(k[1]) << 32) | (Part16(k[2]) << 48);
        case 4:
            return Part16(k[0]) | (Part16(k[1]) << 16) | (Part16(k[2]) << 32) | (Part16(k[3]) << 48);
        default:
            engine::Log::Warning("不支持5个key");
            return 0;
    }
}

namespace {

// A relative path with no part that climbs: what IsContainedPath accepts, without building
// a path object for every table read. One pass over the bytes.
bool IsRelativeInside(std::string_view path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.front() == '\\' || (path.size() >= 2 && path[1] == ':')) return false;
    size_t partStart = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        const char c = i < path.size() ? path[i] : '/';
        if (c == '\0') return false;
        if (c != '/' && c != '\\') continue;
        if (i - partStart == 2 && path[partStart] == '.' && path[partStart + 1] == '.') return false;
        partStart = i + 1;
    }
    return true;
}

// The package folder held open, so that a table file whose path has a link in it is
// opened beneath it by the kernel (no link or climb out of it resolves). Opened again when the
// package folder changes, or when the folder at its path is another than the one held (it
// was replaced); closed by the runtime reset. The server reads the tables on threads of
// its own beside a client in the same process: the folder is shared under a lock.
struct PackageFolder {
    std::mutex mutex;
    std::string path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;

    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        path.clear();
    }
    // The folder at `dir`, held open; false when there is none.
    bool Hold(const std::string& dir) {
        struct stat st{};
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (fd >= 0 && path == dir && st.st_dev == device && st.st_ino == inode) return true;
        Close();
        fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat held{};
        if (::fstat(fd, &held) != 0) {
            Close();
            return false;
        }
        path = dir;
        device = held.st_dev;
        inode = held.st_ino;
        return true;
    }
};

PackageFolder& packageFolder() {
    static PackageFolder folder;
    return folder;
}

const bool kFolderResetRegistered = (engine::Runtime::AddResetHook([] {
                                         std::lock_guard lock(packageFolder().mutex);
                                         packageFolder().Close();
                                     }),
                                     true);

// Opens `relative` beneath the folder: -1 with errno set on failure (ENOSYS or EPERM where
// the kernel has no beneath-resolution).
int OpenBeneath(int dirFd, const std::string& relative) {
    open_how how{};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, dirFd, relative.c_str(), &how, sizeof how));
}

// Opens `relative` below the package folder by its path when no part of it is a link:
// then the file lies in the folder at that path as it is now (the relative path has no part
// that climbs), with no folder held or checked. -1 with errno set otherwise (ELOOP where a
// part is a link).
int OpenWithoutLinks(const std::string& relative) {
    thread_local std::string full;  // its room is kept from one read to the next
    full.clear();
    engine::Paths::AppendPackageDir(full);
    full.append("/").append(relative);
    open_how how{};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, full.c_str(), &how, sizeof how));
}

enum class FastRead { Done, Missing, Refused, Unsupported };

// Reads a table file beneath the package folder: a regular file of at most `most` bytes,
// into a buffer of its size, in one read where the file allows. A path with no link in it
// is opened as it stands; one with a link is resolved beneath the held package folder, so
// a link may lead elsewhere inside the package but never out of it.
FastRead ReadBeneath(const std::string& relative, size_t most, CSVHelper::Bytes& out) {
    int fd = OpenWithoutLinks(relative);
    int error = fd < 0 ? errno : 0;
    if (fd < 0 && error == ELOOP) {
        PackageFolder& folder = packageFolder();
        std::lock_guard lock(folder.mutex);
        if (!folder.Hold(engine::Paths::PackageDir().native())) return FastRead::Missing;
        fd = OpenBeneath(folder.fd, relative);
        error = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        if (error == ENOSYS || error == EPERM) return FastRead::Unsupported;
        if (error == EXDEV || error == ELOOP) {
            engine::Log::Error((engine::Paths::PackageDir() / relative).string() +
                               ": refused: " + (error == EXDEV ? "leads out of its folder through a link"
                                                               : "is a link where none may be followed"));
            return FastRead::Refused;
        }
        return FastRead::Missing;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) return FastRead::Missing;
    if (!S_ISREG(st.st_mode)) {
        if (!S_ISDIR(st.st_mode))
            engine::Log::Error((engine::Paths::PackageDir() / relative).string() + ": refused: not a regular file");
        return FastRead::Refused;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > most) {
        engine::Log::Error("table file refused, larger than " + std::to_string(most) + " bytes: " + relative);
        return FastRead::Refused;
    }
    // The size the file had when opened: bytes it gains meanwhile are not read, so no read
    // goes past the bound.
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return FastRead::Missing;
        }
        if (n == 0) break;  // shrank meanwhile
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return FastRead::Done;
}

}  // namespace

std::optional<CSVHelper::Bytes> CSVHelper::ReadPackageFile(const std::string& path) {
    (void)kFolderResetRegistered;
    if (path.empty()) return std::nullopt;
    if (!IsRelativeInside(path)) {
        engine::Log::Error("table file refused, not a path inside the package: " + path);
        return std::nullopt;
    }
    {
        Bytes bytes;
        switch (ReadBeneath(path, kMaxTableFileBytes, bytes)) {
            case FastRead::Done: return bytes;
            case FastRead::Missing:
            case FastRead::Refused: return std::nullopt;
            case FastRead::Unsupported: break;
        }
    }
    // Without the kernel's beneath-resolution: through the engine's checked reads (no link
    // out of the package is followed), and never more than a table file can hold.
    Bytes bytes;
    bool tooLarge = false;
    bool read = engine::ReadFileInChunks(engine::Paths::PackageDir() / path, [&](engine::ByteView piece) {
        if (piece.size() > kMaxTableFileBytes - bytes.size()) {
            tooLarge = true;
            return false;
        }
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return true;
    });
    if (tooLarge) {
        engine::Log::Error("table file refused, larger than " + std::to_string(kMaxTableFileBytes) + " bytes: " + path);
        return std::nullopt;
    }
    if (!read) return std::nullopt;
    return bytes;
}

std::string CSVHelper::ReplaceLineBreaks(std::string text) {
    if (text.find("\\n") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string CSVHelper::DefaultLanguageValue(const std::string& text, const std::string&) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return ReplaceLineBreaks(text.substr(first, last - first + 1));
}

std::string CSVHelper::GetLanguageValue(const std::string& text, const std::string& tableName) {
    return languageValue ? languageValue(text, tableName) : DefaultLanguageValue(text, tableName);
}
