/*
 * Declares a static front for byte transforms that sit behind IEncrypt. Buffers are taken and
 * returned by reference.
 */
#pragma once
// The configured byte transforms of the packing tools.
#include <memory>
#include <string>
#include <vector>

#include "core/IEncrypt.h"

namespace KStore {

class EncryptTool {
public:
    static std::vector<std::uint8_t>& Encrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath);
    static std::vector<std::uint8_t>& Decrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath);
    // The bundle transform (ABEncrypt).
    static std::vector<std::uint8_t>& ABEncrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath);
    static void Log(const std::string* text);
    static void Log(const std::string& text) { Log(&text); }
    static std::string GetStrByByteList(const std::vector<std::uint8_t>& bytes, bool showAll, bool isByts);

    // The reference is to the pointer itself, so a caller can assign another algorithm through it.
    static std::shared_ptr<IEncrypt>& encryptAlg();
    static std::shared_ptr<IEncrypt>& abEncrypt();
    static std::string& log();
};

}  // namespace KStore
