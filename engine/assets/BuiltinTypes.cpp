// The asset types the engine decodes itself.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/codec/Json.h"

namespace engine {
namespace {


// The JSON decoders below go through this helper and turn an empty optional into a failed result
// of their own.
std::optional<Json> JsonOf(const AssetSource& src) {
    return JsonText::Parse(JsonText::StripBom(ToString(src.bytes)));
}

AssetList Text(const AssetSource& src) { return {std::make_shared<TextAsset>(src.name, src.bytes)}; }

AssetList Data(const AssetSource& src) {
    auto json = JsonOf(src);
    if (!json) return {};
    return {std::make_shared<DataAsset>(src.name, std::move(*json))};
}

// Valid JSON that FromJson rejects also gives an empty list, which matters because this decoder is
// registered for files without a suffix.
AssetList Manifest(const AssetSource& src) {
    auto json = JsonOf(src);
    if (!json) return {};
    auto m = AssetBundleManifest::FromJson(src.name, *json);
    if (!m) return {};
    return {m};
}

AssetList Picture(const AssetSource& src) {
    if (auto t = Texture2D::DecodePng(src.name, src.bytes)) return {t};
    return {};
}

// A picture is one sprite covering it, pivot in the centre, 100 pixels per unit.
AssetList PictureSprite(const AssetSource& src) {
    // Asks the store for the texture of the same entry instead of decoding src.bytes, so picture
    // decoding stays in one place.
    auto tex = src.store.Load<Texture2D>(src.entry);
    if (!tex) return {};
    auto s = Sprite::Create(tex, Rect(0, 0, static_cast<float>(tex->Width()), static_cast<float>(tex->Height())),
                            {0.5f, 0.5f}, 100, src.name);
    if (!s) return {};
    return {s};
}

// Builds the whole atlas or nothing: a malformed header, a missing texture, an unnamed sprite or a
// rect that Sprite::Create refuses makes the result null.
std::shared_ptr<SpriteAtlas> Atlas(const AssetSource& src) {
    auto json = JsonOf(src);
    if (!json || !json->is_object() || !json->value("texture", Json()).is_string() ||
        !json->value("sprites", Json()).is_array())
        return nullptr;
    // The texture name is relative to the atlas's own folder: ui/hud.spriteatlas gives "ui/".
    // Without a slash, npos + 1 wraps to 0 and the folder is empty.
    std::string folder = src.entry.substr(0, src.entry.find_last_of('/') + 1);
    auto tex = src.store.Load<Texture2D>(folder + (*json)["texture"].get<std::string>());
    if (!tex) return nullptr;
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (const auto& e : (*json)["sprites"]) {
        // Reads element i of a number array and falls back for a missing key, a short array or a
        // non-number. A missing rect thus gets width 0, which Sprite::Create refuses, while a
        // missing pivot becomes the centre.
        auto num = [&](const char* key, size_t i, float fallback) {
            const Json& v = e.value(key, Json());
            return v.is_array() && v.size() > i && v[i].is_number() ? v[i].get<float>() : fallback;
        };
        // Must come before the first call of num, whose keyed lookup needs an object.
        if (!e.is_object() || !e.value("name", Json()).is_string()) return nullptr;
        auto s = Sprite::Create(tex, Rect(num("rect", 0, 0), num("rect", 1, 0), num("rect", 2, 0), num("rect", 3, 0)),
                                {num("pivot", 0, 0.5f), num("pivot", 1, 0.5f)},
                                e.value("pixelsPerUnit", Json(100.0)).is_number() ? e.value("pixelsPerUnit", 100.0f) : 100,
                                e["name"].get<std::string>());
        if (!s) return nullptr;
        s->SetBorder({num("border", 0, 0), num("border", 1, 0), num("border", 2, 0), num("border", 3, 0)});
        sprites.push_back(std::move(s));
    }
    return std::make_shared<SpriteAtlas>(src.name, std::move(sprites));
}

AssetList AtlasAsset(const AssetSource& src) {
    if (auto a = Atlas(src)) return {a};
    return {};
}

AssetList AtlasSprites(const AssetSource& src) {
    // Takes the sprites from the atlas asset of the same entry, so the atlas text is interpreted
    // in one function only.
    auto atlas = src.store.Load<SpriteAtlas>(src.entry);
    if (!atlas) return {};
    return AssetList(atlas->GetSprites().begin(), atlas->GetSprites().end());
}

AssetList Sound(const AssetSource& src) {
    if (auto c = AudioClip::DecodeWav(src.name, src.bytes)) return {c};
    return {};
}

AssetList FontAsset(const AssetSource& src) {
    auto json = JsonOf(src);
    if (!json || !json->is_object()) return {};
    // Zero and negative values fall back too, so the metrics stay positive. They are fractions of
    // the font size: 0.55 at size 20 is 11 pixels.
    auto num = [&](const char* key, float fallback) {
        const Json& v = json->value(key, Json());
        return v.is_number() && v.get<float>() > 0 ? v.get<float>() : fallback;
    };
    return {std::make_shared<Font>(src.name, num("narrowAdvance", 0.55f), num("wideAdvance", 1.0f),
                                   num("lineSpacing", 1.15f))};
}

}  // namespace

// Runs on first use of the registry, possibly while the program starts: it uses no
// statics of this file.
void RegisterBuiltinAssetTypes() {
    // Locals rather than file-level constants, which might not be constructed yet when this runs.
    const std::vector<std::string> kPictureSuffixes = {".png", ".jpg", ".jpeg", ".tga", ".bmp"};
    const std::vector<std::string> kTextSuffixes = {".txt", ".json", ".xml", ".bytes", ".csv", ".tsv",
                                                    ".html", ".htm", ".yaml", ".md", ".fnt"};
    AssetTypes::Register<Texture2D>(kPictureSuffixes, Picture, true);
    AssetTypes::Register<Sprite>(kPictureSuffixes, PictureSprite, false);
    AssetTypes::Register<SpriteAtlas>({".spriteatlas"}, AtlasAsset, true);
    AssetTypes::Register<Sprite>({".spriteatlas"}, AtlasSprites, false);
    AssetTypes::Register<Font>({".font"}, FontAsset, true);
    AssetTypes::Register<AudioClip>({".wav"}, Sound, true);
    // The empty suffix is registered twice, here with true and for TextAsset below with false. No
    // suffix gets true twice in this function.
    AssetTypes::Register<AssetBundleManifest>({""}, Manifest, true);
    AssetTypes::Register<TextAsset>(kTextSuffixes, Text, true);
    // Templates, scenes and materials are JSON text until their own types take them.
    AssetTypes::Register<TextAsset>({".asset", "", ".tpl", ".scene", ".mat"}, Text, false);
    AssetTypes::Register<DataAsset>({".asset"}, Data, true);
}

}  // namespace engine
