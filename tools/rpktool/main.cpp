// rpktool pack <folder> <pack> [--hash md5|sha1|git] [--header-only] [--store]
// rpktool unpack <pack> <folder> [--no-validate]
// rpktool list <pack> [<listing file>]
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "hotupdate/rpk/RPK.h"
#include "hotupdate/rpk/ResourcesPacker.h"

using namespace KStore::RPK;

namespace {

int Usage() {
    std::cerr << "usage: rpktool pack <folder> <pack> [--hash md5|sha1|git] [--header-only] [--store]\n"
                 "       rpktool unpack <pack> <folder> [--no-validate]\n"
                 "       rpktool list <pack> [<listing file>]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::vector<std::string_view> plain;
    HashMethod method = HashMethod::MD5;
    bool headerOnly = false, store = false, validate = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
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
        } else if (args[i] == "--no-validate") {
            validate = false;
        } else if (args[i].substr(0, 2) == "--") {
            return Usage();
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.empty()) return Usage();
    std::string error;
    const std::string_view command = plain[0];
    if (command == "pack" && plain.size() == 3) {
        ResourcesPacker packer(store ? ResourcesPacker::COMPRESS_TYPE_UNCOMPRESS : ResourcesPacker::COMPRESS_TYPE_GZIP);
        if (!packer.Pack(std::filesystem::path(plain[1]), std::filesystem::path(plain[2]), !headerOnly, method, nullptr,
                         &error)) {
            std::cerr << "rpktool: " << error << "\n";
            return 1;
        }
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
    return Usage();
}
