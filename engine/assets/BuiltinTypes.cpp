// The asset types the engine decodes itself.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/codec/Json.h"

namespace engine {
namespace {

const std::vector<std::string> kTextSuffixes = {".txt", ".json", ".xml", ".bytes", ".csv", ".tsv",
                                                 ".html", ".htm", ".yaml", ".md", ".fnt"};

AssetList Text(const AssetSource& src) { return {std::make_shared<TextAsset>(src.name, src.bytes)}; }

AssetList Data(const AssetSource& src) {
    auto json = JsonText::Parse(JsonText::StripBom(ToString(src.bytes)));
    if (!json) return {};
    return {std::make_shared<DataAsset>(src.name, std::move(*json))};
}

AssetList Manifest(const AssetSource& src) {
    auto json = JsonText::Parse(JsonText::StripBom(ToString(src.bytes)));
    if (!json) return {};
    auto m = AssetBundleManifest::FromJson(src.name, *json);
    if (!m) return {};
    return {m};
}

}  // namespace

void RegisterBuiltinAssetTypes() {
    AssetTypes::Register<AssetBundleManifest>({""}, Manifest, true);
    AssetTypes::Register<TextAsset>(kTextSuffixes, Text, true);
    AssetTypes::Register<TextAsset>({".asset", ""}, Text, false);
    AssetTypes::Register<DataAsset>({".asset"}, Data, true);
}

}  // namespace engine
