#include "tables/CSVHelper.h"

#include <stdexcept>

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

std::optional<CSVHelper::Bytes> CSVHelper::ReadPackageFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    if (!engine::IsContainedPath(path)) {
        engine::Log::Error("table file refused, not a path inside the package: " + path);
        return std::nullopt;
    }
    // Read through the engine's checked reads (no link out of the package is followed),
    // and never more than a table file can sensibly hold.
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
