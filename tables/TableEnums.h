#pragma once
// Enumerations whose values the config tables store: province ids of the "region" table
// (the change-region list offers 1 to 34) and the quality levels of a "QualitySettings"
// row. Names as the game spells them ("Hight" included).

// Province codes the server uses; also the ids of the "region" table.
enum class RegionType : int {
    Unknown = 0,
    Beijing = 1,
    Tianjin = 2,
    Shanghai = 3,
    Chongqing = 4,
    Hebei = 5,
    Shanxi = 6,
    Neimenggu = 7,
    Liaoning = 8,
    Jilin = 9,
    Heilongjiang = 10,
    Jiangsu = 11,
    Zhejiang = 12,
    Anhui = 13,
    Fujian = 14,
    Jiangxi = 15,
    Shandong = 16,
    Henan = 17,
    Hubei = 18,
    Hunan = 19,
    Guangdong = 20,
    Guangxi = 21,
    Hainan = 22,
    Sichuan = 23,
    Guizhou = 24,
    Yunnan = 25,
    Xizang = 26,
    ShanXi = 27,
    Gansu = 28,
    Qinghai = 29,
    Ningxia = 30,
    Xinjiang = 31,
    Xianggang = 32,
    Aomen = 33,
    Taiwan = 34,
};

// `texture` of a quality row: textures at one quarter, one half and full size.
enum class ETextureQuality : int { Low = 0, Mid = 1, Hight = 2 };
// `resolution` of a quality row: a reduced, a middle and the full rendering resolution.
enum class EResolutionQuality : int { Low = 0, Mid = 1, Hight = 2 };
// `AndroidframeRate` of a quality row: 45 or 60 frames a second (any non-zero value
// counts as Hight).
enum class EFrameRateQuality : int { Low = 0, Hight = 1 };
