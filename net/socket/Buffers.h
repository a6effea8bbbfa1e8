#pragma once
// Frame writer and received-frame record shared by the TCP and UDP transports.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class BufferWriter {
public:
    void Clear() { m_stream.clear(); }
    void Write(int32_t value) {
        for (int i = 0; i < 4; ++i) m_stream.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
    void Write(std::span<const uint8_t> bytes) { m_stream.insert(m_stream.end(), bytes.begin(), bytes.end()); }
    void Write(const std::string& bytes) {
        Write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    std::vector<uint8_t>& Bytes() { return m_stream; }

private:
    std::vector<uint8_t> m_stream;
};

class BufferReader {
public:
    explicit BufferReader(int32_t cmd = 0) : cmd_id(cmd) {}
    void Load(std::span<const uint8_t> data) {
        m_stream.insert(m_stream.end(), data.begin(), data.end());
        position_ = 0;
    }
    int Length() const { return static_cast<int>(m_stream.size()); }
    int32_t CmdID() const { return cmd_id; }
    // The unread body from the current position.
    std::span<const uint8_t> stream() const { return std::span(m_stream).subspan(position_); }
    void Rewind() { position_ = 0; }
    void Consume() { position_ = m_stream.size(); }

    int32_t cmd_id;

private:
    std::vector<uint8_t> m_stream;
    size_t position_ = 0;
};

// Little-endian / big-endian 32-bit helpers for frame heads.
inline int32_t ReadLE32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline uint32_t ReadBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void WriteBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
