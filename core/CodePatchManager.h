#pragma once
// Loads the downloaded code patch ("<external folder>/patch/<module>.patch.bytes") into the
// code-patch runtime; a JSON side file beside it ("....patch.json", {"enable": false}) can
// switch a delivered patch off. The runtime never runs bytes it has not verified: the stand-in
// accepts a patch only when the verified resource list vouches for it, and it executes nothing.
#include <functional>
#include <memory>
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

// The stand-in runtime. Whether a patch file is the one delivered comes from the verified
// resource list (the hot update connects it, by file name relative to the external folder);
// without a list, or when the list does not vouch for the bytes, the patch is refused with an
// error line.
class VerifiedPatchRuntime : public IPatchRuntime {
public:
    using Verifier = std::function<bool(const std::string& relativePath, const engine::Bytes& bytes)>;
    void SetVerifier(Verifier verifier) { verified_ = std::move(verifier); }

    std::shared_ptr<LoadedPatch> Load(const std::string& module, const std::string& path,
                                      const engine::Bytes& bytes) override;
    void Unload(const std::string& module) override;
    std::shared_ptr<LoadedPatch> Held(const std::string& module) const;

private:
    Verifier verified_;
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
