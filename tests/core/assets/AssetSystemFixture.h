#pragma once
// A package folder and a persistent data folder per test, and writers for a bundle set:
// bundles with their dependencies, the bundle table, the manifest, the resident list,
// packaged files and the asset table.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/Paths.h"
#include "engine/assets/AssetBundle.h"
#include "engine/codec/Json.h"
#include "engine/codec/Zip.h"
#include "tests/support/RuntimeTest.h"
#include "tools/tablepack/TablePack.h"

class AssetSystemTest : public engine::testing::RuntimeTest {
protected:
    using Entries = std::map<std::string, std::string>;

    void SetUp() override {
        RuntimeTest::SetUp();
        root_ = engine::Paths::PersistentDataDir() /
                ("assets-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root_);
        package_ = root_ / "package";
        data_ = root_ / "data";
        std::filesystem::create_directories(package_ / "StreamingAssets" / "AssetBundles");
        std::filesystem::create_directories(data_);
        engine::Paths::SetPackageDir(package_);
        engine::Paths::SetPersistentDataDir(data_);
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        engine::Paths::ResetOverrides();
    }

    static void WriteText(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::filesystem::path BundleDir() const { return package_ / "StreamingAssets" / "AssetBundles"; }
    std::filesystem::path DownloadDir() const { return data_ / "http_res" / "AssetBundles"; }

    static void WriteZip(const std::filesystem::path& p, const Entries& entries) {
        std::filesystem::create_directories(p.parent_path());
        engine::ZipWriter w(p);
        for (const auto& [entry, content] : entries) w.Add(entry, engine::ToBytes(content));
        EXPECT_TRUE(w.Commit());
    }
    // A packaged bundle; its table rows map "Assets/Res/<entry>" to the entry.
    void Bundle(const std::string& name, const Entries& entries, std::vector<std::string> deps = {}) {
        WriteZip(BundleDir() / name, entries);
        manifest_[name] = engine::Json{{"dependencies", deps}, {"hash", ""}, {"crc", 0}};
        for (const auto& [entry, content] : entries)
            table_.push_back({{"id", "Assets/Res/" + entry}, {"abn", name}, {"path", entry}});
    }
    void TableRow(const std::string& key, const std::string& bundle, const std::string& asset) {
        table_.push_back({{"id", key}, {"abn", bundle}, {"path", asset}});
    }
    // Writes the manifest bundle and the table bundle (call after the bundles).
    void Finish() {
        WriteZip(BundleDir() / "AssetBundles",
                 {{"AssetBundleManifest", engine::JsonText::Write(engine::Json{{"bundles", manifest_}}, false)}});
        WriteZip(BundleDir() / "bundletable",
                 {{"BundleTable.asset", engine::JsonText::Write(engine::Json{{"listBundleTable", table_}}, false)}});
    }
    void Resident(const std::string& json) { WriteText(BundleDir() / "ResidentBundles.json", json); }
    void PackageFile(const std::string& rel, const std::string& text) { WriteText(package_ / rel, text); }
    // The asset table as the packer writes it: rows of id, dir, name, suffix.
    void AssetTable(const std::string& rows) {
        auto bytes = tablepack::Encode(
            tablepack::ParseTsv("id:int:key\tdir:string\tname:string\tsuffix:string\n" + rows, "assets.tsv"));
        WriteText(package_ / "Data" / "Table" / "assets.bytes", engine::ToString(bytes));
    }
    // A template file's text: one object with the name.
    static std::string Tpl(const std::string& name) { return R"({"name":")" + name + R"("})"; }

    std::filesystem::path root_, package_, data_;
    engine::Json manifest_ = engine::Json::object();
    engine::Json table_ = engine::Json::array();
};
