#pragma once
// What the in-match HUD shows of the props, kept apart from the HUD's screen: the state of a
// prop button, the first-match guide's passes and the forced prop guide.
#include <string>

#include "engine/Math.h"
#include "engine/Routine.h"

class MatchGameController;

// One prop button after a change of its count.
struct PropButtonView {
    bool plusShown = false;   // the plus badge: more can be had by video
    bool countShown = false;  // the count badge with countText
    std::string countText;
    bool grey = false;        // the icon takes the locked grey
    bool interactable = true;
};
PropButtonView PropButtonFor(int count, int videoCount, int videoLimit);
// The colour of a locked icon.
inline engine::Color PropButtonGrey() { return {0.65882355f, 0.65882355f, 0.65882355f, 1}; }

// Where the first-match guide's finger starts, in the scene: the partner of the object
// waiting in the door, else the second table object; none (the HUD's origin) when there
// is no such object.
bool NoviceGuideStart(const MatchGameController& g, engine::Vector3& world);
// The first-match guide: passes of the HUD's finger from an object to the door until the
// player has touched the screen and cleared two pairs. Ends as soon as the controller or
// the HUD is gone.
engine::Routine NoviceGuide();
// The forced prop guide (1 freeze, 2 jump, 3 auto fly-in, 4 glow): grants the prop, then
// holds the match and lets only that prop's button be pressed, through the guide overlay.
void UsePropGuide(int propType);
