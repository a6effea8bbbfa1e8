// tablepack <table.tsv> <out.bytes>   packs one table (a bad cell fails with file:line:column)
// tablepack --dump <table.bytes>      prints a packed table back as text
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "engine/FileIO.h"
#include "tools/tablepack/TablePack.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    // Both modes take two arguments after the program name, so the first one decides. A lone
    // --dump falls through to the usage text and exit code 2; real failures return 1.
    if (argc == 3 && std::string(argv[1]) == "--dump") {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::cerr << argv[2] << ": error: cannot open the file\n";
            return 1;
        }
        // Stream buffer iterators copy raw bytes; formatted extraction would skip those that look
        // like whitespace.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::cout << tablepack::Dump(fs::path(argv[2]).stem().string(), bytes);
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: tablepack <table.tsv> <out.bytes>\n       tablepack --dump <table.bytes>\n";
        return 2;
    }
    try {
        // Encoding finishes in memory before the output is touched, so a bad cell leaves an
        // earlier file as it was.
        auto bytes = tablepack::Encode(tablepack::ReadTsv(argv[1]));
        fs::path out = argv[2];
        // A bare name such as out.bytes has no parent folder to create.
        if (out.has_parent_path()) fs::create_directories(out.parent_path());
        std::string why;
        if (!engine::WriteFileAtomically(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why)) {
            std::cerr << out.string() << ": error: cannot write the file: " << why << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
