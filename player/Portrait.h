#pragma once
// Head portraits as every screen shows them (the menu, personal data, matchmaking, the duel
// and its results): a portrait text is a web address or a built-in portrait number 1 to 6.
// A picture comes from the web only over https, through the portrait manager (certificate and
// host checked, size and time capped); any other address, and a download that fails, shows
// built-in portrait 1. The player's own portrait is one text, chosen once and kept.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace Portrait {

using Placed = std::function<void(std::shared_ptr<engine::Sprite>)>;

// What is loaded for a portrait text: a web address as it is (the portrait manager fetches
// only https and shows portrait 1 for any other); a whole number 1 to 6 as it is; a text that is not a whole number "1"; the empty text "1"
// when `emptyIsFirst`; anything else nothing (the empty text).
std::string SourceOf(const std::string& text, bool emptyIsFirst);

// Loads the portrait of `text` into `image` (hidden until it has arrived) and hands the
// picture the image then shows to `placed`: at once, the image's own, when nothing is loaded.
void Load(engine::Image* image, const std::string& text, bool emptyIsFirst, Placed placed);

// The player's own portrait text: the record's portrait, or while that is empty the built-in
// number chosen for the player; empty while the player has none.
std::string OwnText();

// Whether the player's portrait is known: the player info and the chosen built-in number have
// both been read from the server since start.
bool OwnKnown();

// A player known to have no portrait gets a built-in one drawn at random (with the nickname
// "玩家{0}"), saved as the chosen number and sent as the portrait; a chosen number the
// server's record lacks is sent again. Nothing happens before the portrait is known.
void ChooseOnce();

// The player's own portrait into `image` (the picture is kept in the record for reuse).
void LoadOwn(engine::Image* image, Placed placed = nullptr);

}  // namespace Portrait
