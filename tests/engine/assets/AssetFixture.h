#pragma once
// A fresh package folder per test, and helpers that write files and bundles into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/codec/Zip.h"

class AssetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        package_ = engine::Paths::PersistentDataDir() /
                   ("package-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(package_);
        std::filesystem::create_directories(package_);
        engine::Paths::SetPackageDir(package_);
    }
    void TearDown() override {
        engine::Runtime::Reset();
        engine::Paths::ResetOverrides();
    }

    void WriteFile(const std::string& rel, const std::string& content) {
        auto p = package_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    void WriteFile(const std::string& rel, const engine::Bytes& content) {
        WriteFile(rel, engine::ToString(content));
    }
    std::filesystem::path WriteBundle(const std::string& name, const std::map<std::string, std::string>& entries) {
        auto p = package_ / "StreamingAssets" / "AssetBundles" / name;
        engine::ZipWriter w(p);
        for (const auto& [entry, content] : entries) w.Add(entry, engine::ToBytes(content));
        EXPECT_TRUE(w.Commit());
        return p;
    }

    std::filesystem::path package_;
};
