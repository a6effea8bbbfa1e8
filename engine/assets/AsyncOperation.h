#pragma once
// Asynchronous engine operations (bundle opens, asset loads, packaged-resource requests).
// An operation started during a frame completes at the next `AsyncOperation::UpdateAll()`,
// which the frame loop calls once per frame before the behaviours update; its completion
// callbacks run there, on the main thread, in the order the operations were started.
#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return done_; }
    float Progress() const { return done_ ? 1.0f : 0.0f; }

    // Called once when the operation completes; at once when it has already completed.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // Completes every operation started before this call.
    static void UpdateAll();
    // Operations not yet completed.
    static size_t PendingCount();

protected:
    explicit AsyncOperation(std::function<void(AsyncOperation&)> work) : work_(std::move(work)) {}
    // Queues the operation; the factories of the subclasses call it once.
    static void Start(const std::shared_ptr<AsyncOperation>& op);

private:
    void Complete();
    std::function<void(AsyncOperation&)> work_;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
    bool done_ = false;
};

// An asynchronous asset load: the asset (none when it could not be loaded) and, for
// loads of every asset, all of them.
class AssetRequest : public AsyncOperation {
public:
    using Work = std::function<AssetList()>;
    static std::shared_ptr<AssetRequest> Start(Work work);

    std::shared_ptr<Asset> GetAsset() const { return assets_.empty() ? nullptr : assets_.front(); }
    const AssetList& AllAssets() const { return assets_; }
    template <typename T>
    std::shared_ptr<T> Get() const {
        return std::dynamic_pointer_cast<T>(GetAsset());
    }

private:
    explicit AssetRequest(Work work);
    AssetList assets_;
};

}  // namespace engine
