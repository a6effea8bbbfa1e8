#pragma once
// The encoding of the local save record: UTF-8 JSON text, gzip, then standard Base64.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/codec/Bytes.h"

class RecordDataTools {
public:
    // A record never comes near this; a larger inflated stream is refused as damaged.
    static constexpr size_t kMaxRecordBytes = 8u << 20;

    static std::string CompressData(const std::string& data);
    // False (and an empty text) for text that is not Base64 or not a complete gzip stream.
    static bool DecompressData(const std::string& data, std::string& decompressStr);
    static std::string ToBase64(engine::ByteView bytes);
    static std::optional<engine::Bytes> FromBase64(const std::string& src);
    static std::string StringToBase64String(const std::string& src);
    static std::string StringFromBase64String(const std::string& src);
    // The whole file as text (a record file is small; larger files are refused); none when
    // it cannot be read.
    static std::optional<std::string> ReadFromSaveFile(const std::filesystem::path& saveFilePath);
};
