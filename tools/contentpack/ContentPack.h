#pragma once
// The content packer: turns the authored sources under content/ into the package folder.
//
//   content/templates/<path>.json  scene-object templates  -> <path>.tpl
//   content/templates/<path>.anim  keyframed clips (engine/render/AnimationClip.h) -> <path>.anim,
//                                  listed by path in an Animation's or Animator's "clips";
//                                  a clip that does not parse, or a track naming a child or
//                                  property the component's object lacks, fails the build
//   content/scenes/<name>.json     scenes                  -> scenes/<name>.scene
//   content/res/<path>.<suffix>    pictures, sounds, text, atlases, fonts, materials
//   content/setup.xml              the package settings file  -> setup.xml (not in a bundle)
//   content/ResidentBundles.json   bundles kept loaded from the start ["ui"] -> beside the bundles
//   <package>/Data/Table/*.bytes   the packed tables, bundled into "data.abk" as they are
//   content/sprites.json           sprites the code asks for by path, with size and colour:
//                                  {"UI/Icons/star": {"size": [64, 64], "color": "#FFCC00FF"}};
//                                  with "shape": [[x, y], ...] (corners in 0..1, origin bottom
//                                  left) the picture is that polygon on a clear ground (or on
//                                  "ground"); "layers" draw shapes, strokes and text over it
//                                  (SpritePainter.h)
//
// Every asset is copied into the package as a packaged resource and packed into the bundle
// of its first folder ("UI/Icons/star.png" -> "ui.abk"). Templates and scenes name the
// assets they use in string fields: a key ending in "sprite" names a sprite (a named,
// sized, coloured placeholder picture is made for every one that has no picture); keys
// ending in "template", "material", "clip", "font", "texture" or "atlas" name assets that
// must exist, and a missing one fails the build with its name. Those references also
// make the bundle dependencies. Written besides the bundles: the bundle table bundle, the
// manifest bundle and the packaged file index of the streaming-assets folder.
#include <filesystem>
#include <string>
#include <vector>

namespace contentpack {

struct Result {
    bool ok = false;
    std::vector<std::string> errors;
    std::vector<std::string> bundles;       // written bundle names
    std::vector<std::string> placeholders;  // sprite paths that got a placeholder
};

Result Build(const std::filesystem::path& contentDir, const std::filesystem::path& packageDir);

// The folder the resource server stand-in serves for web delivery: the package's bundles
// under <webDir>/Android/AssetBundles/ with the "Version.json" naming the manifest and
// table bundles. False (with the reasons in `errors`) when it cannot be written.
bool BuildWebFolder(const std::filesystem::path& packageDir, const std::filesystem::path& webDir,
                    std::vector<std::string>& errors);

}  // namespace contentpack
