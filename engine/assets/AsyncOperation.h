#pragma once
// Asynchronous engine operations (bundle opens, asset loads, packaged-resource requests).
// An operation started during a frame completes at the next `AsyncOperation::UpdateAll()`,
// which the frame loop calls once per frame before the behaviours update; its completion
// callbacks run there, on the main thread, in the order the operations were started.
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/Routine.h"
#include "engine/assets/Asset.h"

namespace engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return done_; }
    // 1 once done; before, the part reported so far (bytes or steps), between 0 and 1.
    virtual float Progress() const { return done_ ? 1.0f : progress_; }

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
    // For operations that complete by themselves (not through UpdateAll): partial progress,
    // clamped to [0, 1], and the completion (callbacks run inside the call).
    void SetProgress(float progress);
    void Finish() { Complete(); }

private:
    void Complete();
    std::function<void(AsyncOperation&)> work_;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
    bool done_ = false;
    float progress_ = 0;
};

// A routine may wait for an operation: `auto request = co_await AssetBundle::LoadFromFileAsync(f);`
// resumes in the routine phase once the operation is done (at once when it already is) and
// gives the operation back.
template <typename Op>
    requires std::is_base_of_v<AsyncOperation, Op>
struct OperationAwaiter {
    std::shared_ptr<Op> op;
    bool await_ready() const noexcept { return !op || op->IsDone(); }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::Until;
        h.promise().until = [o = op] { return o->IsDone(); };
    }
    std::shared_ptr<Op> await_resume() const noexcept { return op; }
};

template <typename Op>
    requires std::is_base_of_v<AsyncOperation, Op>
OperationAwaiter<Op> operator co_await(std::shared_ptr<Op> op) {
    return {std::move(op)};
}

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
