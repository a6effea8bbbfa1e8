#pragma once
// Fills the match state's links to the match: the HUD it opens, the mode it reads, the
// warm-up stage it applies and the object set it hands to the controller; and the start-up
// object's link to the running match's background time.
namespace MatchStateLinks {
void Install();
}
