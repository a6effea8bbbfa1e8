#pragma once
// Whole-file text reads and writes and log-line appends that turn every file-system failure
// into a logged false or none; a folder-tree copy that may pass files through the cipher.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KStore {

class FileUtil {
public:
    // The file's text (a leading UTF-8 byte-order mark is dropped); none for a missing file.
    static std::optional<std::string> ReadAllText(const std::string& path);
    // Writes UTF-8 with a byte-order mark through a temporary file, so a failed write never
    // leaves half a file behind.
    static bool WriteAllText(const std::string& path, std::string_view text);
    static bool WriteTxtLine(const std::string& filePath, std::string_view data);
    // False (and the logged reason) when the copy stopped on a failure.
    static bool CopyDirFile(const std::string& sourceDir, const std::string& desDir, const std::string& title,
                            bool isEncry, const std::vector<std::string>& exceptsFloder,
                            const std::vector<std::string>& exceptsSuffix);
    static void Recursive(const std::string& path, std::vector<std::string>& files,
                          const std::vector<std::string>& exceptFloder);
};

}  // namespace KStore
