/*
 * Builds pack files from folders or file lists and extracts them again, whole or one entry at a
 * time. A pack is a header holding paths, hashes and offsets, followed by the entries, each a type
 * byte and then its content, raw or gzipped. Packing streams the entries through a compress stream
 * into a side file while hashing the uncompressed bytes, then writes the finished header and
 * appends the side file. Unpacking reads the header first, turns its offsets into absolute
 * positions and feeds each entry through a decompress stream to a sink that writes and hashes.
 * Entry ranges are inclusive at both ends throughout.
 */
#include "hotupdate/rpk/ResourcesPacker.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <numeric>

#include "engine/FileIO.h"
#include "engine/codec/Gzip.h"
#include "hotupdate/rpk/Streams.h"

namespace KStore::RPK {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kBuffer = 64 * 1024;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A failed open gives a null File, and unique_ptr does not run its deleter on null, so callers
// only need to test the result.
File Open(const fs::path& path, const char* mode) { return File(std::fopen(path.c_str(), mode), &std::fclose); }

// Callers may pass a null `error` when they only want the bool; writing through this helper keeps
// that allowed everywhere.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// generic_string converts only the separators the platform itself recognises, so backslashes left
// over elsewhere are replaced by hand.
std::string Normalised(const fs::path& p) {
    std::string s = p.generic_string();
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool WriteAll(std::FILE* out, const void* data, std::size_t n) { return n == 0 || std::fwrite(data, 1, n, out) == n; }

// Copies one source file into the data file as an entry (type byte and content), hashing the
// uncompressed bytes on the way.
bool WriteEntry(std::FILE* src, std::uint64_t size, std::FILE* out, std::uint8_t type, Hasher& hasher,
                std::string* error) {
    // The type byte goes straight to the file, outside the compressor and the hash, so a reader
    // can learn how to decode the content before decoding it.
    if (!WriteAll(out, &type, 1)) {
        SetError(error, "write failed");
        return false;
    }
    std::vector<std::uint8_t> in(kBuffer);
    // A gzip entry is one member, finished by the stream's flush.
    CompressStream member = ResourcesPacker::GetCompressStream(
        [out](ByteView bytes) { return WriteAll(out, bytes.data(), bytes.size()); }, type, static_cast<int>(kBuffer));
    // Counts what was really read, for comparison with the size the hasher was given before the
    // first byte.
    std::uint64_t seen = 0;
    bool ok = true;
    for (;;) {
        std::size_t n = std::fread(in.data(), 1, in.size(), src);
        if (n == 0 && std::ferror(src)) {
            ok = false;
            SetError(error, "read failed");
            break;
        }
        seen += n;
        hasher.Update(ByteView(in.data(), n));
        // End of file may only show on the read after the last full buffer. A file of exactly
        // 65536 bytes takes two passes, the second with n == 0. An empty file takes one such pass,
        // and the flush still runs, so its gzip entry is a complete member.
        const bool last = n == 0 || std::feof(src);
        if (!member.Write(ByteView(in.data(), n)) || (last && !member.Flush())) {
            ok = false;
            const std::string why = member.error();
            SetError(error, why.empty() ? std::string("write failed") : "write failed (" + why + ")");
            break;
        }
        if (last) break;
    }
    // The hasher was built with `size`, and a hash that depends on the length would be wrong for
    // content that grew or shrank in the meantime.
    if (ok && seen != size) {
        SetError(error, "the file changed while it was packed");
        return false;
    }
    return ok;
}

// The header of an existing pack file.
std::optional<RPKHeader> ReadPackHeader(const fs::path& srcFile, std::string* error) {
    std::error_code ec;
    // Tested before parsing so that a missing file gets its own message instead of a header error.
    if (!fs::is_regular_file(srcFile, ec)) {
        SetError(error, "Could not find file '" + srcFile.string() + "'");
        return std::nullopt;
    }
    return RPKHeader::ReadFile(srcFile, error);
}

}  // namespace

// A null gzip_ is what marks raw mode; the other methods branch on that pointer rather than on a
// stored flag.
CompressStream::CompressStream(Base base, bool gzip, int bufferSize) : base_(std::move(base)) {
    if (gzip) gzip_ = std::make_unique<FixGZipOutputStream>(base_, bufferSize);
}
// The move constructor and destructor are defined here because the header only forward-declares
// the gzip type, and unique_ptr needs the complete type to destroy it.
CompressStream::CompressStream(CompressStream&&) noexcept = default;
CompressStream::~CompressStream() = default;
// In raw mode an empty piece succeeds without calling the base.
bool CompressStream::Write(ByteView bytes) { return gzip_ ? gzip_->Write(bytes) : bytes.empty() || base_(bytes); }
bool CompressStream::Flush() { return !gzip_ || gzip_->Flush(); }
std::string CompressStream::error() const { return gzip_ ? gzip_->error() : std::string(); }

DecompressStream::DecompressStream(Sink sink, bool gzip, bool checkTrailer) : sink_(std::move(sink)) {
    if (gzip) member_ = std::make_unique<engine::Gzip::MemberReader>(checkTrailer);
}
DecompressStream::DecompressStream(DecompressStream&&) noexcept = default;
DecompressStream::~DecompressStream() = default;
// The sink is handed over on each call, so the member reader need not keep a reference into this
// object, which can be moved.
bool DecompressStream::Feed(ByteView bytes) { return member_ ? member_->Feed(bytes, sink_) : sink_(bytes); }
bool DecompressStream::Done() const { return !member_ || member_->Done(); }

CompressStream ResourcesPacker::GetCompressStream(CompressStream::Base stream, std::uint8_t compressType,
                                                  int bufferSize) {
    return CompressStream(std::move(stream), compressType == COMPRESS_TYPE_GZIP, bufferSize);
}

DecompressStream ResourcesPacker::GetDecompressStream(DecompressStream::Sink stream, std::uint8_t compressType,
                                                      bool checkTrailer) {
    return DecompressStream(std::move(stream), compressType == COMPRESS_TYPE_GZIP, checkTrailer);
}

ResourcesPacker& ResourcesPacker::Default() {
    // Built on the first call and shared afterwards; the language makes this initialisation
    // thread-safe.
    static ResourcesPacker packer(COMPRESS_TYPE_GZIP);
    return packer;
}

bool ResourcesPacker::CheckNeedPack(const std::string& file) {
    if (file.find("/.") != std::string::npos) return false;
    return fs::path(file).extension().string() != ".meta";
}

bool ResourcesPacker::CheckNeedCompress(const std::string& file) {
    const std::string ext = Lower(fs::path(file).extension().string());
    return !(ext == ".zip" || ext == ".bnk" || ext == ".mp4" || ext == ".wem");
}

void ResourcesPacker::GetPackFiles(const fs::path& srcDirectory, std::vector<fs::path>& outSrcPaths,
                                   std::vector<std::string>& outPackedPaths) {
    std::error_code ec;
    std::string root = Normalised(fs::absolute(srcDirectory, ec));
    // The closing slash makes the prefix test below match whole folder names: root "/data/res/"
    // does not match "/data/res2/a". It also leaves the cut path without a leading slash, so
    // "/data/res/ui/a.png" becomes "ui/a.png".
    if (root.empty() || root.back() != '/') root += '/';
    std::vector<std::pair<std::string, fs::path>> found;
    for (fs::recursive_directory_iterator it(srcDirectory, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string full = Normalised(fs::absolute(it->path(), ec));
        if (!CheckNeedPack(full) || full.compare(0, root.size(), root) != 0) continue;
        found.emplace_back(full.substr(root.size()), it->path());
    }
    // Directory iteration order is unspecified, so the order is fixed here. Sorting pairs keeps
    // each source path with its pack path.
    std::sort(found.begin(), found.end());
    // Results are appended to both vectors without clearing them, and equal indexes belong
    // together. The list overload of Pack relies on that pairing.
    for (auto& [packed, src] : found) {
        outPackedPaths.push_back(packed);
        outSrcPaths.push_back(src);
    }
}

bool ResourcesPacker::Pack(const fs::path& srcDirectory, const fs::path& distFile, bool isWritFiles, HashMethod method,
                           const Progress& progress, std::string* error) const {
    std::error_code ec;
    if (!fs::is_directory(srcDirectory, ec)) {
        SetError(error, "Could not find a part of the path '" + srcDirectory.string() + "'");
        return false;
    }
    std::vector<fs::path> src;
    std::vector<std::string> packed;
    GetPackFiles(srcDirectory, src, packed);
    return Pack(src, packed, distFile, isWritFiles, method, progress, error);
}

bool ResourcesPacker::Pack(const std::vector<fs::path>& srcPaths, const std::vector<std::string>& packedPaths,
                           const fs::path& distFile, bool isWritFiles, HashMethod method, const Progress& progress,
                           std::string* error) const {
    // An unsupported method is refused here, before any folder or file is created.
    auto hashLength = HashUtils::GetHashLength(method);
    if (!hashLength) {
        SetError(error, "hash method not implemented");
        return false;
    }
    if (srcPaths.size() != packedPaths.size()) {
        SetError(error, "as many pack paths as files are needed");
        return false;
    }
    // A reader refuses a pack naming a file with a control character; none is made.
    for (const std::string& path : packedPaths)
        if (HasControlCharacter(path)) {
            SetError(error, "the pack path '" + path + "' holds a control character");
            return false;
        }
    std::error_code ec;
    if (distFile.has_parent_path()) fs::create_directories(distFile.parent_path(), ec);
    const auto count = static_cast<std::int64_t>(srcPaths.size());
    if (progress) progress(0, count);
    RPKHeader header;
    header.version = 2;
    header.hashMethod = method;
    header.fileCount = static_cast<std::int32_t>(count);
    header.files = packedPaths;
    // Hashes lie back to back in one array, and offsets come in start and end pairs. With three
    // files and a 20-byte hash that is 60 hash bytes and 6 offsets. The loop below writes by
    // index, so both arrays need their full size first.
    header.hashes.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(*hashLength), 0);
    header.offsets.assign(static_cast<std::size_t>(count) * 2, 0);

    // Entries go to a side file because the header precedes them in the pack but holds hashes and
    // offsets known only once they are written. The mode "w+b" lets the same handle read the data
    // back afterwards.
    const fs::path dataPath = distFile.string() + ".tmp";
    File data = Open(dataPath, "w+b");
    if (!data) {
        SetError(error, "cannot create " + dataPath.string());
        return false;
    }
    std::int64_t position = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        if (progress) progress(i + 1, count);
        const fs::path& file = srcPaths[static_cast<std::size_t>(i)];
        File source = Open(file, "rb");
        std::uint64_t size = fs::file_size(file, ec);
        if (!source || ec) {
            SetError(error, "cannot read " + file.string());
            return false;
        }
        // The size is passed up front for methods that hash the length before the content.
        Hasher hasher(method, size);
        Bytes hash;
        if (isWritFiles) {
            // The choice is made per entry from its pack path and recorded in the type byte, so
            // one pack can mix raw and gzip entries.
            std::uint8_t type =
                CheckNeedCompress(packedPaths[static_cast<std::size_t>(i)]) ? m_CompressType : COMPRESS_TYPE_UNCOMPRESS;
            // Offsets count from the end of the header and the end is inclusive. A raw first file
            // of 100 bytes takes 101 bytes with its type byte, so it gets 0 and 100, and the next
            // entry starts at 101.
            header.offsets[2 * i] = position;
            if (!WriteEntry(source.get(), size, data.get(), type, hasher, error)) return false;
            std::fflush(data.get());
            position = static_cast<std::int64_t>(std::ftell(data.get()));
            header.offsets[2 * i + 1] = position - 1;
        } else {
            // Header-only mode: the content is read just for its hash, nothing goes into the data
            // file, and the offsets keep their initial 0.
            std::vector<std::uint8_t> buf(kBuffer);
            std::size_t n = 0;
            while ((n = std::fread(buf.data(), 1, buf.size(), source.get())) > 0) hasher.Update(ByteView(buf.data(), n));
        }
        hash = hasher.Final();
        // The copy below fills a slot of exactly hashLength bytes, so a hash of another length
        // must not reach it.
        if (hash.size() != static_cast<std::size_t>(*hashLength)) {
            SetError(error, "cannot hash " + file.string());
            return false;
        }
        std::copy(hash.begin(), hash.end(), header.hashes.begin() + i * *hashLength);
    }
    // Serialised only after the loop, when the hashes and offsets are final. The offsets do not
    // depend on the header's own length, so nothing has to be patched afterwards.
    Bytes head = header.Write();
    File out = Open(distFile, "wb");
    if (!out || !WriteAll(out.get(), head.data(), head.size())) {
        SetError(error, "cannot write " + distFile.string());
        return false;
    }
    // Besides going back to the start, this is the repositioning call C requires between writing
    // to and reading from the same stream.
    std::rewind(data.get());
    std::vector<std::uint8_t> buf(kBuffer);
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), data.get())) > 0) {
        if (!WriteAll(out.get(), buf.data(), n)) {
            SetError(error, "cannot write " + distFile.string());
            return false;
        }
    }
    if (std::fflush(out.get()) != 0) {
        SetError(error, "cannot write " + distFile.string());
        return false;
    }
    out.reset();
    // The handle is closed before its file is removed, since some platforms refuse to delete an
    // open file.
    data.reset();
    fs::remove(dataPath, ec);
    return true;
}

namespace {

// The content of one entry fed piece by piece: raw, or exactly one gzip member; at most
// `maxOutput` bytes reach the sink.
class EntryContent {
public:
    // `hashed`: the caller checks the content against its hash, which makes the gzip
    // member's own CRC-32 redundant.
    EntryContent(std::uint8_t type, const ResourcesPacker::Sink& sink, std::uint64_t maxOutput, bool hashed)
        : sink_(sink),
          maxOutput_(maxOutput),
          content_(ResourcesPacker::GetDecompressStream(
              [this](ByteView out) {
                  // The count is raised before the test, so a piece that crosses the limit is
                  // withheld whole. With a limit of 100 and two pieces of 64 bytes, the first
                  // passes and the second brings the count to 128 and is refused. Feed reads the
                  // same count to tell this case from damaged data.
                  produced_ += out.size();
                  return produced_ <= maxOutput_ && sink_(out);
              },
              type, !hashed)) {}

    // Must be asked before an EntryContent is built, because GetDecompressStream treats any type
    // other than gzip as raw.
    static bool KnownType(std::uint8_t type, std::string* error) {
        if (type == ResourcesPacker::COMPRESS_TYPE_UNCOMPRESS || type == ResourcesPacker::COMPRESS_TYPE_GZIP) return true;
        SetError(error, "unknown compression type " + std::to_string(type));
        return false;
    }

    // The lambda inside content_ captures `this`; a copy would keep counting into the original
    // object. Deleting the copies also rules out moves.
    EntryContent(const EntryContent&) = delete;
    EntryContent& operator=(const EntryContent&) = delete;

    bool Feed(ByteView piece, std::string* error) {
        if (content_.Feed(piece)) return true;
        SetError(error, produced_ > maxOutput_ ? "the entry inflates too far" : "the entry is damaged");
        return false;
    }

    // Call once all input has been fed. Raw content is done at any point, while a gzip member must
    // have been read to its trailer.
    bool Finish(std::string* error) const {
        if (content_.Done()) return true;
        SetError(error, "the entry's gzip member is cut short");
        return false;
    }

private:
    // Held by reference, so the caller's sink has to outlive this object; both UnPackEntry
    // overloads keep it as a local for that reason's sake.
    const ResourcesPacker::Sink& sink_;
    std::uint64_t maxOutput_;
    std::uint64_t produced_ = 0;
    DecompressStream content_;
};

// A gzip member ends with its content's length modulo 2^32.
std::uint64_t TrailerLength(const std::uint8_t* size) {
    // The bytes are little-endian: 00 01 00 00 gives 256. Each is widened to 64 bits before
    // shifting, so a high byte of 0x80 or more cannot overflow an int.
    return std::uint64_t{size[0]} | std::uint64_t{size[1]} << 8 | std::uint64_t{size[2]} << 16 |
           std::uint64_t{size[3]} << 24;
}

// The smallest gzip member: a 10-byte header, an empty deflate block and the 8-byte trailer.
constexpr std::int64_t kSmallestMember = 18;

}  // namespace

std::optional<std::uint64_t> ResourcesPacker::EntryLength(std::FILE* in, std::int64_t start, std::int64_t end) {
    std::uint8_t type = 0;
    if (start < 0 || end < start || fseeko(in, start, SEEK_SET) != 0 || std::fread(&type, 1, 1, in) != 1)
        return std::nullopt;
    // The type byte sits at `start` and `end` is inclusive, so the difference is the content
    // alone: 0 and 100 give 100 bytes.
    if (type == COMPRESS_TYPE_UNCOMPRESS) return static_cast<std::uint64_t>(end - start);
    std::uint8_t size[4];
    // With an inclusive end, the last four bytes are end - 3 to end. The length check keeps the
    // read from landing in the type byte or a previous entry. The file position is left moved,
    // which does not matter to UnPackEntry because it seeks for itself.
    if (type != COMPRESS_TYPE_GZIP || end - start < kSmallestMember || fseeko(in, end - 3, SEEK_SET) != 0 ||
        std::fread(size, 1, 4, in) != 4)
        return std::nullopt;
    return TrailerLength(size);
}

std::optional<std::uint64_t> ResourcesPacker::EntryLength(ByteView entry) {
    if (entry.empty()) return std::nullopt;
    const std::uint64_t content = entry.size() - 1;
    if (entry[0] == COMPRESS_TYPE_UNCOMPRESS) return content;
    // `content` excludes the type byte, so the minimum here is the same as in the file overload.
    if (entry[0] != COMPRESS_TYPE_GZIP || content < static_cast<std::uint64_t>(kSmallestMember)) return std::nullopt;
    return TrailerLength(entry.data() + entry.size() - 4);
}

bool ResourcesPacker::UnPackEntry(std::FILE* in, std::int64_t start, std::int64_t end, const Sink& sink,
                                  std::string* error, bool contentHashed, std::uint64_t maxOutput) {
    if (start < 0 || end < start) {
        SetError(error, "bad entry range " + std::to_string(start) + "-" + std::to_string(end));
        return false;
    }
    // The absolute seek makes extraction independent of where earlier reads left the shared
    // handle.
    if (fseeko(in, start, SEEK_SET) != 0) {
        SetError(error, "cannot seek to " + std::to_string(start));
        return false;
    }
    std::uint8_t type = 0;
    if (std::fread(&type, 1, 1, in) != 1) {
        SetError(error, "the entry at " + std::to_string(start) + " is missing");
        return false;
    }
    if (!EntryContent::KnownType(type, error)) return false;
    EntryContent content(type, sink, maxOutput, contentHashed);
    // The content is the window of the next end - start bytes.
    auto window = SubStream::Open(in, 0, end - start, error);
    if (!window) return false;
    // Small entries get a buffer of just their own size. An entry with only a type byte has an
    // empty window and skips the loop: Finish then accepts it as empty raw content but reports a
    // gzip member cut short.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(window->Length(), kBuffer)));
    while (window->Position() < window->Length()) {
        std::size_t n = window->Read(buf.data(), buf.size());
        // A zero read before the window is used up means the file is shorter than the header
        // claims; without this exit the loop would never end.
        if (n == 0) {
            SetError(error, "the entry ends early");
            return false;
        }
        if (!content.Feed(ByteView(buf.data(), n), error)) return false;
    }
    return content.Finish(error);
}

bool ResourcesPacker::UnPackEntry(ByteView entry, const Sink& sink, std::string* error, bool contentHashed,
                                  std::uint64_t maxOutput, engine::Gzip::MemberBuffer* wholeBuffer,
                                  std::uint64_t wholeLimit) {
    if (entry.empty()) {
        SetError(error, "the entry is missing");
        return false;
    }
    if (!EntryContent::KnownType(entry[0], error)) return false;
    if (wholeBuffer && entry[0] == COMPRESS_TYPE_GZIP) {
        // A member that is whole, sound and as long as it states goes in one call; every
        // other one (damaged, lying, too long) is left to the reader below, which tells why.
        const std::uint64_t limit = std::min({wholeLimit, maxOutput, WholeMemberBytes});
        if (auto content =
                engine::Gzip::InflateWholeMember(entry.subspan(1), static_cast<std::size_t>(limit), *wholeBuffer)) {
            // A refusal by the sink ends the extraction here. Falling through to the piecewise
            // reader would hand the same content to the sink a second time.
            if (sink(*content)) return true;
            SetError(error, "the entry is damaged");
            return false;
        }
    }
    EntryContent content(entry[0], sink, maxOutput, contentHashed);
    // With only a type byte present, Feed is skipped so the sink is not called with an empty
    // piece; Finish still decides whether that is a valid entry.
    return (entry.size() == 1 || content.Feed(entry.subspan(1), error)) && content.Finish(error);
}

bool ResourcesPacker::UnPack(const fs::path& srcFile, const fs::path& distDirectory, bool validate,
                             const Progress& progress, std::string* error) const {
    auto header = ReadPackHeader(srcFile, error);
    if (!header) return false;
    File in = Open(srcFile, "rb");
    if (!in) {
        SetError(error, "cannot open " + srcFile.string());
        return false;
    }
    std::error_code ec;
    const std::int64_t count = header->fileCount;
    const auto hl = static_cast<std::size_t>(header->HashLength());
    if (progress) progress(0, count);
    for (std::int64_t i = 0; i < count; ++i) {
        if (progress) progress(i + 1, count);
        const std::string& path = header->files[static_cast<std::size_t>(i)];
        // Checked before the path is joined to the target folder, so a refused path touches
        // nothing on disk. Files installed earlier in the loop stay.
        if (!IsSafePackPath(path)) {
            SetError(error, "unsafe pack path '" + path + "'");
            return false;
        }
        const fs::path target = distDirectory / path;
        const fs::path temp = target.string() + ".tmp";
        std::string why;
        // A file at the top of the pack has no parent path, and a false result is ignored for it
        // because there is no folder to make.
        if (!engine::MakeFolderBeneath(distDirectory, fs::path(path).parent_path(), why) && fs::path(path).has_parent_path()) {
            SetError(error, why);
            return false;
        }
        File out = Open(temp, "wb");
        if (!out) {
            SetError(error, "cannot create " + temp.string());
            return false;
        }
        // Stored offsets count from the header's end. With a 200-byte header, 101 and 150 become
        // 301 and 350.
        const std::int64_t start = header->headerLength + header->offsets[2 * i];
        const std::int64_t end = header->headerLength + header->offsets[2 * i + 1];
        // GitHash needs the content length before the first byte, so it is looked up from the
        // entry. The other methods get 0 and spare the extra seeks and reads.
        Hasher hasher(header->hashMethod,
                      header->hashMethod == HashMethod::GitHash ? EntryLength(in.get(), start, end).value_or(0) : 0);
        bool wrote = true;
        // Passing `validate` as contentHashed skips the gzip CRC-32 only when the hash is compared
        // below. `wrote` records write failures separately from the extraction result.
        bool ok = UnPackEntry(
            in.get(), start, end,
            [&](ByteView piece) {
                if (!WriteAll(out.get(), piece.data(), piece.size())) wrote = false;
                hasher.Update(piece);
                return wrote;
            },
            error, validate);
        // Buffered bytes may fail only when flushed, so this result counts as a write failure too.
        // The file is then closed before the rename.
        if (std::fflush(out.get()) != 0) wrote = false;
        out.reset();
        if (!ok || !wrote) {
            // When the extraction itself failed it has already filled in the reason, which is
            // kept.
            if (ok) SetError(error, "cannot write " + temp.string());
            return false;
        }
        if (validate) {
            Bytes computed = hasher.Final();
            // Points at this file's slot in the packed hash array; for a 20-byte hash, file 2
            // starts at byte 40.
            ByteView expected(header->hashes.data() + i * hl, hl);
            if (!HashUtils::Validate(expected, computed)) {
                SetError(error, "hash校验不通过！filePath=" + target.string() + ", hash=" +
                                    HashUtils::BytesToHexString(expected) +
                                    ", newHash=" + HashUtils::BytesToHexString(computed));
                return false;
            }
        }
        // The rename comes last, so the target name is only given to a fully written file that has
        // passed the hash check if one was asked for. An existing file of that name is replaced.
        fs::rename(temp, target, ec);
        if (ec) {
            SetError(error, "cannot move " + temp.string() + ": " + ec.message());
            return false;
        }
    }
    return true;
}

bool ResourcesPacker::ExtractHeaderInfo(const fs::path& srcFile, const fs::path& distFile, std::string* error) const {
    auto header = ReadPackHeader(srcFile, error);
    if (!header) return false;
    // The listing is built from the header alone; no entry is read or checked.
    RPKDict dict(*header);
    std::string why;
    if (!engine::WriteFile(distFile, dict.ToString(), why)) {
        SetError(error, why);
        return false;
    }
    return true;
}

}  // namespace KStore::RPK
