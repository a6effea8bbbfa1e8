// contentpack --content <content folder> --out <package folder> [--web <web delivery folder>]
#include <cstring>
#include <iostream>

#include "tools/contentpack/ContentPack.h"

int main(int argc, char** argv) {
    std::filesystem::path content, out, web;
    // Arguments are taken in pairs. An unknown option is skipped with its value, and a last option
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--content") == 0) content = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else if (std::strcmp(argv[i], "--web") == 0) web = argv[i + 1];
    }
    if (content.empty() || out.empty()) {
        std::cerr << "usage: contentpack --content <folder> --out <package folder>\n";
        return 2;
    }
    // Messages are printed even when the build succeeds; only `ok` decides the exit code.
    auto r = contentpack::Build(content, out);
    for (const auto& e : r.errors) std::cerr << e << "\n";
    if (!r.ok) return 1;
    // The web folder is made from the finished package, so it waits for a successful Build. Exit
    // codes are 2 for usage and 1 for a failed build.
    if (!web.empty() && !contentpack::BuildWebFolder(out, web, r.errors)) {
        for (const auto& e : r.errors) std::cerr << e << "\n";
        return 1;
    }
    std::cout << "contentpack: " << r.bundles.size() << " bundles, " << r.placeholders.size() << " placeholder sprites\n";
    return 0;
}
