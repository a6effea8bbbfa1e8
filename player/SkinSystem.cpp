/*
 * Keeps the list of skins and their unlock flags in step with the Skin table, the save record and
 * the server's replies. After LoadData or SaveData the record and this system share one list, so
 * an unlock made here shows in the record too. HaveAllTiaozhanSkin fills the pool of pointers that
 * both random draws read, so it has to run before them, and again once the list has changed.
 * Server replies only add unlocks.
 */
#include "player/SkinSystem.h"

#include <sstream>

#include "Skin.pb.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"
#include "tables/CSVTables.h"

std::string SkinSystem::httpServerUrl() { return PlayerNet::ServerUrl(); }

void SkinSystem::InitData() {
    // A fresh record starts from a fresh list: after a record that could not be read, the
    // skins of the one loaded before are not kept beside the new ones.
    data = std::make_shared<SkinSaveData>();
    auto rows = CSVSkin::GetAllDic(true);
    if (!rows) return;
    // A row with getSkin 0 starts unlocked, every other one locked, and the count starts at 0.
    for (const auto& [key, row] : *rows)
        if (row) data->allSkinData.push_back({row->id(), row->getSkin() == 0, 0});
}

void SkinSystem::LoadData(SaveDataGame& save) {
    // A record without a skin part gets an empty one, which AfterLoad then fills from the table.
    if (!save.skinSaveData) save.skinSaveData = std::make_shared<SkinSaveData>();
    data = save.skinSaveData;
}

void SkinSystem::AfterLoad() {
    auto rows = CSVSkin::GetAllDic(true);
    if (!rows) return;
    for (const auto& [key, row] : *rows) {
        if (!row) continue;
        // A table row that the loaded list lacks joins it as locked; an id already there keeps its
        // saved state and is not listed twice.
        bool known = std::any_of(data->allSkinData.begin(), data->allSkinData.end(),
                                 [&](const SkinData& s) { return s.skinId == row->id(); });
        if (!known) data->allSkinData.push_back({row->id(), false, 0});
    }
}

void SkinSystem::GetSkin(int _skinId) {
    for (auto& s : data->allSkinData)
        if (s.skinId == _skinId) s.unlock = true;
}

// An empty list also counts as having all skins.
bool SkinSystem::HaveAllSkin() const {
    return std::all_of(data->allSkinData.begin(), data->allSkinData.end(), [](const SkinData& s) { return s.unlock; });
}

// The pool holds pointers into data's list, not copies, so it must be refilled after InitData,
// LoadData, AfterLoad or ClearData before anything reads it again.
std::vector<SkinData*>& SkinSystem::HaveAllTiaozhanSkin() {
    notOwnedSkinDatas.clear();
    auto rows = CSVSkin::GetAllDic(true);
    for (auto& s : data->allSkinData) {
        if (s.unlock || !rows) continue;
        const auto* row = rows->Find(CSVHelper::GetKey(s.skinId));
        if (row && *row && (*row)->getSkin() == 3) notOwnedSkinDatas.push_back(&s);
    }
    return notOwnedSkinDatas;
}

std::optional<int> SkinSystem::RandomSkinId() const {
    if (notOwnedSkinDatas.empty()) return std::nullopt;
    return notOwnedSkinDatas[engine::Random::Range(0, static_cast<int>(notOwnedSkinDatas.size()))]->skinId;
}

// Puts each pooled skin into the list as many times as its weight, so a plain even draw follows
// the weights: weights 3 and 1 make four entries and chances of 3/4 and 1/4. A weight of 0 or less
// is never drawn.
std::optional<int> SkinSystem::RandomSkinIdWeight() {
    notOwnedSkinDatas_weight.clear();
    auto rows = CSVSkin::GetAllDic(true);
    for (auto* s : notOwnedSkinDatas) {
        const auto* row = rows ? rows->Find(CSVHelper::GetKey(s->skinId)) : nullptr;
        if (!row || !*row) continue;
        for (int i = 0; i < (*row)->challengeSkinWeight(); ++i) notOwnedSkinDatas_weight.push_back(s);
    }
    engine::Log::Info("未获得皮肤数量" + std::to_string(notOwnedSkinDatas.size()));
    engine::Log::Info("未获得皮肤权重数量" + std::to_string(notOwnedSkinDatas_weight.size()));
    if (notOwnedSkinDatas_weight.empty()) return std::nullopt;
    return notOwnedSkinDatas_weight[engine::Random::Range(0, static_cast<int>(notOwnedSkinDatas_weight.size()))]->skinId;
}

void SkinSystem::ShuaXinAdvSkin() {
    advSkinIds.clear();
    auto rows = CSVSkin::GetAllDic(true);
    if (!rows) return;
    for (const auto& [key, row] : *rows)
        if (row && row->getSkin() == 1) advSkinIds.push_back(row->id());
    // One request goes out per skin. The id is captured by value and looked up in data when the
    // reply comes, so a reply after a reload writes to the new list.
    for (int id : advSkinIds) {
        // Each reply sets only its own skin; a missing key keeps the skin's saved count.
        PlayerSystem::Instance().SendMessage_PlayerDataGetSkin(std::to_string(id), [this, id](std::optional<int> count) {
            if (!count) return;
            for (auto& s : data->allSkinData)
                if (s.skinId == id) s.advNum = *count;
        });
    }
}

namespace {

std::string Describe(const PBNS::S2CSkinList& list) {
    std::ostringstream out;
    for (const auto& s : list.skininfos()) out << s.id() << ":" << s.getway() << " ";
    return out.str();
}

// Posts the request behind the loading overlay; a request that cannot be built or sent is
// logged under `what` and the overlay taken away again. False then.
bool PostBehindOverlay(const PlayerNet::Message& request, std::function<void(PlayerNet::Reply)> onReply,
                       const char* what) {
    PlayerNet::ShowLoading();
    try {
        PlayerNet::Post(request, std::move(onReply));
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(what) + e.what());
        PlayerNet::HideLoading();
        return false;
    }
}

}  // namespace

// A given action is told true once a list has been read, and false for any other reply or when the
// request could not be sent.
void SkinSystem::SendMessage_SkinList(std::function<void(bool)> action) {
    const bool sent = PostBehindOverlay(PBNS::C2SSkinList(), [this, action](PlayerNet::Reply reply) {
        PlayerNet::HideLoading();
        const auto* list = PlayerNet::As<PBNS::S2CSkinList>(reply);
        if (!list) {
            if (action) action(false);
            return;
        }
        engine::Log::Info("皮肤:我所有已获取的:" + Describe(*list));
        // Only adds unlocks: a skin missing from the server's list keeps its local state.
        for (const auto& info : list->skininfos()) GetSkin(info.id());
        if (list->skininfos_size() > 0) {
            hasSkin20001 = true;
            PlayeData::Instance().CompleteTheNoviceGuide = true;
        }
        if (action) action(true);
    }, "SendMessage_RankInfo: ");
    if (!sent && action) action(false);
}

// The action runs only on the expected reply. A server notice is toasted instead, and any other
// reply just takes the overlay away.
void SkinSystem::SendMessage_SkinNew(int skinId, int getWay, std::function<void()> action) {
    PBNS::C2SSkinNew skinNew;
    skinNew.mutable_skininfo()->set_id(skinId);
    skinNew.mutable_skininfo()->set_getway(getWay);
    PlayerNet::ShowLoading();
    PlayerNet::Post(skinNew, [action](PlayerNet::Reply reply) {
        PlayerNet::HideLoading();
        if (PlayerNet::As<PBNS::S2CSkinNew>(reply)) {
            if (action) action();
        } else if (const auto* push = PlayerNet::Push(reply)) {
            PlayerNet::Toast(push->resultinfo());
        }
    });
}

// The action means that a list was read, not that 20001 is in it; callers look at hasSkin20001 for
// that. Without a list, or when sending fails, it does not run.
void SkinSystem::SendMessage_SkinHas20001(std::function<void()> action) {
    PostBehindOverlay(PBNS::C2SSkinList(), [action](PlayerNet::Reply reply) {
        PlayerNet::HideLoading();
        const auto* list = PlayerNet::As<PBNS::S2CSkinList>(reply);
        if (!list) return;
        for (const auto& info : list->skininfos())
            if (info.id() == 20001) {
                hasSkin20001 = true;
                PlayeData::Instance().CompleteTheNoviceGuide = true;
            }
        if (action) action();
    }, "SendMessage_SkinHas20001: ");
}
