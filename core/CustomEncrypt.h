#pragma once
// The local byte cipher of the packing tools: a self-inverse transform of 256-byte blocks
// (each block reversed and XORed with the key's first byte). It hides bytes from casual view
// only and protects nothing.
#include <string>

#include "core/IEncrypt.h"

namespace KStore {

// Settings of the packing tools. The cipher key is a setting, not a secret: a packer and any
// reader only have to agree on it.
struct PackerSettings {
    static constexpr const char* kDefaultCipherKey = "pzq7081vnmktcxhb";
    static std::string& CipherKey();
};

class CustomEncrypt : public IEncrypt {
public:
    static constexpr int partLength = 256;
    static constexpr int B_SIZE = 1;

    explicit CustomEncrypt(std::string key = PackerSettings::CipherKey()) : keyString(std::move(key)) {}

    void create_box();
    std::vector<std::uint8_t>& Encrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) override;
    std::vector<std::uint8_t>& Decrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) override {
        return Encrypt(bytes, filePath);
    }

private:
    std::string keyString;
    std::vector<std::uint8_t> box;
    std::vector<std::uint8_t> cache;
};

}  // namespace KStore
