/*
 * Sends the topic requests and copies what the replies hold into the player record and the two
 * dish lists, then tells the caller through its callback. Requests go through one helper, which
 * covers the screen with the loading overlay until the reply comes and passes on null when no
 * usable reply arrived. Data is stored before the success callback runs, so a screen can read the
 * record inside it. Apart from this, today's topic can also be reckoned from the table's time
 * windows and the last known server time.
 */
#include "pvp/TopicSystem.h"

#include "core/TimeUtil.h"
#include "engine/Log.h"
#include "player/CommonSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "tables/CSVTables.h"

namespace {

using PlayerNet::Reply;

// Every topic request shows the overlay and every reply hides it first, whatever it is; a
// server notice counts as no reply, and nothing is toasted.
template <typename T>
void Request(const google::protobuf::Message& request, std::function<void(const T*)> onReply) {
    PlayerNet::ShowLoading();
    PlayerNet::Post(request, [onReply](Reply reply) {
        PlayerNet::HideLoading();
        onReply(PlayerNet::As<T>(reply));
    });
}

// Appends without emptying `out`, so the caller clears it first.
void FillDishes(const PBNS::TopicCampInfo& camp, std::vector<PBNS::SkinInfo>& out) {
    for (const PBNS::SkinInfo& s : camp.skininfos()) {
        if (s.id() == 0 || s.id() == 20001) continue;
        out.push_back(s);
        engine::Log::Info("话题阵营菜品: " + std::to_string(s.id()) + " x" + std::to_string(s.count()));
    }
}

}  // namespace

// The result refers into `reply` or to the shared default message, so it must not be kept longer
// than the reply.
const PBNS::TopicCampInfo& TopicSystem::Camp(const PBNS::S2CTopicCampMain& reply, int index) {
    if (index >= 0 && index < reply.campinfo_size()) return reply.campinfo(index);
    return PBNS::TopicCampInfo::default_instance();
}

void TopicSystem::TakeCampMain(const PBNS::S2CTopicCampMain& reply) {
    const PBNS::TopicCampInfo& a = Camp(reply, 0);
    const PBNS::TopicCampInfo& b = Camp(reply, 1);
    PlayeData& p = PlayeData::Instance();
    p.team1PassCount = a.passcount();
    p.team2PassCount = b.passcount();
    p.team1PlayCount = a.playcount();
    p.team2PlayCount = b.playcount();
    // Cleared before filling; otherwise a second reply would add its dishes after those of the
    // first.
    teamASkinInfo.clear();
    teamBSkinInfo.clear();
    FillDishes(a, teamASkinInfo);
    FillDishes(b, teamBSkinInfo);
}

void TopicSystem::TakeTeamPass(const PBNS::S2CTopicCampMain& reply) {
    PlayeData& p = PlayeData::Instance();
    p.team1PassCount = Camp(reply, 0).passcount();
    p.team2PassCount = Camp(reply, 1).passcount();
}

void TopicSystem::SendMessage_TopicMain(Done action) {
    Request<PBNS::S2CTopicMain>(PBNS::C2STopicMain(), [action](const PBNS::S2CTopicMain* r) {
        if (!r) {
            if (action) action(false);
            return;
        }
        PlayeData& p = PlayeData::Instance();
        p.TodayTopicExcelId = r->todayexcelid();
        p.todayCamp = static_cast<int>(r->myteam());
        if (action) action(true);
    });
}

void TopicSystem::SendMessage_TopicJion(int myTram, Action action, Action failed) {
    PBNS::C2STopicJoin req;
    req.set_myteam(static_cast<PBNS::TopicTeam>(myTram));
    Request<PBNS::S2CTopicJoin>(req, [action, failed](const PBNS::S2CTopicJoin* r) {
        if (!r) {
            if (failed) failed();
            return;
        }
        // The camp is taken from the reply, not from `myTram`, so the record follows the server if
        // the two differ.
        PlayeData::Instance().todayCamp = static_cast<int>(r->myteam());
        if (action) action();
    });
}

void TopicSystem::SendMessage_TopicCampMain(int form, int to, Action action, Action failed) {
    PBNS::C2STopicCampMain req;
    req.set_showplayerindexstart(form);
    req.set_rankplayerindexend(to);
    Request<PBNS::S2CTopicCampMain>(req, [action, failed](const PBNS::S2CTopicCampMain* r) {
        if (!r) {
            if (failed) failed();
            return;
        }
        Instance().TakeCampMain(*r);
        if (action) action();
    });
}

void TopicSystem::SendMessage_TeamPass(Done action) {
    PBNS::C2STopicCampMain req;
    req.set_showplayerindexstart(1);
    req.set_rankplayerindexend(2);
    Request<PBNS::S2CTopicCampMain>(req, [action](const PBNS::S2CTopicCampMain* r) {
        if (!r) {
            if (action) action(false);
            return;
        }
        // Play counts and dish lists keep the values of the last full reply.
        TakeTeamPass(*r);
        if (action) action(true);
    });
}

// ---- today's topic by the table ----------------------------------------------------------

int64_t TodayTopicSystem::curServerTime() const { return CommonSystem::todayTopicServerTime; }

// Scans the whole table without stopping at a match, which is why the last matching row wins. With
// a window from 100 to 200, seconds 101 to 199 match, while 100 and 200 do not.
int TodayTopicSystem::TopicAt(int64_t seconds) {
    int found = 0;
    auto all = CSVTopic::GetAllDic(true);
    if (!all) return 0;
    for (const auto& [key, row] : *all) {
        (void)key;
        const std::string& times = row->times();
        const size_t cut = times.find('~');
        // A row without '~', or with a side that does not parse, is skipped rather than ending the
        // search.
        if (cut == std::string::npos) continue;
        const auto start = KStore::TimeUtil::GetUTCTimeStempFromTimeZoneString(times.substr(0, cut));
        const auto end = KStore::TimeUtil::GetUTCTimeStempFromTimeZoneString(times.substr(cut + 1));
        if (!start || !end) continue;
        if (static_cast<int64_t>(*start) < seconds && seconds < static_cast<int64_t>(*end)) {
            engine::Log::Info("今日话题：" + std::to_string(row->id()) + " " + times);
            found = row->id();
        }
    }
    return found;
}

void TodayTopicSystem::GetTodayTopicID() {
    // The reply only serves the next call.
    CommonSystem::Instance().Recv_GetServerTime(nullptr);
    // Milliseconds become seconds here, since the windows are compared in seconds: 5999 becomes 5.
    // An id of 0 means no row matched and skips the assignment.
    if (const int id = TopicAt(curServerTime() / 1000)) PlayeData::Instance().TodayTopicExcelId = id;
}
