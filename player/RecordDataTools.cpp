/*
 * Converts the save record between plain text and the packed text that is stored, and reads a save
 * file from disk. CompressData runs gzip and then Base64, and DecompressData undoes them in the
 * opposite order before BytesToText settles the character encoding. The methods keep no state;
 * failures are logged and come back as an empty text, false or no value.
 */
#include "player/RecordDataTools.h"

#include "core/Utf16.h"
#include "engine/FileIO.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/codec/Base64.h"
#include "engine/codec/Gzip.h"

namespace {

// Inflated bytes as text: UTF-8 (a byte-order mark is dropped) unless a UTF-16 mark says
// otherwise.
std::string BytesToText(const engine::Bytes& b) {
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return std::string(b.begin() + 3, b.end());
    // The two leading bytes give the byte order: FF FE is little-endian, FE FF big-endian.
    if (b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        bool little = b[0] == 0xFF;
        std::u16string units;
        // Starts behind the mark and takes whole pairs, so an odd last byte is dropped. FF FE 41
        // 00 gives the single unit 0x0041, "A".
        for (size_t i = 2; i + 1 < b.size(); i += 2)
            units.push_back(static_cast<char16_t>(little ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1])));
        return KStore::Utf16::ToUtf8(units);
    }
    return std::string(b.begin(), b.end());
}

}  // namespace

std::string RecordDataTools::ToBase64(engine::ByteView bytes) { return engine::Base64::Encode(bytes); }

std::optional<engine::Bytes> RecordDataTools::FromBase64(const std::string& src) {
    auto bytes = engine::Base64::Decode(src);
    if (!bytes) engine::Log::Error("存档从base64转string错误 not a Base64 text");
    return bytes;
}

std::string RecordDataTools::StringToBase64String(const std::string& src) { return ToBase64(engine::AsBytes(src)); }

// Text that is not Base64 and text that encodes nothing both give an empty result; use FromBase64
// to tell them apart.
std::string RecordDataTools::StringFromBase64String(const std::string& src) {
    auto bytes = FromBase64(src);
    return bytes ? BytesToText(*bytes) : std::string();
}

std::string RecordDataTools::CompressData(const std::string& data) {
    engine::Bytes packed = engine::Gzip::Compress(engine::AsBytes(data));
    // An empty result for non-empty input is how a gzip failure shows here.
    if (packed.empty() && !data.empty()) {
        engine::Log::Error("存档从string转base64错误 gzip failed");
        return {};
    }
    return ToBase64(packed);
}

bool RecordDataTools::DecompressData(const std::string& data, std::string& decompressStr) {
    decompressStr.clear();
    auto packed = FromBase64(data);
    if (!packed) return false;
    // A short packed text can inflate to a huge one, so the output is capped at kMaxRecordBytes, 8
    // << 20 = 8388608 bytes.
    auto plain = engine::Gzip::Decompress(*packed, kMaxRecordBytes);
    if (!plain) {
        engine::Log::Error("存档解压失败: not a complete gzip stream");
        return false;
    }
    decompressStr = BytesToText(*plain);
    return true;
}

std::optional<std::string> RecordDataTools::ReadFromSaveFile(const std::filesystem::path& saveFilePath) {
    std::error_code ec;
    auto size = std::filesystem::file_size(saveFilePath, ec);
    // The size is checked before reading, so an oversized file is not pulled into memory.
    if (ec || size > kMaxRecordBytes) {
        engine::Log::Error("read from sf: " + saveFilePath.string() + (ec ? " cannot be read" : " is too large"));
        return std::nullopt;
    }
    auto bytes = engine::ReadFileBytes(saveFilePath);
    if (!bytes) return std::nullopt;
    std::string text = BytesToText(*bytes);
    // The logged length counts UTF-16 units, not bytes: "玩家" is 2 units but 6 bytes of UTF-8.
    engine::Log::Warning(engine::Format("read from sf  {0}", KStore::Utf16::FromUtf8(text).size()));
    return text;
}
