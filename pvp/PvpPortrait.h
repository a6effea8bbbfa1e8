#pragma once
// The portraits of the duel cards (matchmaking screen, HUD, result screens): a portrait text
// is a web address or a built-in portrait number 1 to 6. A picture comes from the web only
// over https, through the portrait manager (certificate and host checked, size and time
// capped); any other address, and a download that fails, shows built-in portrait 1.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace PvpPortrait {

// What a card loads for a portrait text: an https address as it is; any other web address
// "1"; a whole number 1 to 6 as it is; a text that is not a whole number "1"; the empty text
// "1" when `emptyIsFirst`; anything else nothing (the empty text).
std::string SourceOf(const std::string& url, bool emptyIsFirst);

// Loads the portrait of `url` into `image` (hidden until it has arrived) and hands the
// picture the image then shows to `placed`: at once, the image's own, when nothing is loaded.
void Load(engine::Image* image, const std::string& url, bool emptyIsFirst,
          std::function<void(std::shared_ptr<engine::Sprite>)> placed);

}  // namespace PvpPortrait
