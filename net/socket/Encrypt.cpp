#include "net/socket/Encrypt.h"

#include <stdexcept>
#include <utility>

Encrypt::Keys& Encrypt::Settings() {
    static Keys keys;
    return keys;
}

Encrypt::Box Encrypt::create_box(const std::string& key) {
    if (key.empty()) throw std::invalid_argument("create_box: empty key");
    Box s(B_SIZE);
    for (int i = 0; i < B_SIZE; ++i) s[i] = static_cast<uint8_t>(i);
    int j = 0;
    for (int i = 0; i < B_SIZE; ++i) {
        uint8_t k = static_cast<uint8_t>(key[static_cast<size_t>(i) % key.size()]);
        j = (j + s[i] + k) % B_SIZE;
        std::swap(s[i], s[j]);
    }
    return s;
}

void Encrypt::encrypt(const Box& box, std::span<uint8_t> msg, int index, int sz) {
    if (sz <= 0) return;
    if (box.size() != B_SIZE || index < 0 || static_cast<size_t>(index) + static_cast<size_t>(sz) > msg.size())
        throw std::invalid_argument("encrypt: range outside the message");
    for (int i = 0; i < sz; ++i) msg[index + i] ^= box[i % B_SIZE];
}

std::map<std::string, Encrypt::Box>& Encrypt::DataBoxDict() {
    static std::map<std::string, Box> dict;
    return dict;
}

void Encrypt::InitDataBox() {
    const Keys& k = Settings();
    for (const std::string* key : {&k.ai_key, &k.role_key, &k.hit_key, &k.mapDate_key})
        DataBoxDict()[*key] = create_box(*key);
}
