#pragma once
// The match modes, numbered as the server and the tables number them.
enum class GameType {
    None = 0,
    Main = 1,
    TodayTopic = 2,
    HellMode = 3,
    UnlimitedTime = 4,
    FruitsMode = 5,
    PVPMode = 6,
    ShoesMode = 7,
    LipstickMode = 8,
    WFoodMode = 9,
};
