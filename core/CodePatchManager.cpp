#include "core/CodePatchManager.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "core/AppInfo.h"
#include "core/FileUtil.h"
#include "core/RuntimeState.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"

namespace fs = std::filesystem;

namespace KStore {
namespace {

// The external file folder of downloaded resources.
constexpr const char* kExternalFolder = "http_res";

struct State {
    engine::Event<> onPatchLoaded;
    std::shared_ptr<IPatchRuntime> runtime = std::make_shared<VerifiedPatchRuntime>();
};

State& state() { return RuntimeState<State>(); }

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace

std::shared_ptr<LoadedPatch> VerifiedPatchRuntime::Load(const std::string& module, const std::string& path,
                                                        const engine::Bytes& bytes) {
    std::string relative = fs::path(path).lexically_relative(engine::Paths::PersistentDataDir() / kExternalFolder)
                               .generic_string();
    std::string md5 = engine::Digest::Md5Hex(bytes);
    if (!verified_ || !verified_(relative, bytes)) {
        engine::Log::Error("code patch refused, not in the verified resource list: " + relative + " md5=" + md5);
        return nullptr;
    }
    auto patch = std::make_shared<LoadedPatch>(LoadedPatch{module, path, md5});
    held_.push_back(patch);
    return patch;
}

void VerifiedPatchRuntime::Unload(const std::string& module) {
    held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const auto& p) { return p->module == module; }),
                held_.end());
}

std::shared_ptr<LoadedPatch> VerifiedPatchRuntime::Held(const std::string& module) const {
    for (const auto& p : held_)
        if (p->module == module) return p;
    return nullptr;
}

engine::Event<>& CodePatchManager::OnPatchLoaded() { return state().onPatchLoaded; }

std::shared_ptr<IPatchRuntime> CodePatchManager::Runtime() { return state().runtime; }

void CodePatchManager::SetRuntime(std::shared_ptr<IPatchRuntime> runtime) {
    state().runtime = runtime ? std::move(runtime) : std::make_shared<VerifiedPatchRuntime>();
}

std::string CodePatchManager::PatchPath() {
    return (engine::Paths::PersistentDataDir() / kExternalFolder).string() + "/patch/" + kModuleName + ".patch.bytes";
}

void CodePatchManager::Unload() { Runtime()->Unload(kModuleName); }

void CodePatchManager::NotifyOnPatchLoaded() {
    if (!OnPatchLoaded().Empty()) OnPatchLoaded().Invoke();
}

std::shared_ptr<LoadedPatch> CodePatchManager::Load() {
    try {
        Unload();
        std::string path = PatchPath();
        std::error_code ec;
        if (!fs::exists(path, ec)) return nullptr;
        std::string sidePath = ReplaceAll(path, ".bytes", ".json");
        PatchConfig config;
        if (fs::exists(sidePath, ec)) {
            auto text = FileUtil::ReadAllText(sidePath);
            std::string error;
            auto json = text ? engine::JsonText::Parse(*text, &error) : std::nullopt;
            if (!json || !json->is_object() || !json->contains("enable") || !(*json)["enable"].is_boolean()) {
                engine::Log::Error("code patch side file unreadable: " + sidePath + " " + error);
                return nullptr;
            }
            config.enable = (*json)["enable"].get<bool>();
        }
        if (!config.enable) {
            NotifyOnPatchLoaded();
            return nullptr;
        }
        auto bytes = engine::ReadFileBytes(path);
        if (!bytes) {
            engine::Log::Error("code patch unreadable: " + path);
            return nullptr;
        }
        auto patch = Runtime()->Load(kModuleName, path, *bytes);
        if (!patch) return nullptr;  // refused by the runtime (logged there)
        NotifyOnPatchLoaded();
        return patch;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("CodePatchManager.Load exception: ") + e.what());
        return nullptr;
    }
}

void CodePatchManager::CleanupPatchFiles(const std::string& directory) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) return;
    const std::string version = std::to_string(AppInfo::game_version());
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        if (name.substr(0, name.find('.')) != version) fs::remove(entry.path(), ec);
    }
}

}  // namespace KStore
