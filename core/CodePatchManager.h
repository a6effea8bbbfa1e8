#pragma once
// Loads the downloaded code patch ("<external folder>/patch/<module>.patch.bytes") into the
// code-patch runtime; a JSON side file beside it ("....patch.json", {"enable": false}) can
// switch a delivered patch off. The runtime never runs bytes it has not verified: the stand-in
// accepts a patch only when its MD5 matches the verified resource list, and it executes nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/codec/Bytes.h"

namespace KStore {

// A patch the runtime holds.
struct LoadedPatch {
    std::string module;
    std::string path;
    std::string md5;
};

// The code-patch runtime: loads a patch file for a module, unloads what it holds for it.
class IPatchRuntime {
public:
    virtual ~IPatchRuntime() = default;
    virtual std::shared_ptr<LoadedPatch> Load(const std::string& module, const std::string& path,
                                              const engine::Bytes& bytes) = 0;
    virtual void Unload(const std::string& module) = 0;
};

// The stand-in runtime. The expected hash of a patch file comes from the verified resource
// list (the hot update supplies it, by file name relative to the external folder); without
// a list, or on a mismatch, the patch is refused with an error line.
class VerifiedPatchRuntime : public IPatchRuntime {
public:
    using HashLookup = std::function<std::optional<std::string>(const std::string& relativePath)>;
    void SetVerifiedHashes(HashLookup lookup) { verified_ = std::move(lookup); }

    std::shared_ptr<LoadedPatch> Load(const std::string& module, const std::string& path,
                                      const engine::Bytes& bytes) override;
    void Unload(const std::string& module) override;
    std::shared_ptr<LoadedPatch> Held(const std::string& module) const;

private:
    HashLookup verified_;
    std::vector<std::shared_ptr<LoadedPatch>> held_;
};

class CodePatchManager {
public:
    struct PatchConfig {
        bool enable = true;
    };

    // The game script module whose patch is loaded.
    static constexpr const char* kModuleName = "GameScripts";

    static engine::Event<>& OnPatchLoaded();
    static std::shared_ptr<LoadedPatch> Load();
    static void Unload();
    static void NotifyOnPatchLoaded();
    // Deletes the files of the folder whose name up to the first '.' is not the package
    // game version (a name without '.' counts whole).
    static void CleanupPatchFiles(const std::string& directory);

    static std::string PatchPath();
    // The runtime in use (the stand-in unless another is installed).
    static std::shared_ptr<IPatchRuntime> Runtime();
    static void SetRuntime(std::shared_ptr<IPatchRuntime> runtime);
};

}  // namespace KStore
