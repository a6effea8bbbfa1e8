#pragma once
// Pictures drawn by tests, written where a person can look at them:
// <temp>/pairtable-gfx/<name>.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/FileIO.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Bytes.h"

namespace engine::testing {

inline void SavePicture(const Texture2D& picture, const std::string& name) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "pairtable-gfx";
    std::filesystem::create_directories(dir);
    std::string why;
    EXPECT_TRUE(WriteFileAtomically(dir / (name + ".png"), ToString(picture.EncodeToPng()), why)) << why;
}

}  // namespace engine::testing
