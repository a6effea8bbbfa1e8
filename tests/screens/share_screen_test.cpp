// The share buttons over the package's templates: the share popup and the main menu hand a
// row of the share table (its title, text and picture) to the SDK's share call.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "engine/ui/Selectable.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchShare.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

struct Shared {
    std::string title, content, imgUrl;
    bool operator==(const Shared&) const = default;
};

// The SDK variant of a phone that can share: it keeps what it was asked to share.
class SharingSDK : public VeskNoneSDK {
public:
    explicit SharingSDK(std::vector<Shared>& out) : out_(out) {}
    using VeskSDKBase::ShareMessage;
    bool CanShareMessage() override { return true; }
    void ShareMessage(const std::string& title, const std::string& content, const std::string& imgUrl,
                      const std::string&, std::function<void(bool)> callback, float) override {
        out_.push_back({title, content, imgUrl});
        if (callback) callback(true);
    }

private:
    std::vector<Shared>& out_;
};

Shared RowOf(const CSVShare& row) {
    return {row.title(), row.content(), VeskSDKBase::ConvertShareImgUrl(row.imgUrl())};
}

class ShareScreenTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
        SDKManager::Instance().SetCurrentVeskSDK(std::make_unique<SharingSDK>(shared));
    }
    // Every row of the share table, as the SDK shares it.
    static std::vector<Shared> AllRows() {
        std::vector<Shared> rows;
        if (auto all = CSVShare::GetAllDic(false))
            for (size_t i = 0; i < all->Size(); ++i) rows.push_back(RowOf(*all->At(i).second));
        return rows;
    }
    static bool IsRow(const Shared& s) {
        const std::vector<Shared> rows = AllRows();
        return !s.title.empty() && std::find(rows.begin(), rows.end(), s) != rows.end();
    }
    std::vector<Shared> shared;
};

// Without a chosen row the popup's button shares a row of the table, never empty texts; a
// chosen row is shared as it stands. Either way the popup closes.
TEST_F(ShareScreenTest, ThePopupsButtonSharesARowOfTheShareTableAndCloses) {
    ASSERT_GE(AllRows().size(), 2u);
    auto chosen = CSVShare::GetShare(1003);
    ASSERT_TRUE(chosen);
    for (std::shared_ptr<CSVShare> row : {std::shared_ptr<CSVShare>(), chosen}) {
        UIMatchShare* share = UIManager::Instance()->OpenUI<UIMatchShare>();
        ASSERT_TRUE(share && share->shareBtn);
        share->curCSVShare = row;
        share->shareBtn->onClick.Invoke();
        ASSERT_EQ(shared.size(), 1u);
        if (row) {
            EXPECT_EQ(shared[0], RowOf(*row));
        } else {
            EXPECT_TRUE(IsRow(shared[0])) << "shared \"" << shared[0].title << "\" / \"" << shared[0].content << "\"";
        }
        EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchShare));
        shared.clear();
        Frames(1);
    }
}

// The main menu's share button shares one of the rows 1001 to 1007, by the same row form.
TEST_F(ShareScreenTest, TheMenusShareButtonSharesOneOfItsSevenRows) {
    UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
    ASSERT_NE(menu, nullptr);
    for (int seed : {1, 2, 3, 4}) {
        engine::Random::InitState(seed);
        menu->ShareBtnClick();
        ASSERT_EQ(shared.size(), 1u);
        bool known = false;
        for (int id = 1001; id <= 1007; ++id)
            if (auto row = CSVShare::GetShare(id)) known = known || shared[0] == RowOf(*row);
        EXPECT_TRUE(known) << "shared \"" << shared[0].title << "\" with " << shared[0].imgUrl;
        shared.clear();
    }
}

}  // namespace
