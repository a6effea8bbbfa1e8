#pragma once
// Column descriptors, table names and the static helpers of the table registry: the file
// path of a table, the byte loader hook and the packing of row keys.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TableDefine : uint8_t { Null = 0, Key = 1, BeTranslate = 2 };

enum class TableBaseType : uint8_t {
    NULL_ = 0,
    BYTE = 1,
    SHORT = 2,
    INT = 3,
    FLOAT = 4,
    BOOL = 5,
    STRING = 6,
    ULONG = 7,
};

// One column of a table file.
class TableField {
public:
    static constexpr const char* BYTE = "byte";
    static constexpr const char* SHORT = "short";
    static constexpr const char* INT = "int";
    static constexpr const char* FLOAT = "float";
    static constexpr const char* BOOL = "bool";
    static constexpr const char* STRING = "string";
    static constexpr const char* ULONG = "ulong";
    static constexpr const char* BeTranslate = "translate";
    static constexpr const char* KEY = "key";
    static constexpr const char* DEL = "del";

    std::string strDefine;
    TableDefine define = TableDefine::Null;
    std::string strFieldType;
    TableBaseType fieldType = TableBaseType::NULL_;
    bool isBase = true;
    bool isList = false;

    // "key" and "translate" give Key and BeTranslate, any other word Null.
    void SetDefine(const std::string& word);
    // The type words "byte" ... "ulong"; any other word throws std::invalid_argument("SetFieldType").
    void SetFieldType(const std::string& word);
};

using TableFieldList = std::vector<TableField>;

// The name of every table the game reads; the file is the name + ".bytes" in "Data/Table".
namespace TableName {
inline constexpr const char* assets = "assets";
inline constexpr const char* game_config = "game_config";
inline constexpr const char* Gift = "Gift";
inline constexpr const char* goldChangeType = "goldChangeType";
inline constexpr const char* item = "item";
inline constexpr const char* model = "model";
inline constexpr const char* pvp_level = "pvp_level";
inline constexpr const char* pvp_matching = "pvp_matching";
inline constexpr const char* Prop = "Prop";
inline constexpr const char* pvpExpression = "pvpExpression";
inline constexpr const char* pvp_Rank = "pvp_Rank";
inline constexpr const char* pvp_segmentReward = "pvp_segmentReward";
inline constexpr const char* QualitySettings = "QualitySettings";
inline constexpr const char* region = "region";
inline constexpr const char* sensitive_word_one = "sensitive_word_one";
inline constexpr const char* sensitive_word_two = "sensitive_word_two";
inline constexpr const char* ServerCode = "ServerCode";
inline constexpr const char* setting = "setting";
inline constexpr const char* settingString = "settingString";
inline constexpr const char* Share = "Share";
inline constexpr const char* Shop = "Shop";
inline constexpr const char* Skin = "Skin";
inline constexpr const char* text = "text";
inline constexpr const char* Topic = "Topic";
inline constexpr const char* VibrateConfig = "VibrateConfig";
inline constexpr const char* VibrateMode = "VibrateMode";
inline constexpr const char* wwise = "wwise";
inline constexpr const char* wwise_rtpc = "wwise_rtpc";
inline constexpr const char* wwise_switch = "wwise_switch";
inline constexpr const char* wwise_state = "wwise_state";
inline constexpr const char* wwise_auxbus = "wwise_auxbus";

// Every table above, in this order.
const std::vector<std::string>& All();
}  // namespace TableName

class CSVHelper {
public:
    using Bytes = std::vector<uint8_t>;
    using LoadBytesFn = std::function<std::optional<Bytes>(const std::string& path)>;
    using TextFn = std::function<std::string(const std::string& text, const std::string& tableName)>;

    static constexpr const char* PATH_NAME = "Data/Table";

    // The byte loader every table file is read through. Until the start-up installs the
    // asset manager's loader it reads the file from the package folder.
    static LoadBytesFn loadBytes;
    // Filter for the indexed text reads of translated columns; nothing installs it.
    static TextFn textFilter;
    // The language lookup behind the translated columns (`msg`, `name`); the UI framework
    // installs its own. By default a text is shown in simplified Chinese: trimmed, with each
    // backslash-n pair turned into a line break, a blank text giving the empty text.
    static TextFn languageValue;

    // "Data/Table/" + fileName.
    static std::string Combine(const std::string& fileName);
    // The file of a table: "Data/Table/" + tableName + ".bytes".
    static std::string TableFile(std::string_view tableName);
    // The loader's bytes for the path; without a loader logs an error and gives nothing.
    static std::optional<Bytes> GetBytes(const std::string& path);
    // Row keys of one to five ids (five ids warn and give 0). Three or four ids whose 16-bit
    // parts lie outside -32768..32767 throw std::overflow_error.
    static uint64_t GetKey(std::initializer_list<int32_t> ids);
    static uint64_t GetKey(int32_t key1) { return static_cast<uint64_t>(static_cast<int64_t>(key1)); }

    // The largest table file the package reader accepts.
    static constexpr size_t kMaxTableFileBytes = 16u << 20;

    // The package-folder reader that loadBytes holds by default: a relative path inside the
    // package, read without following a link out of it, at most kMaxTableFileBytes long.
    // Anything else is logged and gives nothing.
    static std::optional<Bytes> ReadPackageFile(const std::string& path);
    // The default language lookup (see languageValue).
    static std::string DefaultLanguageValue(const std::string& text, const std::string& tableName);
    static std::string GetLanguageValue(const std::string& text, const std::string& tableName);
    // Every two-character sequence backslash-n turned into a line feed.
    static std::string ReplaceLineBreaks(std::string text);

    // Puts the three hooks back to their defaults (the runtime reset does this too).
    static void ResetHooks();
};
