#pragma once
// Payload scrambler of the TCP transport: XOR with a 255-entry box derived from a key string
// (the key schedule of RC4 with modulus 255, no keystream). This is obfuscation, not
// encryption: anyone holding the client holds the key, and it gives no secrecy or integrity.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

class Encrypt {
public:
    static constexpr int B_SIZE = 255;
    using Box = std::vector<uint8_t>;

    // The key strings are settings: the defaults below, replaceable at start-up.
    struct Keys {
        std::string default_key = "KtNetBox10";
        std::string ai_key = "AiBox";
        std::string role_key = "RoleBox";
        std::string hit_key = "HitBox";
        std::string mapDate_key = "MapDateBox";
    };
    static Keys& Settings();

    // `key` must not be empty.
    static Box create_box(const std::string& key);
    // XORs sz bytes of msg from index with the box; applying it twice restores the bytes.
    static void encrypt(const Box& box, std::span<uint8_t> msg, int index, int sz);
    static void InitDataBox();
    static std::map<std::string, Box>& DataBoxDict();
};
