#include "core/CustomEncrypt.h"

#include <algorithm>

#include "core/AssetBundleTable.h"
#include "core/EncryptTool.h"
#include "engine/Log.h"

namespace KStore {

std::string& PackerSettings::CipherKey() {
    static std::string key = kDefaultCipherKey;
    return key;
}

void CustomEncrypt::create_box() {
    if (box.empty()) box.assign(keyString.begin(), keyString.end());
    if (cache.empty()) cache.assign(partLength, 0);
}

std::vector<std::uint8_t>& CustomEncrypt::Encrypt(std::vector<std::uint8_t>& data, const std::string&) {
    create_box();
    const std::size_t n = data.size();
    if (n == 0) return data;
    const std::uint8_t k = box.empty() ? 0 : box[0];
    const std::size_t rem = n % partLength;
    // Blocks written back: every full block except, when n is a multiple of the block
    // length, the last one; plus the short tail block.
    const std::size_t fullBlocks = n / partLength;
    const std::size_t transformedFull = rem == 0 ? fullBlocks - 1 : fullBlocks;
    auto transform = [&](std::size_t start, std::size_t len) {
        for (std::size_t j = 0; j < len; ++j) cache[j] = data[start + len - 1 - j] ^ k;
        std::copy_n(cache.begin(), len, data.begin() + static_cast<std::ptrdiff_t>(start));
    };
    for (std::size_t b = 0; b < transformedFull; ++b) transform(b * partLength, partLength);
    if (rem != 0) transform(fullBlocks * partLength, rem);
    return data;
}

std::shared_ptr<IEncrypt>& EncryptTool::encryptAlg() {
    static std::shared_ptr<IEncrypt> alg = std::make_shared<CustomEncrypt>();
    return alg;
}

std::shared_ptr<IEncrypt>& EncryptTool::abEncrypt() {
    static std::shared_ptr<IEncrypt> alg = std::make_shared<KStore::ABEncrypt>();
    return alg;
}

std::string& EncryptTool::log() {
    static std::string text;
    return text;
}

std::vector<std::uint8_t>& EncryptTool::Encrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) {
    return encryptAlg()->Encrypt(bytes, filePath);
}

std::vector<std::uint8_t>& EncryptTool::Decrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) {
    return encryptAlg()->Decrypt(bytes, filePath);
}

std::vector<std::uint8_t>& EncryptTool::ABEncrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) {
    return abEncrypt()->Encrypt(bytes, filePath);
}

void EncryptTool::Log(const std::string* text) {
    if (!text) return;
    log() += *text;
    log() += "\n";
    engine::Log::Error(*text);
}

std::string EncryptTool::GetStrByByteList(const std::vector<std::uint8_t>& bytes, bool showAll, bool isByts) {
    std::string out = "长度：" + std::to_string(bytes.size()) + "\n";
    auto one = [&](std::uint8_t b) {
        if (isByts) {
            std::string bits;
            unsigned v = b;
            do {
                bits.insert(bits.begin(), static_cast<char>('0' + (v & 1)));
                v >>= 1;
            } while (v);
            out += bits;
        } else {
            out += std::to_string(b);
        }
        out += "|";
    };
    if (bytes.size() >= 50 && !showAll) {
        for (std::size_t i = 0; i < 25; ++i) one(bytes[i]);
        for (std::size_t i = bytes.size() - 25; i < bytes.size(); ++i) one(bytes[i]);
    } else {
        for (auto b : bytes) one(b);
    }
    return out;
}

}  // namespace KStore
