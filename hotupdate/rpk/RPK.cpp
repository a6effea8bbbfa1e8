/*
 * Turns the binary header of a resource pack into an RPKHeader and back, and computes the hashes
 * its entries are checked with. ReadFixed takes the fields before the compressed table;
 * RPKHeader::Read then inflates the table and takes it apart column by column, and RPKDict builds
 * entries keyed by path from those columns. Writing runs the other way, from RPKDict::ToRPKHeader
 * to RPKHeader::Write. ComputeHash and ComputeHashOfFile feed a Hasher, and a failure shows as
 * empty bytes or no value.
 */
#include "hotupdate/rpk/RPK.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/Log.h"
#include "engine/codec/Gzip.h"
#include "hotupdate/rpk/Streams.h"

namespace KStore::RPK {
namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

using BEReader = BEBinaryReader;

// The fields before the compressed table. The MD5 default is what a version-1 header ends up with,
// since it has no method byte; tableStart is 16 for version 1 and 17 for version 2.
struct Fixed {
    std::int32_t version = 0;
    HashMethod hashMethod = HashMethod::MD5;
    std::int32_t headerLength = 0;
    std::int32_t fileCount = 0;
    std::size_t tableStart = 0;
};

// Checks only the magic and that the fields are present; the values come back as read. The callers
// must test the lengths, the file count and the hash method before relying on them. A version of 1
// or less is read without a method byte.
std::optional<Fixed> ReadFixed(ByteView data, std::string* error) {
    BEReader r(data);
    ByteView magic;
    // The length test comes first, so memcmp is not run on fewer than four bytes.
    if (!r.ReadBytes(4, magic) || std::memcmp(magic.data(), RPKHeader::HEADER.data(), 4) != 0) {
        SetError(error, "Can not read file Header!");
        return std::nullopt;
    }
    Fixed f;
    if (!r.Read(f.version)) {
        SetError(error, "the header ends inside its fixed fields");
        return std::nullopt;
    }
    if (f.version > 1) {
        std::uint8_t method = 0;
        if (!r.Read(method)) {
            SetError(error, "the header ends inside its fixed fields");
            return std::nullopt;
        }
        f.hashMethod = static_cast<HashMethod>(method);
    }
    if (!r.Read(f.headerLength) || !r.Read(f.fileCount)) {
        SetError(error, "the header ends inside its fixed fields");
        return std::nullopt;
    }
    f.tableStart = r.Position();
    return f;
}

}  // namespace

const char* HashMethodName(HashMethod method) {
    switch (method) {
        case HashMethod::MD5: return "MD5";
        case HashMethod::SHA1: return "SHA1";
        case HashMethod::GitHash: return "GitHash";
    }
    return "unknown";
}

// ---- hashes --------------------------------------------------------------------------

namespace HashUtils {

std::optional<int> GetHashLength(HashMethod method) {
    switch (method) {
        case HashMethod::MD5: return 16;
        case HashMethod::SHA1:
        case HashMethod::GitHash: return 20;
    }
    return std::nullopt;
}

// The size test must come first: std::equal walks hash2 for as long as hash1 lasts. Two empty
// hashes count as equal.
bool Validate(ByteView hash1, ByteView hash2) {
    return hash1.size() == hash2.size() && std::equal(hash1.begin(), hash1.end(), hash2.begin());
}

std::string BytesToHexString(ByteView bytes) { return engine::Digest::ToHex(bytes); }

// Each pair of digits becomes one byte, in either letter case: "3f" gives 3 * 16 + 15 = 63. Empty
// text is valid and gives empty bytes, not an error. The even length checked first is what makes
// text[i + 1] valid in the loop.
std::optional<Bytes> HexStringToBytes(std::string_view text, std::string* error) {
    if (text.size() % 2 != 0) {
        SetError(error, "参数长度不正确");
        return std::nullopt;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Bytes out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            SetError(error, "不是十六进制: " + std::string(text.substr(i, 2)));
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

Bytes ComputeHash(HashMethod method, ByteView bytes) {
    Hasher h(method, bytes.size());
    h.Update(bytes);
    return h.Final();
}

namespace {

// What is left of the stream from its current position; nothing when it cannot seek.
std::optional<std::uint64_t> Remaining(std::istream& stream) {
    const auto here = stream.tellg();
    if (here < 0 || !stream.seekg(0, std::ios::end)) return std::nullopt;
    const auto end = stream.tellg();
    // Puts the stream back where it was, so that measuring it does not consume the content to be
    // hashed.
    stream.seekg(here);
    if (end < here || !stream) return std::nullopt;
    return static_cast<std::uint64_t>(end - here);
}

// Feeds the rest of the stream to `hasher`; false on a read failure or when fewer than
// `expected` bytes (when given) were there.
bool Feed(std::istream& stream, Hasher& hasher, std::optional<std::uint64_t> expected) {
    std::vector<char> buf(64 * 1024);
    std::uint64_t seen = 0;
    while (stream) {
        stream.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        auto n = static_cast<std::size_t>(stream.gcount());
        if (n == 0) break;
        seen += n;
        hasher.Update(ByteView(reinterpret_cast<const std::uint8_t*>(buf.data()), n));
    }
    // Reaching the end sets the eof and fail bits on the last short read, so only bad() is taken
    // as a read error. Update's result is not looked at here: a hasher that failed gives empty
    // bytes from Final.
    return !stream.bad() && (!expected || seen == *expected);
}

}  // namespace

Bytes ComputeHash(HashMethod method, std::istream& stream) {
    std::optional<std::uint64_t> length;
    // The length goes into the hash ahead of the content, so it must be known before the first
    // read. Rewinding first makes the measured length and the hashed bytes both cover the whole
    // stream.
    if (method == HashMethod::GitHash) {
        if (!stream.seekg(0)) return {};
        length = Remaining(stream);
        if (!length) return {};
    }
    Hasher h(method, length.value_or(0));
    if (!Feed(stream, h, length)) return {};
    return h.Final();
}

bool Validate(HashMethod hashMethod, std::istream& stream, ByteView hash, Bytes& newHash) {
    newHash = ComputeHash(hashMethod, stream);
    // An empty result means that hashing failed; without this test it would equal an entry that
    // has no hash.
    return !newHash.empty() && Validate(hash, newHash);
}

std::optional<Bytes> ComputeHashOfFile(HashMethod method, const std::filesystem::path& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The size taken before opening is also the byte count Feed expects, so a file that grows or
    // shrinks in between gives nothing instead of a hash.
    Hasher h(method, size);
    if (!Feed(in, h, size)) return std::nullopt;
    Bytes out = h.Final();
    if (out.empty()) return std::nullopt;
    return out;
}

Bytes ComputeGitHash(ByteView bytes) {
    // The SHA-1 of everything the blob stream yields.
    GitHashStream stream(bytes);
    engine::Digest::Stream sha(engine::Digest::Stream::Kind::Sha1);
    std::uint8_t buffer[4096];
    for (std::size_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;) sha.Update(ByteView(buffer, n));
    return sha.Final();
}

Bytes ComputeGitHash(std::istream& stream) { return ComputeHash(HashMethod::GitHash, stream); }
Bytes ComputeSHA1(std::istream& stream) { return ComputeHash(HashMethod::SHA1, stream); }
Bytes ComputeSha1(ByteView bytes) { return ComputeHash(HashMethod::SHA1, bytes); }

}  // namespace HashUtils

// For GitHash the length prefix is hashed here, before any caller's bytes, so contentLength must
// be exact from the start. An unknown method returns with ok_ still false and stream_ empty;
// Update and Final test ok_ before they touch stream_.
Hasher::Hasher(HashMethod method, std::uint64_t contentLength) {
    using Kind = engine::Digest::Stream::Kind;
    switch (method) {
        case HashMethod::MD5: stream_.emplace(Kind::Md5); break;
        case HashMethod::SHA1: stream_.emplace(Kind::Sha1); break;
        case HashMethod::GitHash: {
            stream_.emplace(Kind::Sha1);
            stream_->Update(engine::AsBytes(GitHashStream::Header(contentLength)));
            break;
        }
        default: return;
    }
    ok_ = true;
}

bool Hasher::Update(ByteView bytes) {
    if (!ok_) return false;
    ok_ = stream_->Update(bytes);
    return ok_;
}

// Works once: clearing ok_ makes a second Final, or an Update after it, fail instead of using a
// finished digest.
Bytes Hasher::Final() {
    if (!ok_) return {};
    ok_ = false;
    return stream_->Final();
}

namespace MD5Tool {
std::string GetMD5(ByteView bytes) { return engine::Digest::Md5Hex(bytes); }
Bytes GetMD5Bytes(ByteView bytes) { return engine::Digest::Md5(bytes); }
Bytes GetMD5Bytes(std::istream& stream) {
    Bytes md5 = HashUtils::ComputeHash(HashMethod::MD5, stream);
    // Even a stream with no bytes left has a 16-byte MD5, so an empty result can only mean
    // failure.
    if (md5.empty()) engine::Log::Error("GetMD5() fail, error:the stream cannot be read");
    return md5;
}
std::string GetMD5(std::istream& stream) {
    Bytes md5 = GetMD5Bytes(stream);
    return md5.empty() ? std::string() : HashUtils::BytesToHexString(md5);
}
std::string BytesToHexString(ByteView bytes) { return HashUtils::BytesToHexString(bytes); }
}  // namespace MD5Tool

// ---- header --------------------------------------------------------------------------

int RPKHeader::HashLength() const { return HashUtils::GetHashLength(hashMethod).value_or(0); }

// Does not compare the length with the bytes given, so a caller holding only the start of a header
// can learn how much more to fetch. A length equal to the fixed fields (17 for version 2) passes
// here, but Read refuses it because no table would follow.
std::optional<std::int32_t> RPKHeader::ReadHeaderLength(ByteView data, std::string* error) {
    auto fixed = ReadFixed(data, error);
    if (!fixed) return std::nullopt;
    if (fixed->headerLength < static_cast<std::int32_t>(fixed->tableStart)) {
        SetError(error, "header length " + std::to_string(fixed->headerLength) + " is shorter than its fixed fields");
        return std::nullopt;
    }
    if (fixed->headerLength > kMaxHeaderLength) {
        SetError(error, "header length " + std::to_string(fixed->headerLength) + " is too large");
        return std::nullopt;
    }
    return fixed->headerLength;
}

// The checks run from cheap to costly: the fixed fields and caps come before inflating, and the
// file count is held against the table before memory is reserved for it. The result is returned
// only when the whole table has been accepted.
std::optional<RPKHeader> RPKHeader::Read(ByteView data, std::string* error) {
    auto fixed = ReadFixed(data, error);
    if (!fixed) return std::nullopt;
    // The method must be known before the table is split, because it sets the width of each hash.
    auto hashLength = HashUtils::GetHashLength(fixed->hashMethod);
    if (!hashLength) {
        SetError(error, "hash method " + std::to_string(static_cast<int>(fixed->hashMethod)) + " is not implemented");
        return std::nullopt;
    }
    // The table is exactly the bytes between the fixed fields and the header's end.
    if (fixed->headerLength <= static_cast<std::int32_t>(fixed->tableStart) ||
        static_cast<std::uint64_t>(fixed->headerLength) > data.size()) {
        SetError(error, "header length " + std::to_string(fixed->headerLength) + " does not fit " +
                            std::to_string(data.size()) + " bytes");
        return std::nullopt;
    }
    if (fixed->headerLength > kMaxHeaderLength) {
        SetError(error, "header length " + std::to_string(fixed->headerLength) + " is too large");
        return std::nullopt;
    }
    if (fixed->fileCount < 0 || fixed->fileCount > kMaxFileCount) {
        SetError(error, "file count " + std::to_string(fixed->fileCount) + " is out of range");
        return std::nullopt;
    }
    auto table = engine::Gzip::DecompressOne(
        data.subspan(fixed->tableStart, static_cast<std::size_t>(fixed->headerLength) - fixed->tableStart),
        kMaxTableBytes);
    if (!table) {
        SetError(error, "the file table is not one whole gzip member (or inflates too far)");
        return std::nullopt;
    }
    // Every file takes at least a length, its hash and two offsets: a count beyond that is a lie.
    const std::size_t perFile = 4 + static_cast<std::size_t>(*hashLength) + 16;
    // An MD5 row needs at least 4 + 16 + 16 = 36 bytes, so a 360-byte table can hold at most 10
    // files and a count of 11 is refused. This bounds the reserve below by the real table size.
    if (static_cast<std::size_t>(fixed->fileCount) > table->size() / perFile) {
        SetError(error, "file count " + std::to_string(fixed->fileCount) + " exceeds what the table holds");
        return std::nullopt;
    }
    RPKHeader h;
    h.version = fixed->version;
    h.hashMethod = fixed->hashMethod;
    h.headerLength = fixed->headerLength;
    h.fileCount = fixed->fileCount;
    BEReader r(*table);
    h.files.reserve(static_cast<std::size_t>(h.fileCount));
    for (std::int32_t i = 0; i < h.fileCount; ++i) {
        std::int32_t n = 0;
        ByteView bytes;
        // The sign is tested before the cast, which would turn a negative length into a huge one.
        if (!r.Read(n) || n < 0 || !r.ReadBytes(static_cast<std::size_t>(n), bytes)) {
            SetError(error, "path " + std::to_string(i) + " runs past the table");
            return std::nullopt;
        }
        h.files.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Read refuses control characters only; whether a path may be written below a folder is a
        // separate question, answered by IsSafePackPath.
        if (HasControlCharacter(h.files.back())) {
            SetError(error, "path " + std::to_string(i) + " holds a control character");
            return std::nullopt;
        }
    }
    // The table is stored in columns: all paths, then all hashes with no length prefix, then all
    // offset pairs. Row i therefore has its hash at i * hashLength.
    ByteView hashes;
    if (!r.ReadBytes(static_cast<std::size_t>(h.fileCount) * static_cast<std::size_t>(*hashLength), hashes)) {
        SetError(error, "the hashes run past the table");
        return std::nullopt;
    }
    h.hashes.assign(hashes.begin(), hashes.end());
    // Each file has two 8-byte offsets, so three files must leave exactly 48 bytes; both a
    // shortfall and trailing bytes are refused.
    if (r.Left() != static_cast<std::size_t>(h.fileCount) * 16) {
        SetError(error, "the offsets do not fill the rest of the table");
        return std::nullopt;
    }
    h.offsets.resize(static_cast<std::size_t>(h.fileCount) * 2);
    for (std::int32_t i = 0; i < h.fileCount; ++i) {
        std::int64_t start = 0, end = 0;
        // The two reads need no test, because the exact remainder was checked above.
        r.Read(start);
        r.Read(end);
        if (start < 0 || end < start) {
            SetError(error, "file " + std::to_string(i) + " has the range " + std::to_string(start) + "-" +
                                std::to_string(end));
            return std::nullopt;
        }
        h.offsets[2 * i] = start;
        h.offsets[2 * i + 1] = end;
    }
    return h;
}

// Reads 17 bytes to learn the length, then only the rest of the header. ReadHeaderLength applies
// the size cap before the buffer grows. A file cut short leaves fewer bytes than the header
// claims, and Read refuses it.
std::optional<RPKHeader> RPKHeader::ReadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + file.string());
        return std::nullopt;
    }
    Bytes head(kFixedLengthV2);
    in.read(reinterpret_cast<char*>(head.data()), kFixedLengthV2);
    head.resize(static_cast<std::size_t>(in.gcount()));
    auto length = ReadHeaderLength(head, error);
    if (!length) return std::nullopt;
    if (*length > static_cast<std::int32_t>(head.size())) {
        std::size_t had = head.size();
        head.resize(static_cast<std::size_t>(*length));
        in.read(reinterpret_cast<char*>(head.data() + had), static_cast<std::streamsize>(*length - had));
        head.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    return Read(head, error);
}

Bytes RPKHeader::Write() {
    Bytes out(HEADER.begin(), HEADER.end());
    BEBinaryWriter w(out);
    w.Write(version);
    if (version > 1) w.Write(static_cast<std::uint8_t>(hashMethod));
    // The total length is not known until the table is compressed, so its position is kept and a
    // zero holds the place.
    std::size_t lengthAt = out.size();
    w.Write(std::int32_t{0});
    w.Write(fileCount);
    Bytes table;
    BEBinaryWriter t(table);
    for (const auto& f : files) {
        t.Write(static_cast<std::int32_t>(f.size()));
        t.Write(engine::AsBytes(f));
    }
    t.Write(ByteView(hashes));
    for (auto v : offsets) t.Write(v);
    FixGZipOutputStream gzip(out);
    gzip.Write(table);
    gzip.Flush();
    headerLength = static_cast<std::int32_t>(out.size());
    // Fills in the length, highest byte first, as the rest of the header is big-endian: 300 is
    // stored as 0, 0, 1, 44. It counts from the magic to the end of the compressed table.
    for (int i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<std::uint8_t>(headerLength >> (8 * (3 - i)));
    return out;
}

// ---- entries and tables --------------------------------------------------------------

bool RPKFileInfo::Validate(std::istream& stream, Bytes& newHash) const {
    return HashUtils::Validate(hashMethod, stream, hash, newHash);
}

std::string RPKFileInfo::ToString() const {
    return "[" + HashUtils::BytesToHexString(hash) + "][" + std::to_string(start) + ":" + std::to_string(end) + "]" +
           file;
}

RPKDict::RPKDict(const RPKHeader& header) : hashMethod(header.hashMethod) {
    const auto hl = static_cast<std::size_t>(header.HashLength());
    for (std::size_t i = 0; i < header.files.size(); ++i) {
        RPKFileInfo info(header.hashMethod);
        info.file = header.files[i];
        // A header filled in by hand may have short columns, so both are tested for each row: a
        // missing hash stays empty and a missing range stays 0 to 0.
        if ((i + 1) * hl <= header.hashes.size())
            info.hash.assign(header.hashes.begin() + static_cast<std::ptrdiff_t>(i * hl),
                             header.hashes.begin() + static_cast<std::ptrdiff_t>((i + 1) * hl));
        if (2 * i + 1 < header.offsets.size()) {
            info.start = header.offsets[2 * i];
            info.end = header.offsets[2 * i + 1];
        }
        if (const RPKFileInfo* kept = dict_.Find(info.file)) {
            engine::Log::Error("重复的键值：" + info.ToString() + ", " + kept->ToString());
            continue;
        }
        // The key is copied first because the move empties info.file.
        std::string key = info.file;
        dict_.Insert(key, std::move(info));
    }
}

// The last entry for a path wins here, unlike in the constructor, where the first one does.
void RPKDict::Add(RPKFileInfo info) {
    std::string key = info.file;
    dict_.Set(key, std::move(info));
}

// Rows follow the dictionary's order. headerLength stays 0 until Write sets it.
RPKHeader RPKDict::ToRPKHeader() const {
    RPKHeader h;
    h.version = 2;
    h.hashMethod = hashMethod;
    h.fileCount = static_cast<std::int32_t>(dict_.Size());
    const auto hl = static_cast<std::size_t>(h.HashLength());
    h.files.reserve(dict_.Size());
    h.offsets.reserve(dict_.Size() * 2);
    for (const auto& [path, info] : dict_) {
        h.files.push_back(path);
        Bytes hash = info.hash;
        // Hashes have no length prefix, so each must be exactly hl bytes or the later rows would
        // shift. A 16-byte hash in a SHA1 dictionary gets four zero bytes, a missing hash becomes
        // all zeros and a longer one is cut.
        hash.resize(hl, 0);
        h.hashes.insert(h.hashes.end(), hash.begin(), hash.end());
        h.offsets.push_back(info.start);
        h.offsets.push_back(info.end);
    }
    return h;
}

std::string RPKDict::ToString() const {
    std::string out;
    for (const auto& [path, info] : dict_) out += info.ToString() + "\n";
    return out;
}

std::string BlockRange::ToString() const { return "bytes=" + std::to_string(start) + "-" + std::to_string(end); }

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would pass for
        // values below 0x20 without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool IsSafePackPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos || HasControlCharacter(path))
        return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter
    std::size_t pos = 0;
    // The loop must also run with pos equal to the size, to catch a trailing slash: for "a/b/" pos
    // goes 0, 2, 4, and the empty part at 4 makes the path refused.
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return true;
}

}  // namespace KStore::RPK
