/*
 * Asks the server for the province ranking and the unlimited-time ranking and keeps the results
 * for the screens. A window of provinces is not stored here: its reply starts a routine that
 * passes it to TablePanelCtr::FillTables, and tableCoroutine and corStates track these routines so
 * that StopTableFills can end them. The unlimited-time reply replaces the stored list and the
 * player's own entry together. A reply of the wrong type leaves the stored data untouched.
 */
#include "pvp/RankSystem.h"

#include "core/RoutineRunner.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "pvp/PVPSystem.h"
#include "pvp/TableObjects.h"
#include "ui/UIManager.h"

std::vector<engine::RoutineHandle> RankSystem::tableCoroutine;
// Keyed by the id of the routine handle, so it has to be changed together with tableCoroutine.
std::map<int, std::shared_ptr<RankSystem::CorState>> RankSystem::corStates;

namespace {

using PlayerNet::Reply;

// The fill bookkeeping is forgotten with the runtime.
void HookReset() {
    // Both containers are static and would otherwise keep handles of routines from before the
    // reset.
    static const bool hooked = (engine::Runtime::AddResetHook([] {
                                    RankSystem::tableCoroutine.clear();
                                    RankSystem::corStates.clear();
                                }),
                                true);
    (void)hooked;
}

// Builds the log text, for example [1,12,340] for rank 1, province 12 and 340 passes.
std::string ListText(const std::vector<PBNS::RankInfoBase>& list) {
    std::string out;
    for (const auto& r : list)
        out += "[" + std::to_string(r.rankindex()) + "," + std::to_string(r.provinceorteamid()) + "," +
               std::to_string(r.passcount()) + "]";
    return out;
}

bool MenuOpen() {
    UIManager* ui = UIManager::Instance();
    return ui && ui->IsHasUI(EUIType::UIMatchMain);
}

}  // namespace

void RankSystem::SendMessage_RankList(Done action) {
    PlayerNet::ShowLoading();
    PlayerNet::Post(PBNS::C2SRankList(), [action](Reply reply) {
        PlayerNet::HideLoading();
        const auto* r = PlayerNet::As<PBNS::S2CRankList>(reply);
        if (!r) {
            // A failed list is reported with false; the two requests further down stay silent
            // instead.
            if (action) action(false);
            return;
        }
        std::vector<PBNS::RankInfoBase> list(r->rankinfobases().begin(), r->rankinfobases().end());
        engine::Log::Info("排行榜简要信息：" + ListText(list));
        PlayeData& p = PlayeData::Instance();
        // When the player's province is not in the list, provinceRank keeps its earlier value.
        for (const auto& e : list)
            if (e.provinceorteamid() == p.provinceId) p.provinceRank = e.rankindex();
        Instance().rankInfoBases = std::move(list);
        if (action) action(true);
    });
}

void RankSystem::SendMessage_RankInfo(int start, int end, Action action) {
    PBNS::C2SRankInfo req;
    req.set_rankindexstart(start);
    req.set_rankindexend(end);
    HookReset();
    PlayerNet::Post(req, [action](Reply reply) {
        const auto* r = PlayerNet::As<PBNS::S2CRankInfo>(reply);
        // With the main menu closed the reply is dropped and action is not called.
        if (!r || !MenuOpen()) return;
        auto state = std::make_shared<CorState>();
        // The routine can run on after this callback has returned, so it gets its own copy of the
        // reply.
        auto copy = std::make_shared<const PBNS::S2CRankInfo>(*r);
        engine::RoutineHandle h = KStore::RoutineRunner::Run(DealS2CRankInfo(copy, state));
        if (h) {
            tableCoroutine.push_back(h);
            corStates[h.id] = state;
        }
        if (action) action();
    });
}

void RankSystem::StopTableFills() {
    for (const engine::RoutineHandle& h : tableCoroutine) KStore::RoutineRunner::Stop(h);
    tableCoroutine.clear();
    corStates.clear();
}

engine::Routine RankSystem::DealS2CRankInfo(std::shared_ptr<const PBNS::S2CRankInfo> ddd,
                                            std::shared_ptr<CorState> state) {
    TablePanelCtr::FillTables(*ddd);
    // Each fill stops and forgets the fills that finished before it.
    for (size_t i = tableCoroutine.size(); i-- > 0;) {
        // Walking backwards keeps the indices still to be visited valid when an entry is erased.
        const engine::RoutineHandle h = tableCoroutine[i];
        auto found = corStates.find(h.id);
        if (found == corStates.end() || !found->second->isOver) continue;
        KStore::RoutineRunner::Stop(h);
        corStates.erase(found);
        tableCoroutine.erase(tableCoroutine.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Set after the sweep above, so that a fill does not find itself finished and stop its own
    // routine; a later fill removes it.
    state->isOver = true;
    co_await engine::NextFrame{};
}

UnlimitedTimeRankSystem::UnlimitedTimeRankData UnlimitedTimeRankSystem::Record(const PBNS::GeneraldutyRankInfo& info) {
    UnlimitedTimeRankData d;
    d.rankIndex = info.rankindex();
    d.score = info.score();
    if (info.has_playerinfo()) {
        const PBNS::PlayerInfoShow& show = info.playerinfo();
        // Keeps the low 32 bits, so a uid of 4294967295 is stored as -1.
        d.uid = static_cast<int32_t>(static_cast<uint32_t>(show.uid()));
        d.playerName = PvpText::Capped(show.showname(), PvpText::kMaxName);
        d.showIconUrl = PvpText::Capped(show.showiconurl(), PvpText::kMaxUrl);
    }
    return d;
}

void UnlimitedTimeRankSystem::TakeReply(const PBNS::S2CGeneraldutyRankInfo& reply) {
    unlimitedTimeRankDatas.clear();
    // A reply without the player's own entry reads as an empty one.
    MyUnlimitedTimeRankData = reply.has_myrankinfo() ? Record(reply.myrankinfo()) : UnlimitedTimeRankData{};
    int cut = 0;
    for (int i = 0; i < reply.rankinfos_size(); ++i) {
        const PBNS::GeneraldutyRankInfo& e = reply.rankinfos(i);
        // Index 49 is the 50th entry. If it scores 300, a 51st with 300 is kept and a 52nd with
        // 290 ends the loop; this counts on the reply being sorted from the best score down.
        if (i == 49) cut = e.score();
        if (i >= 50 && e.score() < cut) break;
        unlimitedTimeRankDatas.push_back(Record(e));
    }
}

void UnlimitedTimeRankSystem::SendMessage_GeneraldutyRankInfo(int start, int end, Action action) {
    PBNS::C2SGeneraldutyRankInfo req;
    req.set_ranktype(PBNS::UNLIMITED_TIME);
    req.set_rankindexstart(start);
    req.set_rankindexend(end);
    PlayerNet::ShowLoading();
    PlayerNet::Post(req, [action](Reply reply) {
        PlayerNet::HideLoading();
        const auto* r = PlayerNet::As<PBNS::S2CGeneraldutyRankInfo>(reply);
        // The loading display is already hidden here, so a failed reply cannot leave it open.
        if (!r) return;
        Instance().TakeReply(*r);
        if (action) action();
    });
}
