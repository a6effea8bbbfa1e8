/*
 * Reads, writes and appends text files and copies folder trees, with the raw file access left to
 * the engine's helpers. CopyDirFile first has Recursive collect the complete file list, then
 * filters, optionally encrypts and writes the files one at a time. Helpers report a failure
 * through an error string or an exception, and the public calls that return a result turn it into
 * a log line and a false or none.
 */
#include "core/FileUtil.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/EncryptTool.h"
#include "engine/FileIO.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace KStore {
namespace {

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool EndsWith(std::string_view s, std::string_view end) {
    // The size test must come first: with a suffix longer than s the subtraction would wrap around
    // and substr would throw. An empty suffix matches every string.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Throws when a folder cannot be created, so callers run it inside their try block. A bare file
// name has no parent and needs nothing.
void CreateParent(const fs::path& p) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
}

// Reads and writes go through the engine's file helpers, which never follow a link out
// of the package or data folder.
std::optional<std::vector<char>> ReadBytes(const fs::path& p, std::string& error) {
    auto bytes = engine::ReadFileBytes(p);
    if (!bytes) {
        error = "cannot read " + p.string();
        return std::nullopt;
    }
    return std::vector<char>(bytes->begin(), bytes->end());
}

bool WriteBytes(const fs::path& p, const char* data, std::size_t size, std::string& error) {
    std::string why;
    if (!engine::WriteFile(p, std::string_view(data, size), why)) {
        error = "cannot write " + p.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> FileUtil::ReadAllText(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing file or a folder ends here as none
    // without a log line; only a failed read is logged.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::string error;
    auto bytes = ReadBytes(path, error);
    if (!bytes) {
        engine::Log::Error("ReadAllText Exception " + error);
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // Undoes the three-byte mark that WriteAllText puts in front, so text written there reads back
    // unchanged.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

bool FileUtil::WriteAllText(const std::string& path, std::string_view text) {
    try {
        fs::path target(path);
        CreateParent(target);
        std::string content = "\xEF\xBB\xBF";
        content += text;
        std::string error;
        if (!engine::WriteFileAtomically(target, content, error)) {
            engine::Log::Error("WriteAllText Exception " + error);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("WriteAllText Exception ") + e.what());
        return false;
    }
}

bool FileUtil::WriteTxtLine(const std::string& filePath, std::string_view data) {
    try {
        CreateParent(filePath);
        std::string line(data);
        line += '\n';
        std::string why;
        if (!engine::AppendToFile(filePath, line, why)) {
            engine::Log::Error("WriteTxtLine Exception cannot write " + filePath + ": " + why);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("WriteTxtLine Exception ") + e.what());
        return false;
    }
}

bool FileUtil::CopyDirFile(const std::string& sourceDir, const std::string& desDir, const std::string&, bool isEncry,
                           const std::vector<std::string>& exceptsFloder, const std::vector<std::string>& exceptsSuffix) {
    try {
        std::vector<std::string> files;
        Recursive(sourceDir, files, exceptsFloder);
        // Recursive returns paths with forward slashes, so the source needs the same form for the
        // prefix test below to match.
        std::string source = Slashes(sourceDir);
        for (const auto& file : files) {
            if (EndsWith(file, ".meta")) continue;
            if (std::any_of(exceptsSuffix.begin(), exceptsSuffix.end(),
                            [&](const std::string& s) { return EndsWith(file, s); }))
                continue;
            std::string relative = file;
            // What remains keeps its leading slash, which joins it to desDir: with source "res/ui"
            // and desDir "out", "res/ui/icon/a.png" becomes "/icon/a.png" and then
            // "out/icon/a.png".
            if (relative.rfind(source, 0) == 0) relative.erase(0, source.size());
            fs::path target = desDir + relative;
            CreateParent(target);
            std::string error;
            auto bytes = ReadBytes(file, error);
            if (bytes && isEncry) {
                std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
                EncryptTool::Encrypt(data, "");
                bytes->assign(data.begin(), data.end());
            }
            // The first failure ends the copy; files written before it stay in the target folder.
            if (!bytes || !WriteBytes(target, bytes->data(), bytes->size(), error)) {
                engine::Log::Error("CopyDirFile " + error);
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("CopyDirFile ") + e.what());
        return false;
    }
}

// Appends to files without clearing it. A folder that cannot be opened throws, which CopyDirFile
// catches but a direct caller must handle.
void FileUtil::Recursive(const std::string& path, std::vector<std::string>& files,
                         const std::vector<std::string>& exceptFloder) {
    std::vector<fs::path> dirs;
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_directory()) dirs.push_back(entry.path());
        else if (entry.path().extension() != ".meta") found.push_back(Slashes(entry.path().string()));
    }
    // Directory iteration has no defined order; sorting makes the list repeatable, with a folder's
    // own files ahead of those in its subfolders.
    std::sort(found.begin(), found.end());
    std::sort(dirs.begin(), dirs.end());
    files.insert(files.end(), found.begin(), found.end());
    std::string prefix = Slashes(path) + "/";
    for (const auto& dir : dirs) {
        std::string name = Slashes(dir.string());
        if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
        if (std::find(exceptFloder.begin(), exceptFloder.end(), name) != exceptFloder.end()) continue;
        if (EndsWith(dir.string(), ".svn")) continue;
        // Exclusions are not passed down, so they match only direct children of the starting
        // folder: "icon" skips "res/icon" but not "res/ui/icon" when the walk starts at "res".
        Recursive(dir.string(), files, {});
    }
}

}  // namespace KStore
