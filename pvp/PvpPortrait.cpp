/*
 * Turns a portrait text into a loadable source and puts its picture into an image, with built-in
 * portrait 1 as the fallback for a failed web download. Load relies on SourceOf, whose empty
 * result means that nothing is fetched.
 */
#include "pvp/PvpPortrait.h"

#include "engine/ui/Graphic.h"
#include "player/AvatarManager.h"
#include "pvp/PVPSystem.h"
#include "ui/AyncSpriteLoader.h"

namespace PvpPortrait {

std::string SourceOf(const std::string& url, bool emptyIsFirst) {
    if (url.empty()) return emptyIsFirst ? "1" : std::string();
    // The https test has to come before the plain http one, because every https address also
    // starts with http.
    if (url.rfind("https://", 0) == 0) return url;
    if (url.rfind("http", 0) == 0) return "1";
    int64_t n = 1;
    if (!PvpText::ParseWhole(url, n)) n = 1;
    // For example "4" stays "4", "cat" becomes "1" and "9" gives the empty text.
    return n >= 1 && n <= 6 ? std::to_string(n) : std::string();
}

void Load(engine::Image* image, const std::string& url, bool emptyIsFirst,
          std::function<void(std::shared_ptr<engine::Sprite>)> placed) {
    const std::string source = SourceOf(url, emptyIsFirst);
    if (source.empty()) {
        if (placed) placed(image ? image->sprite() : nullptr);
        return;
    }
    auto fetch = [source](AyncSpriteLoader::SpriteCallback done) {
        AvatarManager::Instance().GetAvatar(source, [source, done](std::shared_ptr<engine::Sprite> sprite) {
            // Only a web source falls back; a built-in portrait that fails passes its null on, so
            // no second request follows.
            if (sprite || !AvatarLoader::IsWebAddress(source)) done(std::move(sprite));
            else AvatarManager::Instance().GetAvatar("1", done);
        });
    };
    if (!image) {
        fetch([placed](std::shared_ptr<engine::Sprite> sprite) {
            if (placed) placed(std::move(sprite));
        });
        return;
    }
    AyncSpriteLoader::LoadHide(image, fetch, [placed](engine::Image* shown) {
        if (placed) placed(shown ? shown->sprite() : nullptr);
    });
}

}  // namespace PvpPortrait
