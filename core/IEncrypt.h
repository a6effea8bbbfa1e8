#pragma once
// A byte transform applied in place to packed files (the local cipher, the bundle transform).
#include <cstdint>
#include <string>
#include <vector>

namespace KStore {

class IEncrypt {
public:
    virtual ~IEncrypt() = default;
    virtual std::vector<std::uint8_t>& Encrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) = 0;
    virtual std::vector<std::uint8_t>& Decrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) = 0;
};

}  // namespace KStore
