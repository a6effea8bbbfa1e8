/*
 * Turns a portrait text into a picture inside an engine::Image and settles which portrait the
 * player has. SourceOf reduces a text to something AvatarManager can fetch, Load fetches and shows
 * it, and LoadOwn puts a one-picture cache in PlayeData in front of Load for the player's own
 * portrait. ChooseOnce writes its result into the same PlayeData record that OwnText reads, so the
 * server's values must be there first, which OwnKnown reports.
 */
#include "player/Portrait.h"

#include <cstdint>

#include "core/TextParse.h"
#include "engine/Format.h"
#include "engine/Random.h"
#include "engine/ui/Graphic.h"
#include "player/AvatarManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "ui/AyncSpriteLoader.h"

namespace Portrait {

namespace {

bool IsBuiltin(int64_t n) { return n >= 1 && n <= 6; }

}  // namespace

std::string SourceOf(const std::string& text, bool emptyIsFirst) {
    if (text.empty()) return emptyIsFirst ? "1" : std::string();
    // The portrait manager fetches only https and shows portrait 1 for any other address.
    if (AvatarLoader::IsWebAddress(text)) return text;
    // A text that is no whole number counts as 1.
    const int64_t n = KStore::TextParse::Int64(text).value_or(1);
    // "3" gives "3", "abc" was turned into 1 above and gives "1", while "0" and "7" give the empty
    // text.
    return IsBuiltin(n) ? std::to_string(n) : std::string();
}

void Load(engine::Image* image, const std::string& text, bool emptyIsFirst, Placed placed) {
    const std::string source = SourceOf(text, emptyIsFirst);
    if (source.empty()) {
        if (placed) placed(image ? image->sprite() : nullptr);
        return;
    }
    auto fetch = [source](AyncSpriteLoader::SpriteCallback done) {
        AvatarManager::Instance().GetAvatar(source, [source, done](std::shared_ptr<engine::Sprite> sprite) {
            // Falling back to portrait 1 is limited to web addresses. A built-in source without a
            // sprite passes the null on, so the fallback cannot repeat itself.
            if (sprite || !AvatarLoader::IsWebAddress(source)) done(std::move(sprite));
            else AvatarManager::Instance().GetAvatar("1", done);
        });
    };
    // Without an image the picture is still fetched and handed to `placed`, so a caller can ask
    // for the sprite alone.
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

std::string OwnText() {
    const PlayeData& p = PlayeData::Instance();
    if (!p.showIconUrl.empty()) return p.showIconUrl;
    return IsBuiltin(p.playerShowIconId) ? std::to_string(p.playerShowIconId) : std::string();
}

bool OwnKnown() {
    const PlayeData& p = PlayeData::Instance();
    return p.showIconUrlRead && p.playerShowIconIdRead;
}

void ChooseOnce() {
    PlayeData& p = PlayeData::Instance();
    // The assignment to showIconUrl further down makes later calls return here, which is what
    // limits the choice to once.
    if (!OwnKnown() || !p.showIconUrl.empty()) return;
    PlayerSystem& player = PlayerSystem::Instance();
    // With a stored number 4 the draw is skipped and "4" is sent as the portrait; with 0 a number
    // is drawn and saved first.
    if (!IsBuiltin(p.playerShowIconId)) {
        p.playerShowIconId = engine::Random::Range(1, 7);
        // The name given with the portrait is the player's from the server's answer on, on every
        // screen (the record is read again only at the next login).
        const std::string name = engine::Format("玩家{0}", p.playerId);
        player.SendMessage_PlayerEdit(1, name, 0, [name] {
            PlayeData& record = PlayeData::Instance();
            // A nickname set while the answer was under way is left alone.
            if (record.nickName.empty()) record.nickName = name;
        });
        player.Save(PlayerSystem::playerShowIconId_Name, std::to_string(p.playerShowIconId));
    }
    p.showIconUrl = std::to_string(p.playerShowIconId);
    player.SendMessage_PlayerEdit(8, p.showIconUrl, 0, nullptr);
}

void LoadOwn(engine::Image* image, Placed placed) {
    PlayeData& p = PlayeData::Instance();
    const std::string text = OwnText();
    if (image && p.mtSprite && p.mtSpriteSource == text) {
        std::shared_ptr<engine::Sprite> kept = p.mtSprite;
        AyncSpriteLoader::LoadHide(
            image, [kept](AyncSpriteLoader::SpriteCallback done) { done(kept); },
            [placed](engine::Image* shown) {
                if (placed) placed(shown ? shown->sprite() : nullptr);
            });
        return;
    }
    // Only a picture loaded for a portrait the player has is kept, and only while it is theirs.
    const bool keep = !SourceOf(text, false).empty();
    Load(image, text, true, [text, keep, placed](std::shared_ptr<engine::Sprite> sprite) {
        // Compared again because the portrait may have changed during the load; a late picture
        // still reaches `placed` but is not stored.
        if (keep && sprite && text == OwnText()) {
            PlayeData& record = PlayeData::Instance();
            record.mtSprite = sprite;
            record.mtSpriteSource = text;
        }
        if (placed) placed(std::move(sprite));
    });
}

}  // namespace Portrait
