/*
 * Checks how a bundle name is mapped to one of its packed variants: first by the active list, then
 * by the first variant seen, with a warning. The mapper keeps its lists between calls, so the
 * order of the steps matters.
 */
#include <gtest/gtest.h>

#include "core/VariantMapper.h"
#include "engine/Log.h"

using KStore::VariantMapper;

TEST(VariantMapperTest, ActiveVariantsThenFuzzyMatch) {
    VariantMapper mapper(std::vector<std::string>{"a.abk.hd", "a.abk.sd", "b.abk.sd"});
    // Order is priority: sd wins although hd was packed first, even when hd is asked for by name.
    std::vector<std::string> active{"sd", "hd"};
    mapper.ActivateVariants(&active);
    EXPECT_EQ(mapper.RemapVariantName("a.abk"), "a.abk.sd");
    EXPECT_EQ(mapper.RemapVariantName("a.abk.hd"), "a.abk.sd");
    std::vector<std::string> single{""};
    mapper.ActivateVariants(&single);  // keeps the earlier list
    EXPECT_EQ(mapper.RemapVariantName("b.abk"), "b.abk.sd");
    EXPECT_EQ(mapper.RemapVariantName("plain.abk"), "plain.abk");
    EXPECT_EQ(mapper.RemapVariantName("noext"), "noext");
    // The unknown suffix is ignored, and the siblings come back in packed order.
    EXPECT_EQ(mapper.GetAllPackedAssetBundleNamesWithVariant("a.abk.xx"),
              (std::vector<std::string>{"a.abk.hd", "a.abk.sd"}));
    EXPECT_TRUE(mapper.HasVariant("a.abk.hd"));
    EXPECT_FALSE(mapper.HasVariant("plain.abk"));
    EXPECT_TRUE(mapper.CheckVariantPacked("b.abk", ".sd"));
    EXPECT_FALSE(mapper.CheckVariantPacked("b.abk", ".hd"));
    // hd took index 0 and sd index 1, in the order first seen.
    EXPECT_EQ(mapper.GetVariantIndex(".new"), 2);  // testing an unseen variant appends it
}

TEST(VariantMapperTest, WithoutActiveListTheFirstSeenVariantAndAWarning) {
    engine::LogCapture log;
    VariantMapper mapper(std::vector<std::string>{"a.abk.hd", "a.abk.sd"});
    EXPECT_EQ(mapper.RemapVariantName("a.abk"), "a.abk.hd");
    EXPECT_TRUE(log.Has("已激活的变体匹配失败，模糊匹配成功，请正确设置激活列表以消除此警告。remapVariantName=a.abk.hd, "
                        "activedVariant=[]"));
    // No bundle has this variant, so the fuzzy match decides again.
    std::vector<std::string> active{"ld"};
    mapper.ActivateVariants(&active);
    // Cleared so that the first warning cannot satisfy the check below.
    log.Clear();
    EXPECT_EQ(mapper.RemapVariantName("a.abk"), "a.abk.hd");
    EXPECT_TRUE(log.HasSubstring("activedVariant=[.ld]"));
    EXPECT_EQ(VariantMapper::GetBundleNameWithoutVariant("x.abk"), "x.abk");
    EXPECT_EQ(VariantMapper::GetBundleNameWithoutVariant("x.abk.v"), "x.abk");
}
