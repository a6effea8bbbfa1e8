/*
 * Reads zip archives held in memory and writes new ones, to a file or to bytes, through libzip.
 * Open loads the file and passes it to OpenBytes, which opens it and lets Checked refuse an
 * archive whose entries claim too much together. Read then inflates one entry under the lock and
 * holds it to its claimed size, and ExtractAll builds on that. ZipWriter only collects entries
 * until Commit or CommitToBytes checks the names and has AddEntries pass them to libzip.
 */
#include "engine/codec/Zip.h"

#include <zip.h>

#include "engine/FileIO.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// zip_open reports a bare code, which needs an error object to become text. The text is copied
// before zip_error_fini releases it.
std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

}  // namespace

// Accepts relative names with forward slashes, including a trailing one for a folder. Only whole
// ".." components are refused: "a/../b" fails while "a/b..c" passes. The colon test refuses names
// that begin with a drive letter, such as "C:x".
bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::filesystem::path p(name);
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// Takes ownership of the archive and of the bytes it reads from. The names are copied because
// libzip's strings belong to the archive.
ZipArchive::ZipArchive(zip* archive, std::unique_ptr<Bytes> data, ZipLimits limits)
    : archive_(archive), limits_(limits), data_(std::move(data)) {
    zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
        if (name) names_.emplace_back(name);
    }
}

ZipArchive::~ZipArchive() {
    // Runs before the members are destroyed, so libzip lets go of the bytes in data_ while they
    // still exist.
    if (archive_) zip_discard(archive_);
}

std::unique_ptr<ZipArchive> ZipArchive::Checked(zip* archive, std::unique_ptr<Bytes> data, ZipLimits limits,
                                                std::string* error) {
    // Wrapped before the checks, so refusing the archive below also releases the handle and its
    // bytes.
    std::unique_ptr<ZipArchive> z(new ZipArchive(archive, std::move(data), limits));
    // What the entries claim together; a claim that lies is caught when it is read.
    std::uint64_t total = 0;
    for (zip_int64_t i = 0, n = zip_get_num_entries(archive, 0); i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a known size is left out of the sum; Read refuses such an entry.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
        // Each claim is clamped so that a huge one cannot wrap the sum. With a cap of 100, claims
        // of 60 and 2^64 - 1 add up to 60 + 101 = 161 and are refused; unclamped they would wrap
        // to 59.
        total += std::min<std::uint64_t>(st.size, limits.maxTotalBytes + 1);
        if (total > limits.maxTotalBytes) {
            SetError(error, "the entries claim more than " + std::to_string(limits.maxTotalBytes) +
                                " bytes together, the cap of one archive");
            return nullptr;
        }
    }
    return z;
}

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::filesystem::path& file, std::string* error, ZipLimits limits) {
    // Read through the file helpers, so a link out of the package or data folder is refused.
    auto bytes = ReadFileBytes(file);
    if (!bytes) {
        SetError(error, file.string() + ": cannot be read");
        return nullptr;
    }
    return OpenBytes(std::move(*bytes), error, limits);
}

std::unique_ptr<ZipArchive> ZipArchive::OpenBytes(Bytes data, std::string* error, ZipLimits limits) {
    // Kept on the heap so that the buffer stays put while its ownership moves on to the archive
    // object: the libzip source created next points into it and neither copies nor frees it.
    auto store = std::make_unique<Bytes>(std::move(data));
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* src = zip_source_buffer_create(store->data(), store->size(), 0, &e);
    if (!src) {
        SetError(error, zip_error_strerror(&e));
        zip_error_fini(&e);
        return nullptr;
    }
    zip* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e);
    if (!z) {
        SetError(error, zip_error_strerror(&e));
        // The source passes to the archive only when opening succeeds, so on failure it is still
        // ours to free.
        zip_source_free(src);
        zip_error_fini(&e);
        return nullptr;
    }
    zip_error_fini(&e);
    return Checked(z, std::move(store), limits, error);
}

bool ZipArchive::Contains(const std::string& name) const {
    // A libzip handle must not be used by several threads at once, so the lookups and reads all
    // take this lock.
    std::lock_guard lock(mutex_);
    return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

// The size the archive states for the entry, not one proven by inflating it; nothing when the
// entry is absent or states none.
std::optional<std::uint64_t> ZipArchive::EntrySize(const std::string& name) const {
    std::lock_guard lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
    return st.size;
}

// Takes no lock itself, since the overload that does the work takes it.
std::optional<Bytes> ZipArchive::Read(const std::string& name, std::string* error) const {
    return Read(name, limits_.maxEntryBytes, error);
}

std::optional<std::uint64_t> ZipArchive::EntryCompressedSize(const std::string& name) const {
    std::lock_guard lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE)) return std::nullopt;
    return st.comp_size;
}

std::optional<Bytes> ZipArchive::Read(const std::string& name, std::uint64_t maxSize, std::string* error) const {
    return Read(name, maxSize, {}, error);
}

// Inflates in chunks and returns the content only when it is exactly as long as claimed. The
// inflated callback receives the running total after each chunk, not the chunk's size, and runs
// while the lock is held.
std::optional<Bytes> ZipArchive::Read(const std::string& name, std::uint64_t maxSize,
                                      const std::function<void(std::uint64_t)>& inflated, std::string* error) const {
    std::lock_guard lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return SetError(error, name + ": no such entry"), std::nullopt;
    // A caller can lower the archive's own cap for an entry but not raise it.
    const std::uint64_t cap = std::min(maxSize, limits_.maxEntryBytes);
    if (st.size > cap)
        return SetError(error, name + ": claims " + std::to_string(st.size) + " bytes, more than the cap of " +
                                   std::to_string(cap)),
               std::nullopt;
    zip_file_t* f = zip_fopen(archive_, name.c_str(), 0);
    if (!f) return SetError(error, name + ": " + zip_strerror(archive_)), std::nullopt;
    // Grown by what actually inflates, so a false claim costs no memory.
    constexpr size_t kChunk = 64 * 1024;
    Bytes out;
    out.reserve(static_cast<size_t>(std::min<std::uint64_t>(st.size, kChunk)));
    std::string failure;
    for (;;) {
        const size_t have = out.size();
        out.resize(have + kChunk);
        const zip_int64_t got = zip_fread(f, out.data() + have, kChunk);
        // Cuts the chunk back to what arrived. An error returns a negative count, which is treated
        // as 0 here so that the size stays valid.
        out.resize(have + static_cast<size_t>(std::max<zip_int64_t>(got, 0)));
        if (got < 0) {
            failure = name + ": damaged: " + zip_file_strerror(f);
            break;
        }
        // Checked after each chunk, so an entry that understates its size is stopped at most one
        // chunk past the claim.
        if (out.size() > st.size) {
            failure = name + ": inflates to more than the " + std::to_string(st.size) + " bytes it claims";
            break;
        }
        if (got > 0 && inflated) inflated(out.size());
        // Reading goes on until libzip reports the end instead of stopping at the claimed size, so
        // surplus data and a bad checksum at the end come to light.
        if (got == 0) {
            if (out.size() != st.size)
                failure = name + ": inflates to " + std::to_string(out.size()) + " bytes, not the " +
                          std::to_string(st.size) + " it claims";
            break;
        }
    }
    zip_fclose(f);
    if (!failure.empty()) return SetError(error, failure), std::nullopt;
    return out;
}

// Checks every name before writing anything, so one bad name leaves the folder untouched. A
// failure further on stops the extraction but leaves the entries already written.
bool ZipArchive::ExtractAll(const std::filesystem::path& folder, std::string* error) const {
    for (const auto& name : names_) {
        if (!IsSafeEntryName(name)) {
            SetError(error, "unsafe entry name: " + name);
            return false;
        }
    }
    std::uint64_t written = 0;
    for (const auto& name : names_) {
        std::string why;
        // back() is valid because the first loop refused empty names. A trailing slash marks a
        // folder, which has no content to read.
        if (name.back() == '/') {
            if (!MakeFolderBeneath(folder, name, why)) return SetError(error, why), false;
            continue;
        }
        auto data = Read(name, &why);
        if (!data) return SetError(error, "cannot read entry " + why), false;
        // Counts bytes that really inflated, and is tested before the entry is written.
        written += data->size();
        if (written > limits_.maxTotalBytes)
            return SetError(error, "the entries inflate to more than " + std::to_string(limits_.maxTotalBytes) +
                                       " bytes together, the cap of one archive"),
                   false;
        std::string_view bytes(reinterpret_cast<const char*>(data->data()), data->size());
        if (!WriteFileBeneath(folder, name, bytes, why)) return SetError(error, why), false;
    }
    return true;
}

// Only queues the entry; its name is checked when the archive is committed.
void ZipWriter::Add(std::string name, Bytes data, bool compress) {
    entries_.push_back({std::move(name), std::move(data), compress});
}

bool ZipWriter::AddEntries(zip* z, std::string* error) const {
    for (const auto& e : entries_) {
        // The source refers to the entry's bytes without copying them, and libzip reads them only
        // in zip_close. entries_ must therefore stay unchanged until the archive is closed.
        zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        // With the overwrite flag a later entry replaces an earlier one of the same name. Success
        // hands the source to the archive; after a failure it must be freed here.
        zip_int64_t idx = src ? zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            if (src) zip_source_free(src);
            SetError(error, e.name + ": " + zip_strerror(z));
            return false;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // Fixed times keep rebuilt archives byte-identical.
        zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), 315532800, 0);
    }
    return true;
}

namespace {
// libzip writes nothing for an archive without entries: the bare end record.
constexpr uint8_t kEmptyArchive[22] = {0x50, 0x4b, 0x05, 0x06};
}  // namespace

// Builds the archive beside the target, "a.zip" as "a.zip.tmp", and renames it once complete, so a
// failed write leaves an existing target as it was.
bool ZipWriter::Commit(std::string* error) {
    for (const auto& e : entries_)
        if (!IsSafeEntryName(e.name)) return SetError(error, "unsafe entry name: " + e.name), false;
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    std::error_code ec;
    // Errors here and from creating the folder are not examined: a missing leftover is normal, and
    // a missing folder shows up when the temporary file is opened.
    std::filesystem::remove(tmp, ec);
    if (!file_.parent_path().empty()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (entries_.empty()) {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(kEmptyArchive), sizeof kEmptyArchive);
        if (!out) return SetError(error, "cannot write " + tmp.string()), false;
    } else {
        int code = 0;
        zip* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!z) return SetError(error, tmp.string() + ": " + ZipErrorText(code)), false;
        if (!AddEntries(z, error)) {
            zip_discard(z);
            return false;
        }
        // The compressing and writing happen in this call. When it fails the handle stays open, so
        // its error text can still be read and it must then be discarded.
        if (zip_close(z) != 0) {
            SetError(error, std::string("write ") + tmp.string() + ": " + zip_strerror(z));
            zip_discard(z);
            return false;
        }
    }
    // Replaces an existing file of that name; ec is cleared on success, so earlier ignored errors
    // do not count.
    std::filesystem::rename(tmp, file_, ec);
    if (ec) return SetError(error, file_.string() + ": " + ec.message()), false;
    return true;
}

// Does the same work as Commit, but lets libzip write into a growable memory source instead of a
// file.
std::optional<Bytes> ZipWriter::CommitToBytes(std::string* error) {
    for (const auto& e : entries_)
        if (!IsSafeEntryName(e.name)) return SetError(error, "unsafe entry name: " + e.name), std::nullopt;
    if (entries_.empty()) return Bytes(std::begin(kEmptyArchive), std::end(kEmptyArchive));
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip* z = src ? zip_open_from_source(src, ZIP_TRUNCATE, &e) : nullptr;
    if (!z) {
        SetError(error, zip_error_strerror(&e));
        zip_error_fini(&e);
        if (src) zip_source_free(src);
        return std::nullopt;
    }
    zip_error_fini(&e);
    // Adds a second reference: the archive's own goes with zip_close or zip_discard, and this one
    // is released by zip_source_free on each path below.
    zip_source_keep(src);  // the written bytes are read back from it after the close
    if (!AddEntries(z, error)) {
        zip_discard(z);
        zip_source_free(src);
        return std::nullopt;
    }
    if (zip_close(z) != 0) {
        SetError(error, std::string("write archive in memory: ") + zip_strerror(z));
        zip_discard(z);
        zip_source_free(src);
        return std::nullopt;
    }
    std::optional<Bytes> out;
    if (zip_source_open(src) == 0) {
        // Seeking to the end and asking for the position gives the archive's size, and the second
        // seek returns to the start for reading.
        if (zip_source_seek(src, 0, SEEK_END) == 0) {
            const zip_int64_t size = zip_source_tell(src);
            if (size >= 0 && zip_source_seek(src, 0, SEEK_SET) == 0) {
                Bytes bytes(static_cast<size_t>(size));
                // A short or failed read leaves the result empty, which is reported as an error
                // below.
                if (zip_source_read(src, bytes.data(), bytes.size()) == size) out = std::move(bytes);
            }
        }
        zip_source_close(src);
    }
    zip_source_free(src);
    if (!out) SetError(error, "cannot read back the archive written in memory");
    return out;
}

}  // namespace engine
