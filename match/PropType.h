/*
 * Numbers the props and turns a number back into its name through a table indexed by the value.
 */
#pragma once
// The props of a match. The names are the words of the duel's prop-use record.
enum class PropType {
    FrozenProp = 0,
    JumpProp = 1,
    AutoFlyInProp = 2,
    GlowProp = 3,
    Prop_add_time = 4,
    Prop_eliminate = 5,
    HenshinProp = 6,
    IceboundProp = 7,
    MetamorphosisProp = 8,
    NightFallsProp = 9,
    FallProp = 10,
    ImmuneInterferenceProp = 11,
    BoosterInvalidProp = 12,
    HoodwinkTheTruth = 13,
};

inline const char* PropTypeName(PropType p) {
    // The order must follow the enum, as the value is the index. A new prop needs its name at the
    // same place and a higher bound below.
    static const char* const names[] = {"FrozenProp",        "JumpProp",          "AutoFlyInProp",
                                        "GlowProp",          "Prop_add_time",     "Prop_eliminate",
                                        "HenshinProp",       "IceboundProp",      "MetamorphosisProp",
                                        "NightFallsProp",    "FallProp",          "ImmuneInterferenceProp",
                                        "BoosterInvalidProp", "HoodwinkTheTruth"};
    const int i = static_cast<int>(p);
    // 7 gives "IceboundProp"; -1 or 14, cast from a plain number, gives an empty string.
    return i >= 0 && i < 14 ? names[i] : "";
}
