/*
 * Holds compile-time constants only: layer numbers for the engine's objects and line-end strings
 * for text output.
 */
#pragma once
// The engine's 32 object layers by number.
namespace KStore {

// The values run from 0 to 31 without a gap or a repeat, so each can serve as a bit position in a
// 32-bit mask: UI, at 5, gives 1 << 5 = 32.
struct LayerDefine {
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int Ignore_Raycast = 2;
    static constexpr int Layer3 = 3;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int Layer6 = 6;
    static constexpr int Layer7 = 7;
    static constexpr int PostProcessing = 8;
    static constexpr int batching = 9;
    // The value is 10, whatever the digits in the name suggest; 9 is batching.
    static constexpr int layer09 = 10;
    static constexpr int UI_Depth_Bg = 11;
    static constexpr int UI_Depth_MainBack = 12;
    static constexpr int UI_Depth_MainFront = 13;
    static constexpr int UI_Depth_Transitions = 14;
    static constexpr int Effect = 15;
    static constexpr int note = 16;
    static constexpr int Scope_of_activities = 17;
    static constexpr int trashCan = 18;
    static constexpr int match = 19;
    static constexpr int guo = 20;
    static constexpr int Layer21 = 21;
    static constexpr int Layer22 = 22;
    static constexpr int Layer23 = 23;
    static constexpr int Layer24 = 24;
    static constexpr int Layer25 = 25;
    static constexpr int Layer26 = 26;
    static constexpr int Layer27 = 27;
    static constexpr int Layer28 = 28;
    static constexpr int Layer29 = 29;
    static constexpr int Layer30 = 30;
    static constexpr int Layer31 = 31;
};

// DEFAULT equals Unix, so text built with it ends its lines with a single \n.
struct NewLine {
    static constexpr const char* Windows = "\r\n";
    static constexpr const char* Unix = "\n";
    static constexpr const char* DEFAULT = "\n";  // this platform's own line end
};

}  // namespace KStore
