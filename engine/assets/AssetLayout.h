#pragma once
// Names of the package layout shared by the engine, the content packer and the game.
//
//   <package>/                      packaged resources, addressed by path without suffix
//                                   ("setup" is <package>/setup.xml, "Data/Table/item" is
//                                   <package>/Data/Table/item.bytes, templates are *.tpl)
//   <package>/StreamingAssets/      read-only streaming assets
//       index                       the packaged file index: one relative path per line
//       AssetBundles/               bundles (*.abk), the manifest bundle "AssetBundles",
//                                   the bundle table bundle "bundletable",
//                                   ResidentBundles.json
//   <persistent data folder>/       written at run time (engine::Paths)
namespace engine::AssetLayout {

inline constexpr const char* kStreamingAssetsFolder = "StreamingAssets";
inline constexpr const char* kIndexFile = "index";
inline constexpr const char* kBundleFolder = "AssetBundles";
inline constexpr const char* kBundleExtension = ".abk";
inline constexpr const char* kManifestBundle = "AssetBundles";
inline constexpr const char* kManifestAsset = "AssetBundleManifest";
inline constexpr const char* kBundleTableBundle = "bundletable";
inline constexpr const char* kBundleTableAsset = "BundleTable.asset";
// Beside the bundles: a JSON array of the bundles kept loaded from the start (without ".abk").
inline constexpr const char* kResidentBundles = "ResidentBundles.json";
// The file suffix of scene-object templates and of scenes.
inline constexpr const char* kTemplateSuffix = ".tpl";
inline constexpr const char* kSceneSuffix = ".scene";
// Head of every asset key ("Assets/Res/" + resources path + suffix).
inline constexpr const char* kAssetKeyPrefix = "Assets/Res/";

}  // namespace engine::AssetLayout
