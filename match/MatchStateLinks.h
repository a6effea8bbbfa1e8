#pragma once
// Fills the match state's links to the match: the HUD it opens, the mode it reads, the
// warm-up stage it applies and the object set it hands to the controller; and the start-up
// object's link to the running match's background time; and the match's services: its record
// kept in step with the player's, the server reports and key-value saves, the settings, the
// analytics events and leaving the match for a menu screen.
namespace MatchStateLinks {
void Install();
}
