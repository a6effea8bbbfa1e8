/*
 * Queues operations and completes them in a batch when UpdateAll() runs. The queue shares
 * ownership, so an operation finishes even if its caller drops it, unless a runtime reset clears
 * the queue first. AssetRequest supplies work that stores its loaded assets before callbacks see
 * them.
 */
#include "engine/assets/AsyncOperation.h"

#include <mutex>

#include "engine/Runtime.h"

namespace engine {
namespace {

std::vector<std::shared_ptr<AsyncOperation>>& pending() {
    static std::vector<std::shared_ptr<AsyncOperation>> list;
    static std::once_flag hook;
    std::call_once(hook, [] { Runtime::AddResetHook([] { pending().clear(); }); });
    return list;
}

}  // namespace

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (done_) {
        callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void AsyncOperation::Start(const std::shared_ptr<AsyncOperation>& op) { pending().push_back(op); }

void AsyncOperation::UpdateAll() {
    // Operations started by a completion callback wait for the next frame.
    auto batch = std::move(pending());
    pending().clear();
    for (auto& op : batch) op->Complete();
}

void AsyncOperation::SetProgress(float progress) {
    if (!(progress >= 0)) progress = 0;  // NaN too
    progress_ = progress > 1 ? 1.0f : progress;
}

size_t AsyncOperation::PendingCount() { return pending().size(); }

void AsyncOperation::Complete() {
    if (done_) return;
    if (work_) work_(*this);
    // Frees what the work captured, such as a bundle's bytes.
    work_ = nullptr;
    // Set before the callbacks run, so they see a finished operation, and one that calls
    // OnCompleted() again is answered at once.
    done_ = true;
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& cb : callbacks) cb(*this);
}

AssetRequest::AssetRequest(Work work)
    : AsyncOperation([work = std::move(work)](AsyncOperation& self) {
          // The cast holds because Complete() passes the operation itself.
          static_cast<AssetRequest&>(self).assets_ = work();
      }) {}

std::shared_ptr<AssetRequest> AssetRequest::Start(Work work) {
    auto op = std::shared_ptr<AssetRequest>(new AssetRequest(std::move(work)));
    AsyncOperation::Start(op);
    return op;
}

}  // namespace engine
