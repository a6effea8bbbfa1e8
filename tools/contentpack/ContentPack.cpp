/*
 * Turns a content folder into a package folder, and that package's bundles into a web folder.
 * Build gathers every source into one map keyed by path plus suffix, while templates, scenes,
 * clips and sprites.json also yield a list of references. Resolving that list draws pictures for
 * sprites that have none and records which asset uses which file, from which the bundle
 * dependencies follow. Problems are collected as messages rather than stopping at the first, and
 * the package folder is touched only when the gathering and resolving stages had none.
 * BuildWebFolder copies what Build left on disk, so it runs after it.
 */
#include "tools/contentpack/ContentPack.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "engine/Math.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetLayout.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "engine/codec/Zip.h"
#include "engine/render/AnimationClip.h"
#include "tools/contentpack/SpritePainter.h"

namespace contentpack {
namespace fs = std::filesystem;
using engine::Bytes;
using engine::Json;
namespace Layout = engine::AssetLayout;

namespace {

// Side in pixels of a drawn sprite whose entry gives no usable size, or that has no entry in
// sprites.json.
constexpr int kDefaultSpriteSize = 64;
// Compared exactly with an asset's suffix, dot included, to decide whether a file can satisfy a
// sprite reference.
const char* const kPictureSuffixes[] = {".png", ".jpg", ".jpeg", ".tga", ".bmp"};
// Matched against the end of a lower-cased key, so "mainTexture" counts as a "texture". Sprites
// are tested separately because a missing one is drawn instead of failing the build.
const char* const kRequiredKinds[] = {"template", "material", "clip", "font", "texture", "atlas"};

// One file to be packed. File() is both its key in the asset map and its place below the package
// folder, so two assets may share a path only if their suffixes differ.
struct Asset {
    std::string path;    // resources path, without suffix
    std::string suffix;  // with its dot
    std::string source;  // where it came from, for messages
    Bytes bytes;
    std::string sceneName;  // scenes only
    bool packaged = false;  // already in the package folder (the packed tables): bundled only
    std::string File() const { return path + suffix; }
};

// One asset naming another. An empty `from` means there is no referring asset (entries of
// sprites.json): the target must still resolve, but no dependency is recorded. `source` only
// serves messages.
struct Reference {
    std::string path;
    bool sprite;
    std::string from;  // resources path of the referring asset
    std::string source;
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// non-ASCII names can be where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The length test comes first so that the subtraction cannot wrap below zero when `tail` is longer
// than `s`.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An empty file gives empty bytes, while one that cannot be opened gives nullopt. Callers rely on
// the difference to treat some inputs, such as sprites.json and setup.xml, as optional.
std::optional<Bytes> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

bool WriteFile(const fs::path& p, const Bytes& bytes, std::vector<std::string>& errors) {
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, opening the file
    // below fails and that is what gets reported.
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) errors.push_back("contentpack: cannot write " + p.string());
    return static_cast<bool>(out);
}

// A folder that does not exist gives an empty list, so each content subfolder is optional.
std::vector<fs::path> FilesBelow(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) out.push_back(it->path());
    // Directory iteration has no defined order. Sorting fixes which of two clashing sources is
    // added first and the order of lines in the file index.
    std::sort(out.begin(), out.end());
    return out;
}

// generic_string gives forward slashes on every platform. BundleOf and the clip paths look for
// '/', and these strings become asset keys and bundle entry names.
std::string Relative(const fs::path& p, const fs::path& base) { return fs::relative(p, base).generic_string(); }

// Only the length of the lower-cased suffix is used, so the rest of the path keeps its letter
// case.
std::string StripSuffix(const std::string& rel) {
    std::string suffix = engine::LowerSuffix(rel);
    return rel.substr(0, rel.size() - suffix.size());
}

// The first folder picks the bundle: "UI/Icons/star" goes to "ui" plus the extension, and a path
// without a slash goes to "root". Lower-casing puts "UI/a" and "ui/b" in the same bundle.
std::string BundleOf(const std::string& path) {
    size_t slash = path.find('/');
    std::string folder = slash == std::string::npos ? "root" : path.substr(0, slash);
    return Lower(folder) + Layout::kBundleExtension;
}

// String fields whose key names an asset kind, anywhere in the document.
void CollectReferences(const Json& j, const Asset& owner, std::vector<Reference>& out) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            std::string k = Lower(key);
            // An empty string means no reference. It falls to the recursive call below, which does
            // nothing for a value that is neither object nor array.
            if (value.is_string() && !value.get<std::string>().empty()) {
                std::string v = value.get<std::string>();
                // The sprite test leaves the loop body early, so a field is recorded once, either
                // as a sprite or as a required asset.
                if (EndsWith(k, "sprite")) {
                    out.push_back({v, true, owner.path, owner.source});
                    continue;
                }
                for (const char* kind : kRequiredKinds)
                    if (EndsWith(k, kind)) {
                        out.push_back({v, false, owner.path, owner.source});
                        break;
                    }
            } else {
                CollectReferences(value, owner, out);
            }
        }
    } else if (j.is_array()) {
        // Bare strings in a list are not collected, since they have no key of their own. That is
        // why the "clips" lists are left to ClipCheck, which adds their references itself.
        for (const auto& v : j) CollectReferences(v, owner, out);
    }
}

// The animation components of a template or scene and the keyframed clips they list.
class ClipCheck {
public:
    // Keeps references to all four arguments, so they must outlive the object. Build uses it as a
    // temporary within one statement.
    ClipCheck(const std::map<std::string, std::shared_ptr<engine::AnimationClip>>& clips, const Asset& owner,
              std::vector<Reference>& refs, std::vector<std::string>& errors)
        : clips_(clips), owner_(owner), refs_(refs), errors_(errors) {}

    // A document with an "objects" list is walked as several roots; anything else is taken as a
    // single root object.
    void Document(const Json& doc) {
        if (doc.is_object() && doc.contains("objects") && doc["objects"].is_array()) {
            for (const auto& o : doc["objects"]) Object(o, "");
        } else {
            Object(doc, "");
        }
    }

private:
    // Follows names separated by '/' down the "children" lists, taking the first child that
    // matches at each step. For "Panel/Icon" it finds "Panel" among the node's children, then
    // "Icon" among that child's. Returns null as soon as one name is not found; the result points
    // into `node` and lives no longer than it.
    static const Json* Child(const Json& node, const std::string& path) {
        const Json* at = &node;
        size_t start = 0;
        while (at && start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            const Json* found = nullptr;
            if (auto children = at->find("children"); children != at->end() && children->is_array())
                for (const auto& c : *children)
                    if (c.is_object() && c.value("name", Json()) == part) {
                        found = &c;
                        break;
                    }
            at = found;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }

    // The object at `key` of `node`, or an empty one.
    static Json ObjectAt(const Json& node, const char* key) {
        // The const reference keeps the temporary returned by value() alive until the end of the
        // function. A missing key reads as null and so gives an empty object, on which callers can
        // go on calling value().
        const Json& v = node.value(key, Json());
        return v.is_object() ? v : Json::object();
    }

    static std::string NameOf(const Json& node) {
        const Json& name = node.value("name", Json());
        return name.is_string() ? name.get<std::string>() : std::string();
    }

    // True if at least one component has one of the listed types. Entries that are not objects are
    // passed over.
    static bool Has(const Json& node, std::initializer_list<const char*> types) {
        for (const auto& c : node.value("components", Json::array()))
            for (const char* t : types)
                if (c.is_object() && c.value("type", Json()) == t) return true;
        return false;
    }

    // Why the track cannot be applied under `node`, or empty.
    static std::string Unbound(const Json& node, const engine::ClipTrack& track) {
        // An empty track path means the object carrying the component itself, not a child.
        const Json* target = track.path.empty() ? &node : Child(node, track.path);
        if (!target) return "no child \"" + track.path + "\"";
        using P = engine::ClipProperty;
        bool ok = true;
        // Each listed property needs something on the target that can take it: a RectTransform for
        // the anchored position, a suitable component for colour, alpha or sprite. Other
        // properties pass once the target exists.
        switch (track.property) {
            case P::AnchoredPosition:
                ok = ObjectAt(*target, "transform").value("type", Json()) == "RectTransform";
                break;
            case P::Color: ok = Has(*target, {"Image", "RawImage", "Text", "SpriteRenderer"}); break;
            case P::Alpha: ok = Has(*target, {"Image", "RawImage", "Text", "SpriteRenderer", "CanvasGroup"}); break;
            case P::Sprite: ok = Has(*target, {"Image", "SpriteRenderer"}); break;
            default: break;
        }
        return ok ? std::string() : "\"" + NameOf(*target) + "\" has no " +
                                        engine::AnimationClip::PropertyName(track.property);
    }

    // Checks the Animation and Animator components of this object, then of its children. `where`
    // grows with each level, as in "/Root/Panel", so that a message points at the exact object.
    void Object(const Json& node, const std::string& parent) {
        if (!node.is_object()) return;
        const std::string where = parent + "/" + NameOf(node);
        for (const auto& c : node.value("components", Json::array())) {
            if (!c.is_object() || (c.value("type", Json()) != "Animation" && c.value("type", Json()) != "Animator")) continue;
            const Json list = ObjectAt(c, "fields").value("clips", Json::array());
            if (!list.is_array()) {
                errors_.push_back("contentpack: " + owner_.source + ": " + where + ": \"clips\" is not a list");
                continue;
            }
            for (const auto& entry : list) {
                // An entry that is not a string is looked up as an empty path, and the message
                // prints the raw entry through dump().
                std::string path = entry.is_string() ? entry.get<std::string>() : std::string();
                auto it = clips_.find(path);
                if (it == clips_.end()) {
                    errors_.push_back("contentpack: " + owner_.source + ": " + where + ": no clip " + entry.dump());
                    continue;
                }
                // Only a clip that was found becomes a reference, so an unknown one is reported
                // once here and not again as a missing asset. The reference makes the owner's
                // bundle depend on the clip's.
                refs_.push_back({path, false, owner_.path, owner_.source});
                // Tracks are tested against the object holding the component, so one clip may fit
                // one object and fail on another. Every track that does not fit gets its own
                // message.
                for (const auto& track : it->second->tracks()) {
                    std::string why = Unbound(node, track);
                    if (!why.empty())
                        errors_.push_back("contentpack: clip \"" + path + "\" on " + owner_.source + " " + where +
                                          ": track \"" + track.path + "\" " +
                                          engine::AnimationClip::PropertyName(track.property) + ": " + why);
                }
            }
        }
        for (const auto& child : node.value("children", Json::array())) Object(child, where);
    }

    const std::map<std::string, std::shared_ptr<engine::AnimationClip>>& clips_;
    const Asset& owner_;
    std::vector<Reference>& refs_;
    std::vector<std::string>& errors_;
};

// A stable colour per path, so placeholders are told apart on screen.
engine::Color ColorOfPath(const std::string& path) {
    Bytes d = engine::Digest::Md5(engine::AsBytes(path));
    // The remainder keeps each channel in 64 to 223, neither near black nor near white: a digest
    // byte of 200 gives 64 + 40 = 104. Alpha is full.
    return engine::Color::FromBytes(static_cast<uint8_t>(64 + d[0] % 160), static_cast<uint8_t>(64 + d[1] % 160),
                                    static_cast<uint8_t>(64 + d[2] % 160), 255);
}

// Needs a width and height of at least 1, because the frame loops index the first and last pixel
// of each row. Build ensures this with its clamp and its default size.
Bytes Placeholder(const std::string& path, int w, int h, engine::Color color) {
    engine::Texture2D tex(w, h, path);
    std::vector<engine::Color> pixels(static_cast<size_t>(w) * h, color);
    // A darker frame shows the placeholder's size.
    engine::Color edge(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a);
    // Colours the first and last row in one pass. At 64 by 64 the last row starts at index 63 * 64
    // = 4032. With a height of 1 both writes hit the same pixel.
    for (int x = 0; x < w; ++x) pixels[x] = pixels[static_cast<size_t>(h - 1) * w + x] = edge;
    for (int y = 0; y < h; ++y) pixels[static_cast<size_t>(y) * w] = pixels[static_cast<size_t>(y) * w + w - 1] = edge;
    tex.SetPixels(pixels);
    return tex.EncodeToPng();
}

// Packs the entries into one zip file at `file`, in the order given. A failed Commit is reported
// with the bundle's name and returned as false, which lets the caller leave the bundle out of its
// records.
bool WriteBundle(const fs::path& file, const std::vector<std::pair<std::string, Bytes>>& entries,
                 std::vector<std::string>& errors) {
    engine::ZipWriter w(file);
    for (const auto& [name, bytes] : entries) w.Add(name, bytes);
    std::string error;
    if (!w.Commit(&error)) {
        errors.push_back("contentpack: cannot write bundle " + file.string() + ": " + error);
        return false;
    }
    return true;
}

}  // namespace

// Runs in a fixed order: gather sources, collect references, resolve them, then write bundles,
// resident list, packaged files and index. Later stages read what earlier ones produced, partly
// from disk. `ok` is set only at the very end, so an early return reports failure.
Result Build(const fs::path& contentDir, const fs::path& packageDir) {
    Result r;
    auto& errors = r.errors;
    std::map<std::string, Asset> assets;  // by resources path + suffix

    // The only intended way into the asset map. The name is checked first because it becomes a
    // path below the package folder. On a duplicate the first asset stays and the message names
    // both sources.
    auto add = [&](Asset a) {
        if (!engine::IsSafeEntryName(a.File())) {
            errors.push_back("contentpack: unusable asset name " + a.source);
            return;
        }
        // Copied before the asset is moved, since the map needs the key after `a` has given up its
        // strings.
        std::string key = a.File();
        if (assets.count(key)) {
            errors.push_back("contentpack: " + a.source + " and " + assets[key].source + " both make " + key);
            return;
        }
        assets.emplace(key, std::move(a));
    };

    // Sources.
    std::vector<std::pair<Json, std::string>> documents;  // parsed templates and scenes, by file key
    auto addDocument = [&](const fs::path& file, Asset a) {
        auto bytes = ReadFile(file);
        if (!bytes) return errors.push_back("contentpack: cannot read " + a.source);
        std::string error;
        // The byte order mark is stripped only from the text being parsed; the asset keeps the
        // bytes as read.
        auto json = engine::JsonText::Parse(engine::JsonText::StripBom(engine::ToString(*bytes)), &error);
        if (!json) return errors.push_back("contentpack: " + a.source + " is not JSON: " + error);
        a.bytes = std::move(*bytes);
        // Has to come before add(), which moves `a` away and would leave File() with nothing to
        // build the key from.
        documents.emplace_back(std::move(*json), a.File());
        add(std::move(a));
    };
    // Keyframed clips (".anim") lie beside the templates; by resources path.
    std::map<std::string, std::shared_ptr<engine::AnimationClip>> clips;
    // Sprites named by clip keyframes, held here until the main reference list exists.
    std::vector<Reference> clipSprites;
    for (const auto& f : FilesBelow(contentDir / "templates")) {
        std::string rel = Relative(f, contentDir / "templates");
        if (engine::LowerSuffix(rel) == ".anim") {
            Asset a{StripSuffix(rel), ".anim", "templates/" + rel, {}, {}};
            auto bytes = ReadFile(f);
            if (!bytes) {
                errors.push_back("contentpack: cannot read " + a.source);
                continue;
            }
            std::string error;
            auto json = engine::JsonText::Parse(engine::JsonText::StripBom(engine::ToString(*bytes)), &error);
            // `error` is filled by whichever step fails, the JSON parser or the clip reader, so
            // one message below serves both.
            auto clip = json ? engine::AnimationClip::FromJson(engine::StemOf(rel), *json, error) : nullptr;
            if (!clip) {
                errors.push_back("contentpack: clip " + a.source + ": " + error);
                continue;
            }
            for (const auto& track : clip->tracks())
                for (const auto& key : track.keys)
                    if (!key.sprite.empty()) clipSprites.push_back({key.sprite, true, a.path, a.source});
            // Stored under the path without suffix, which is how a "clips" list names it:
            // "templates/UI/open.anim" becomes "UI/open". Templates are checked against this map
            // only after all files are read, so their order on disk does not matter.
            clips[a.path] = std::move(clip);
            a.bytes = std::move(*bytes);
            add(std::move(a));
            continue;
        }
        if (engine::LowerSuffix(rel) != ".json") continue;
        addDocument(f, {StripSuffix(rel), Layout::kTemplateSuffix, "templates/" + rel, {}, {}});
    }
    for (const auto& f : FilesBelow(contentDir / "scenes")) {
        std::string rel = Relative(f, contentDir / "scenes");
        if (engine::LowerSuffix(rel) != ".json") continue;
        std::string name = engine::StemOf(rel);
        // The "scenes/" prefix puts every scene into one bundle. The non-empty scene name later
        // earns the file a second row in the bundle table.
        addDocument(f, {"scenes/" + StripSuffix(rel), Layout::kSceneSuffix, "scenes/" + rel, {}, name});
    }
    for (const auto& f : FilesBelow(contentDir / "res")) {
        std::string rel = Relative(f, contentDir / "res");
        auto bytes = ReadFile(f);
        if (!bytes) {
            errors.push_back("contentpack: cannot read res/" + rel);
            continue;
        }
        std::string suffix = engine::LowerSuffix(rel);
        // The suffix is cut from the original name rather than taken from the lower-cased copy, so
        // the packaged file keeps its spelling.
        add({rel.substr(0, rel.size() - suffix.size()), rel.substr(rel.size() - suffix.size()), "res/" + rel,
             std::move(*bytes), {}});
    }

    // The packed tables (written by the table packer) go into the data bundle as they are.
    for (const auto& f : FilesBelow(packageDir / "Data" / "Table")) {
        // The prefix restores the path from the package root, so the first folder is "Data" and
        // the tables land in the "data" bundle.
        std::string rel = "Data/Table/" + Relative(f, packageDir / "Data" / "Table");
        if (engine::LowerSuffix(rel) != ".bytes") continue;
        auto bytes = ReadFile(f);
        if (!bytes) {
            errors.push_back("contentpack: cannot read " + rel);
            continue;
        }
        Asset a{StripSuffix(rel), ".bytes", rel, std::move(*bytes), {}};
        // Keeps the table out of the copying step and therefore out of the record of written
        // files. Otherwise a table that later disappeared from the input would count as this
        // packer's own leftover.
        a.packaged = true;
        add(std::move(a));
    }

    // Sprites the code names, with their placeholder size and colour.
    struct SpriteLook {
        // What sprites.json says about one sprite. These defaults also serve a sprite that is
        // referenced but has no entry there.
        int w = kDefaultSpriteSize, h = kDefaultSpriteSize;
        std::optional<engine::Color> color;
        // The file suffix the code loads it by; the placeholder's bytes are PNG whatever it
        // is named (the picture decoder reads PNG).
        std::string suffix = ".png";
        std::vector<SpriteLayer> layers;      // the "shape" first, then the "layers"; none: a framed rectangle
        std::optional<engine::Color> ground;  // what the layers lie on; none: clear
    };
    std::map<std::string, SpriteLook> sprites;
    std::vector<Reference> refs;
    if (auto bytes = ReadFile(contentDir / "sprites.json")) {
        auto json = engine::JsonText::Parse(engine::JsonText::StripBom(engine::ToString(*bytes)));
        if (!json || !json->is_object()) {
            errors.push_back("contentpack: sprites.json is not a JSON object");
        } else {
            for (auto& [path, look] : json->items()) {
                SpriteLook s;
                if (look.is_object()) {
                    const Json& size = look.value("size", Json());
                    // Anything but two integers leaves the default size in place.
                    if (size.is_array() && size.size() == 2 && size[0].is_number_integer() && size[1].is_number_integer()) {
                        // Keeps the picture from being empty or huge: a size of [0, 5000] becomes
                        // 1 by 4096.
                        s.w = std::clamp(size[0].get<int>(), 1, 4096);
                        s.h = std::clamp(size[1].get<int>(), 1, 4096);
                    }
                    const Json& color = look.value("color", Json());
                    if (color.is_string()) {
                        s.color = ParseColor(color.get<std::string>());
                        if (!s.color) errors.push_back("contentpack: sprites.json: bad colour for " + path);
                    }
                    const Json& ground = look.value("ground", Json());
                    if (ground.is_string()) {
                        s.ground = ParseColor(ground.get<std::string>());
                        if (!s.ground) errors.push_back("contentpack: sprites.json: bad ground colour for " + path);
                    }
                    const Json& suffix = look.value("suffix", Json());
                    if (suffix.is_string()) {
                        s.suffix = suffix.get<std::string>();
                        if (std::find(std::begin(kPictureSuffixes), std::end(kPictureSuffixes), s.suffix) ==
                            std::end(kPictureSuffixes))
                            errors.push_back("contentpack: sprites.json: \"" + s.suffix + "\" is no picture suffix, for " + path);
                    }
                    const Json& shape = look.value("shape", Json());
                    if (!shape.is_null()) {
                        // The polygon in the sprite's colour: a layer of its own.
                        std::string error;
                        // Wraps the corners as a one-element layer list so that ReadLayers does
                        // the checking. The white is only there to make the layer complete and is
                        // replaced below.
                        auto layer = ReadLayers(Json::array({{{"polygon", shape}, {"color", "#FFFFFFFF"}}}), error);
                        if (layer) {
                            // The suffix is stripped before hashing, as it is for a plain
                            // placeholder, so both ways of drawing give a path the same colour.
                            layer->front().color = s.color.value_or(ColorOfPath(StripSuffix(path)));
                            s.layers = std::move(*layer);
                        } else {
                            errors.push_back("contentpack: sprites.json: the shape of " + path +
                                             " is not 3 to 64 corners [x, y] in 0..1");
                        }
                    }
                    if (look.contains("layers")) {
                        std::string error;
                        // Added behind the shape, if there is one, so the shape stays first in the
                        // list.
                        if (auto layers = ReadLayers(look["layers"], error))
                            s.layers.insert(s.layers.end(), layers->begin(), layers->end());
                        else
                            errors.push_back("contentpack: sprites.json: " + path + ": " + error);
                    }
                }
                sprites[path] = s;
                // Every entry becomes a reference, so its picture exists even if no template or
                // scene names it. These come first in the list on purpose: an entry "UI/star.png"
                // is then drawn with its own look before a template's "UI/star" is resolved, which
                // finds that picture instead of drawing a default one.
                refs.push_back({path, true, {}, "sprites.json"});
            }
        }
    }
    for (const auto& [json, key] : documents) {
        // `key` is the file key that addDocument noted. If add() refused the asset, an error is
        // already recorded and the build ends before anything is bundled.
        CollectReferences(json, assets[key], refs);
        ClipCheck(clips, assets[key], refs, errors).Document(json);
    }
    // Appended after the documents' references; the order among these two groups only affects the
    // order of messages and placeholders.
    refs.insert(refs.end(), clipSprites.begin(), clipSprites.end());

    // Resolve references; every sprite without a picture gets its placeholder.
    auto findAsset = [&](const std::string& ref, bool picture) -> const Asset* {
        // A full file name matches directly unless a picture is wanted. Otherwise the suffix is
        // ignored, so "UI/star.png" is satisfied by "UI/star.tga". Comparing the unstripped path
        // as well covers names that contain a dot themselves. The first match in key order wins;
        // the pointer stays valid while assets are added, because std::map does not move its
        // elements.
        std::string path = ref;
        if (auto it = assets.find(path); it != assets.end() && !picture) return &it->second;
        std::string stem = StripSuffix(path);
        for (const auto& [key, a] : assets) {
            if (a.path != stem && a.path != path) continue;
            bool isPicture = std::find(std::begin(kPictureSuffixes), std::end(kPictureSuffixes), a.suffix) !=
                             std::end(kPictureSuffixes);
            if (!picture || isPicture) return &a;
        }
        return nullptr;
    };
    std::map<std::string, std::set<std::string>> uses;  // resources path -> files it uses
    for (const auto& ref : refs) {
        const Asset* target = findAsset(ref.path, ref.sprite);
        if (!target && ref.sprite) {
            // Reached once per missing sprite in a good build: the picture added below is found by
            // later references to the same path.
            std::string path = StripSuffix(ref.path);
            // Looked up by the reference exactly as written, suffix included if it has one.
            SpriteLook look = sprites.count(ref.path) ? sprites[ref.path] : SpriteLook{};
            if (!engine::IsSafeEntryName(path + look.suffix)) {
                errors.push_back("contentpack: unusable sprite path \"" + ref.path + "\" in " + ref.source);
                continue;
            }
            const engine::Color color = look.color.value_or(ColorOfPath(path));
            std::optional<Bytes> picture;
            if (look.layers.empty()) {
                picture = Placeholder(path, look.w, look.h, color);
            } else {
                std::string error;
                picture = Paint(path, look.w, look.h, look.ground, look.layers, error);
                if (!picture) {
                    errors.push_back("contentpack: cannot draw " + path + ": " + error);
                    continue;
                }
            }
            // From here on the drawn picture is an ordinary asset: it is bundled, listed in the
            // table and copied into the package like the others.
            add({path, look.suffix, "placeholder for " + path, std::move(*picture), {}});
            r.placeholders.push_back(path);
            // Looked up again so that the reference below records the file that was just added.
            target = findAsset(ref.path, true);
        }
        if (!target) {
            errors.push_back("contentpack: missing asset \"" + ref.path + "\" referenced by " + ref.source);
            continue;
        }
        // Stored under the referring asset's path without suffix, so assets sharing a path share
        // one set of uses. Their bundle is the same anyway, as it depends on the path alone.
        if (!ref.from.empty()) uses[ref.from].insert(target->File());
    }
    // Build itself has written nothing up to here, so a failed check leaves the previous package
    // as it was. Errors after this point come with a partly written package.
    if (!errors.empty()) return r;

    // Bundles by folder, their dependencies, the bundle table.
    std::map<std::string, std::vector<std::pair<std::string, Bytes>>> bundles;
    std::map<std::string, std::set<std::string>> deps;
    Json table = Json::array();
    for (const auto& [file, a] : assets) {
        std::string bundle = BundleOf(a.path);
        bundles[bundle].emplace_back(file, a.bytes);
        // One row per file: the prefixed file name as id, the bundle holding it, and its entry
        // name there.
        table.push_back({{"id", Layout::kAssetKeyPrefix + file}, {"abn", bundle}, {"path", file}});
        if (!a.sceneName.empty()) table.push_back({{"id", a.sceneName}, {"abn", bundle}, {"path", file}});
        for (const auto& used : uses[a.path]) {
            // Only direct uses count. If a template in "ui" uses "Fonts/main.ttf", "ui" depends on
            // "fonts"; what "fonts" itself uses is listed under "fonts". A bundle never lists
            // itself.
            std::string other = BundleOf(assets[used].path);
            if (other != bundle) deps[bundle].insert(other);
        }
    }

    fs::path bundleDir = packageDir / Layout::kStreamingAssetsFolder / Layout::kBundleFolder;
    std::error_code ec;
    // Starts from an empty folder, so bundles of content folders that no longer exist do not
    // survive and do not reach the index.
    fs::remove_all(bundleDir, ec);
    std::map<std::string, engine::AssetBundleManifest::BundleInfo> manifest;
    auto pack = [&](const std::string& name, const std::vector<std::pair<std::string, Bytes>>& entries) {
        if (!WriteBundle(bundleDir / name, entries, errors)) return;
        // Hash and CRC of the bundle file as written: a downloaded copy is checked against them.
        auto content = ReadFile(bundleDir / name);
        // Reading the file back makes the digests cover the real zip file rather than the entries
        // put into it.
        if (!content) return errors.push_back("contentpack: cannot read back " + name);
        manifest[name].hash = engine::Digest::Md5Hex(*content);
        manifest[name].crc = engine::Digest::Crc32(*content);
        r.bundles.push_back(name);
    };
    for (const auto& [name, entries] : bundles) {
        pack(name, entries);
        // The set is already sorted and free of duplicates, so the manifest lists dependencies in
        // a stable order. A bundle without any gets an empty list.
        manifest[name].dependencies.assign(deps[name].begin(), deps[name].end());
    }
    // Goes through pack(), so the table bundle has a hash and CRC in the manifest as well. It must
    // therefore be written before the manifest is built.
    pack(Layout::kBundleTableBundle,
         {{Layout::kBundleTableAsset, engine::ToBytes(engine::JsonText::Write(Json{{"listBundleTable", table}}, true))}});
    engine::AssetBundleManifest m(Layout::kManifestAsset, manifest);
    // Written directly rather than through pack(): the manifest cannot contain its own hash, and
    // so it is also absent from the returned bundle list.
    WriteBundle(bundleDir / Layout::kManifestBundle,
                {{Layout::kManifestAsset, engine::ToBytes(engine::JsonText::Write(m.ToJson(), true))}}, errors);

    // The bundles loaded at start and kept (names without the bundle extension).
    if (auto bytes = ReadFile(contentDir / Layout::kResidentBundles)) {
        auto json = engine::JsonText::Parse(engine::JsonText::StripBom(engine::ToString(*bytes)));
        bool ok = json && json->is_array();
        for (const auto& e : ok ? *json : Json::array()) {
            // Checked against the manifest, so it has to follow the packing. "ui" is looked up as
            // "ui" plus the bundle extension.
            if (!e.is_string() || !manifest.count(e.get<std::string>() + Layout::kBundleExtension)) {
                errors.push_back("contentpack: " + std::string(Layout::kResidentBundles) + " names no bundle: " + e.dump());
                ok = false;
            }
        }
        if (!json || !json->is_array()) errors.push_back(std::string("contentpack: ") + Layout::kResidentBundles + " is not a JSON array");
        // Copied as authored, and only if every name is known. The file is optional; without it
        // nothing is written and the emptied folder holds no old copy.
        if (ok) WriteFile(bundleDir / Layout::kResidentBundles, *bytes, errors);
    }

    // Packaged resources; files this packer wrote last time and no longer makes are removed.
    fs::path record = packageDir / ".contentpack-files";
    // Names relative to the package folder, which become the new record. The comparison with the
    // old record below relies on this set being complete first.
    std::set<std::string> written;
    for (const auto& [file, a] : assets)
        if (!a.packaged && WriteFile(packageDir / file, a.bytes, errors)) written.insert(file);
    // The package settings file, a packaged resource only: a build may put its own beside.
    if (auto setup = ReadFile(contentDir / "setup.xml"))
        if (WriteFile(packageDir / "setup.xml", *setup, errors)) written.insert("setup.xml");
    if (auto old = ReadFile(record)) {
        std::string text = engine::ToString(*old);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Removes a name only if the old record lists it and this run did not write it, so
            // files other tools put into the package are left alone. The record is plain text on
            // disk, hence the name check before a path is built from it.
            if (!line.empty() && !written.count(line) && engine::IsSafeEntryName(line)) fs::remove(packageDir / line, ec);
            // Handles a last line without a newline; with one, `start` reaches the end of the text
            // and the loop condition stops.
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    std::string list;
    for (const auto& f : written) list += f + "\n";
    // Replaces the old record, so it must come after that one has been read.
    WriteFile(record, engine::ToBytes(list), errors);

    // The packaged file index: every file of the streaming-assets folder.
    fs::path streaming = packageDir / Layout::kStreamingAssetsFolder;
    std::string index;
    bool first = true;
    // Lists what is on disk, so it has to follow every write into this folder: bundles, table,
    // manifest and resident list.
    for (const auto& f : FilesBelow(streaming)) {
        std::string rel = Relative(f, streaming);
        // An index from an earlier run may still be here, and the index does not list itself.
        if (rel == Layout::kIndexFile) continue;
        // The newline goes before each entry but the first, so the file ends without one.
        index += (first ? "" : "\n") + rel;
        first = false;
    }
    WriteFile(streaming / Layout::kIndexFile, engine::ToBytes(index), errors);

    r.ok = errors.empty();
    return r;
}

bool BuildWebFolder(const fs::path& packageDir, const fs::path& webDir, std::vector<std::string>& errors) {
    fs::path from = packageDir / Layout::kStreamingAssetsFolder / Layout::kBundleFolder;
    fs::path to = webDir / "Android" / Layout::kBundleFolder;
    std::error_code ec;
    // Emptied first, so bundles dropped from the package are no longer served.
    fs::remove_all(to, ec);
    fs::create_directories(to, ec);
    // The caller's list may already hold messages; only those added from here on decide the
    // result.
    size_t before = errors.size();
    for (const auto& f : FilesBelow(from)) {
        auto bytes = ReadFile(f);
        // A file that cannot be read is noted and the copying goes on, so one run reports all such
        // files.
        if (!bytes) errors.push_back("contentpack: cannot read " + f.string());
        else WriteFile(to / Relative(f, from), *bytes, errors);
    }
    // Maps the manifest and table bundle names to themselves. It is written after the copies, into
    // the same folder.
    Json version{{Layout::kManifestBundle, Layout::kManifestBundle}, {Layout::kBundleTableBundle, Layout::kBundleTableBundle}};
    WriteFile(to / "Version.json", engine::ToBytes(engine::JsonText::Write(version, true)), errors);
    return errors.size() == before;
}

}  // namespace contentpack
