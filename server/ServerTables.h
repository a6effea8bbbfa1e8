#pragma once
// The game tables the server needs, read from the package like the client reads them: duel
// levels, daily topics with their time windows, skins, regions, items and the duel clock of
// the game tuning table. The server holds no copy of content rows of its own.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gameserver {

struct PvpLevelRow {
    int level_id = 0;
    int model_type = 1;
    int model_num = 0;   // pairs each side must clear
    int game_time = 0;   // seconds
    int leve_weight = 0; // chance of being picked; 0 never
};

struct TopicRow {
    int id = 0;
    std::string times;  // "yyyy/M/d HH:mm:ss~yyyy/M/d HH:mm:ss", UTC+8 wall clock
};

// A row of the segment reward track: the trophy score that unlocks it and its items with
// their counts, in table order.
struct SegmentRewardRow {
    int classScore = 0;
    std::vector<std::pair<int, int>> items;
};

struct SkinRow {
    int getSkin = 0;  // how it is obtained: 0 owned from the start, 1 videos, 2 invites, 3 challenge, 4 gold, 5 segments
    int price = 0;    // gold, for a skin bought with gold
};

class ServerTables {
public:
    // The duel clock when the game tuning row is missing (the client's own default).
    static constexpr int kDefaultPvpGameTimeSec = 900;

    // The package's tables ("Data/Table/<name>.bytes" in the package folder). None, with
    // `error` naming every table that cannot be read or holds no usable row, when the server
    // cannot run on them. Not thread-safe: call before serving.
    static std::optional<ServerTables> FromPackage(std::string* error);

    std::vector<PvpLevelRow> pvpLevels;
    std::vector<TopicRow> topics;
    std::set<int> skinIds;
    std::map<int, SkinRow> skins;
    std::set<int> itemIds;
    std::map<int, int> itemTypes;  // item id -> what granting it does (2: a skin)
    // The largest single gold gain a client can be given by a match payout (a multiplier of
    // at most 5 on the match's gold, the PVP triple) or a table's gift row; the unlimited-time
    // reward and gift codes are the caller's to add.
    int64_t maxTableGoldGrant = 0;
    // The same for diamonds (item 10002): the largest count a shop or segment reward row
    // names.
    int64_t maxTableDiamondGrant = 0;
    std::vector<SegmentRewardRow> segmentRewards;
    int regionCount = 0;  // region ids 0 .. regionCount-1; ids 1 .. regionCount-1 can be chosen
    // Seconds of a duel: `pvpMode_gameTime` of the game tuning row.
    int pvpGameTimeSec = kDefaultPvpGameTimeSec;

    const PvpLevelRow* PvpLevel(int levelId) const;
    // Picks a level by weight from `draw` in [0, 1); an empty row when no level has a weight.
    const PvpLevelRow& PickPvpLevel(double draw) const;
    // Today's topic: the last row whose window holds `utcMs` (both ends exclusive), else the
    // first row's id, else 1.
    int TopicIdAt(int64_t utcMs) const;
    bool IsRegion(int id) const { return id >= 0 && id < regionCount; }
    bool IsChoosableRegion(int id) const { return id >= 1 && id < regionCount; }
    bool IsSkin(int id) const { return skinIds.count(id) != 0; }
    const SkinRow* Skin(int id) const {
        auto it = skins.find(id);
        return it == skins.end() ? nullptr : &it->second;
    }
    bool IsItem(int id) const { return itemIds.count(id) != 0; }
    const SegmentRewardRow* SegmentReward(int classScore) const;
    // The lowest trophy score whose segment reward holds the item; none when no row does.
    std::optional<int> SegmentScoreOf(int item) const;

    // Parses one end of a topic window ("2026/12/27 08:00:00", UTC+8) into UTC milliseconds.
    static std::optional<int64_t> ParseUtc8Time(const std::string& text);
};

}  // namespace gameserver
