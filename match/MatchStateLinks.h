#pragma once
// Fills the match state's links to the match: the HUD it opens, the mode it reads, the
// warm-up stage it applies and the object set it hands to the controller.
namespace MatchStateLinks {
void Install();
}
