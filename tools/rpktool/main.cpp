// rpktool pack <folder> <pack> [--hash md5|sha1|git] [--header-only] [--store] [--prefix P]
// rpktool unpack <pack> <folder> [--no-validate]
// rpktool list <pack> [<listing file>]
// rpktool publish <folder> <published folder> [--version N] [--update-type N] [--prefix P] [--sub-package]
//   packs the folder as resource version N (default: one above the newest published) into
//   "<published>/<N>/res.rpk" and writes "<published>/<N>/version.json" (the version, the
//   pack's path below a CDN base, the update type and the SHA-256 of the pack's header),
//   each through a temporary name, the version file last, so a server never lists a
//   version whose pack is unfinished. With --sub-package the folder is published as
//   sub-package N instead: "<published>/while_playing_update/<N>/<N>.rpk" and its
//   "version.json" beside it (the game server names its header digest).
// rpktool package-head <package folder>
//   writes the packaged hot-update archive "StreamingAssets/Data/KUData.zip" holding
//   "localHeadFile.dat", the header of the packaged bundles (pack paths "AssetBundles/..."),
//   and names it in the packaged file index.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AssetPathDefine.h"
#include "engine/FileIO.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "engine/codec/Zip.h"
#include "hotupdate/rpk/RPK.h"
#include "hotupdate/rpk/ResourcesPacker.h"

using namespace KStore::RPK;

namespace {

namespace fs = std::filesystem;

// Returns the exit code 2, so main can write `return Usage()`; work that fails returns 1.
int Usage() {
    std::cerr << "usage: rpktool pack <folder> <pack> [--hash md5|sha1|git] [--header-only] [--store] [--prefix P]\n"
                 "       rpktool unpack <pack> <folder> [--no-validate]\n"
                 "       rpktool list <pack> [<listing file>]\n"
                 "       rpktool publish <folder> <published folder> [--version N] [--update-type N] [--prefix P]"
                 " [--sub-package]\n"
                 "       rpktool package-head <package folder>\n";
    return 2;
}

// Accepts a whole, non-negative decimal number and nothing around it. "12a" stops at the 'a', so p
// is not the end of the text; "+5", " 5", "-3" and numbers beyond long long are refused too.
std::optional<long long> Number(std::string_view text) {
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

// The folder's packable files, their pack paths below `prefix` when one is given.
bool Pack(const ResourcesPacker& packer, const fs::path& folder, const fs::path& out, bool withBodies,
          HashMethod method, const std::string& prefix, std::string* error) {
    std::vector<fs::path> sources;
    std::vector<std::string> packed;
    // Fills two lists that run in parallel: the path on disk and the name in the pack. The prefix
    // changes the second alone, so with prefix "res" the file "a/b.bin" is read from the same
    // place but named "res/a/b.bin".
    ResourcesPacker::GetPackFiles(folder, sources, packed);
    if (!prefix.empty())
        for (auto& p : packed) p = prefix + "/" + p;
    return packer.Pack(sources, packed, out, withBodies, method, nullptr, error);
}

// The SHA-256 of a pack's header bytes, as the resource list and command 21 name it.
std::optional<std::string> HeaderDigest(const fs::path& pack, std::string* error) {
    // The header is parsed just for its length. The digest is then taken over the raw bytes from
    // the start of the file, not over a header written out anew, so it matches what is on disk.
    auto h = RPKHeader::ReadFile(pack, error);
    if (!h) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(h->headerLength), '\0');
    std::ifstream in(pack, std::ios::binary);
    // A file shorter than its stated header fails here instead of giving a digest padded with zero
    // bytes.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        if (error) *error = "cannot read the header of " + pack.string();
        return std::nullopt;
    }
    return engine::Digest::Sha256Hex(engine::AsBytes(bytes));
}

// Gives the highest numbered folder that holds a version.json, or 0 when there is none or the root
// cannot be read. With 3 complete and 4 lacking its version.json the result is 3, so the next
// publish takes 4 again. Names that are not numbers, such as "while_playing_update", do not count.
long long NewestPublished(const fs::path& root) {
    long long newest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (auto n = Number(it->path().filename().string()); n && fs::exists(it->path() / "version.json"))
            newest = std::max(newest, *n);
    return newest;
}

int Publish(const fs::path& folder, const fs::path& published, std::optional<long long> version, int updateType,
            const std::string& prefix, HashMethod method, bool subPackage) {
    // Sub-packages are numbered within their own root, apart from the resource versions.
    const fs::path root = subPackage ? published / "while_playing_update" : published;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::cerr << "rpktool: " << folder << " is not a folder\n";
        return 1;
    }
    // With nothing published yet the default is 0 + 1, so numbering starts at 1.
    const long long v = version.value_or(NewestPublished(root) + 1);
    const fs::path dir = root / std::to_string(v);
    // version.json marks a version as published, and a published one is not overwritten. A folder
    // left by a failed run has no such file and can be used again.
    if (fs::exists(dir / "version.json", ec)) {
        std::cerr << "rpktool: version " << v << " is published already\n";
        return 1;
    }
    fs::create_directories(dir, ec);
    std::string error;
    const std::string packName = subPackage ? std::to_string(v) + ".rpk" : "res.rpk";
    // The temporary name is in the target folder, so the rename stays within one file system and
    // does not have to copy.
    const fs::path pack = dir / packName, partial = dir / (packName + ".tmp");
    if (!Pack(ResourcesPacker::Default(), folder, partial, true, method, prefix, &error)) {
        std::cerr << "rpktool: " << error << "\n";
        return 1;
    }
    fs::rename(partial, pack, ec);
    // `ec` holds the result of the rename; when that failed the digest is skipped, and the message
    // below comes from `ec` instead of `error`.
    auto digest = ec ? std::nullopt : HeaderDigest(pack, &error);
    if (!digest) {
        std::cerr << "rpktool: " << (ec ? ec.message() : error) << "\n";
        return 1;
    }
    engine::OrderedJson record;
    record["version"] = v;
    // Built as text with forward slashes, not from a filesystem path, so it is the same on every
    // platform: "7/res.rpk", or "while_playing_update/7/7.rpk" for a sub-package.
    record["relative_path"] = (subPackage ? "while_playing_update/" : "") + std::to_string(v) + "/" + packName;
    record["updateType"] = updateType;
    record["headerDigest"] = *digest;
    // Written last: a failure in any step above leaves the folder without version.json, and
    // NewestPublished passes over it.
    if (!engine::WriteFileAtomically(dir / "version.json", record.dump(2), error)) {
        std::cerr << "rpktool: " << error << "\n";
        return 1;
    }
    std::cout << "rpktool: published " << (subPackage ? "sub-package " : "version ") << v << " at " << pack.string() << "\n";
    return 0;
}

// Packs the bundles' header without their bodies into a temporary file, moves its bytes into the
// zip, then makes sure the index lists the zip. It can be run again: an index that has the line
// already is not rewritten.
int PackageHead(const fs::path& package) {
    const fs::path streaming = package / "StreamingAssets";
    const fs::path bundles = streaming / KStore::AssetPathDefine::assetBundleFolder;
    const fs::path data = streaming / KStore::AssetPathDefine::dataFolderName;
    const std::string archiveName = KStore::AssetPathDefine::HotUpdateDataZipName();
    std::error_code ec;
    fs::create_directories(data, ec);
    std::string error;
    const fs::path head = data / "localHeadFile.dat.tmp";
    // The folder name is also the prefix, because names are collected relative to the bundles
    // folder while the header must hold paths that begin with it.
    if (!Pack(ResourcesPacker::Default(), bundles, head, false, HashMethod::MD5, KStore::AssetPathDefine::assetBundleFolder,
              &error)) {
        std::cerr << "rpktool: " << error << "\n";
        return 1;
    }
    auto bytes = engine::ReadFileBytes(head);
    // Removed before the read is checked, so the temporary file does not stay in the package when
    // reading it back fails.
    fs::remove(head, ec);
    if (!bytes) {
        std::cerr << "rpktool: cannot read the head file back\n";
        return 1;
    }
    engine::ZipWriter zip(data / archiveName);
    zip.Add("localHeadFile.dat", std::move(*bytes));
    if (!zip.Commit(&error)) {
        std::cerr << "rpktool: " << error << "\n";
        return 1;
    }
    // The packaged file index names every file of the streaming assets.
    const std::string line = std::string(KStore::AssetPathDefine::dataFolderName) + "/" + archiveName;
    // A missing index counts as empty, and the line added below then becomes its first.
    auto index = engine::ReadFileBytes(streaming / "index");
    std::string text = index ? engine::ToString(*index) : std::string();
    bool listed = false;
    // Compares whole lines, so a longer name that merely contains the archive's does not count.
    // `<=` lets an empty text or a last line without a newline through; for "a\nb" start goes 0,
    // 2, 4 and stops.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        listed |= text.compare(start, end - start, line) == 0;
        start = end + 1;
    }
    if (!listed) {
        // The newline goes before the new line, not after it, so the index does not end in one; an
        // empty index needs none.
        text += (text.empty() ? "" : "\n") + line;
        if (!engine::WriteFileAtomically(streaming / "index", text, error)) {
            std::cerr << "rpktool: " << error << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The views point into argv, which lasts as long as main.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::vector<std::string_view> plain;
    HashMethod method = HashMethod::MD5;
    bool headerOnly = false, store = false, validate = true, subPackage = false;
    std::string prefix;
    std::optional<long long> version;
    int updateType = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Options may stand anywhere among the operands. One that needs a value but comes last
        // fails its `i + 1` test, falls through to the "--" branch and ends in the usage text.
        // Options a command has no use for are accepted and ignored.
        if (args[i] == "--hash" && i + 1 < args.size()) {
            std::string_view m = args[++i];
            if (m == "md5") method = HashMethod::MD5;
            else if (m == "sha1") method = HashMethod::SHA1;
            else if (m == "git") method = HashMethod::GitHash;
            else return Usage();
        } else if (args[i] == "--header-only") {
            headerOnly = true;
        } else if (args[i] == "--store") {
            store = true;
        } else if (args[i] == "--sub-package") {
            subPackage = true;
        } else if (args[i] == "--no-validate") {
            validate = false;
        } else if (args[i] == "--prefix" && i + 1 < args.size()) {
            prefix = std::string(args[++i]);
            // Pack puts the slash between prefix and name itself, so one at either end would give
            // an empty path part. ".." is refused anywhere in the text, even inside a name.
            if (prefix.empty() || prefix.front() == '/' || prefix.back() == '/' || prefix.find("..") != std::string::npos)
                return Usage();
        } else if (args[i] == "--version" && i + 1 < args.size()) {
            version = Number(args[++i]);
            // 0 is what NewestPublished returns for "none", so it cannot be a version.
            if (!version || *version == 0) return Usage();
        } else if (args[i] == "--update-type" && i + 1 < args.size()) {
            auto n = Number(args[++i]);
            if (!n || *n > 2) return Usage();
            updateType = static_cast<int>(*n);
        } else if (args[i].substr(0, 2) == "--") {
            return Usage();
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.empty()) return Usage();
    std::string error;
    const std::string_view command = plain[0];
    // The command itself is plain[0], so a size of 3 means two operands.
    if (command == "pack" && plain.size() == 3) {
        ResourcesPacker packer(store ? ResourcesPacker::COMPRESS_TYPE_UNCOMPRESS : ResourcesPacker::COMPRESS_TYPE_GZIP);
        if (!Pack(packer, fs::path(plain[1]), fs::path(plain[2]), !headerOnly, method, prefix, &error)) {
            std::cerr << "rpktool: " << error << "\n";
            return 1;
        }
        // The header is read back from the finished file, so the figures printed are those on
        // disk, and a pack whose header cannot be read makes the command fail.
        auto h = RPKHeader::ReadFile(std::filesystem::path(plain[2]), &error);
        if (!h) {
            std::cerr << "rpktool: " << error << "\n";
            return 1;
        }
        std::cout << "rpktool: packed " << h->fileCount << " files, header " << h->headerLength << " bytes\n";
        return 0;
    }
    if (command == "unpack" && plain.size() == 3) {
        if (!ResourcesPacker::Default().UnPack(std::filesystem::path(plain[1]), std::filesystem::path(plain[2]),
                                               validate, nullptr, &error)) {
            std::cerr << "rpktool: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "list" && (plain.size() == 2 || plain.size() == 3)) {
        // With a listing file the output goes there and nothing is printed; without one it goes to
        // standard output.
        if (plain.size() == 3) {
            if (!ResourcesPacker::Default().ExtractHeaderInfo(std::filesystem::path(plain[1]),
                                                              std::filesystem::path(plain[2]), &error)) {
                std::cerr << "rpktool: " << error << "\n";
                return 1;
            }
            return 0;
        }
        auto h = RPKHeader::ReadFile(std::filesystem::path(plain[1]), &error);
        if (!h) {
            std::cerr << "rpktool: " << error << "\n";
            return 1;
        }
        std::cout << RPKDict(*h).ToString();
        return 0;
    }
    // Publish uses the default packer and writes the bodies, so --store and --header-only have no
    // effect on it.
    if (command == "publish" && plain.size() == 3)
        return Publish(fs::path(plain[1]), fs::path(plain[2]), version, updateType, prefix, method, subPackage);
    if (command == "package-head" && plain.size() == 2) return PackageHead(fs::path(plain[1]));
    // Reached by an unknown command and by a known one with the wrong number of operands.
    return Usage();
}
