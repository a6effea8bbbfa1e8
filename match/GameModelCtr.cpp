/*
 * Maps a match mode to the path of its object-set template; modes without a case here share
 * CommonObj, and PVP uses the fruit set when the model type is 2.
 */
#include "match/GameModelCtr.h"

ENGINE_REGISTER_COMPONENT(GameModelCtr);

std::string GameModelCtr::TemplatePath(GameType mode, int pvpModelType) {
    const std::string folder = "UI/Prefab/GameModelCtrObj/";
    switch (mode) {
        case GameType::FruitsMode: return folder + "FruitsObj";
        case GameType::ShoesMode: return folder + "ShoesObj";
        case GameType::LipstickMode: return folder + "LipstickObj";
        case GameType::WFoodMode: return folder + "WFoodObj";
        case GameType::PVPMode: return folder + (pvpModelType == 2 ? "FruitsObj" : "CommonObj");
        default: return folder + "CommonObj";
    }
}
