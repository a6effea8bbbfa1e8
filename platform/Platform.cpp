#include "platform/Platform.h"

#include <mutex>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "platform/Device.h"

namespace platform {
namespace detail {
void InstallBridge();
void InstallTools();
}  // namespace detail

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void AddStandInReset(std::function<void()> reset) {
    // The hook is added on the first call but walks the list when it runs, so functions registered
    // later are included, in the order they were added.
    static const bool hooked = (engine::Runtime::AddResetHook([] {
                                    for (auto& r : resets()) r();
                                }),
                                true);
    (void)hooked;
    resets().push_back(std::move(reset));
}

void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        detail::InstallBridge();
        detail::InstallTools();
    });
}

void RunOnForeignThread(const std::function<void()>& fn) {
    if (!fn) return;
    std::thread worker(fn);
    // Joining keeps whatever `fn` refers to alive until it has finished.
    worker.join();
}

void OpenAddress(const std::string& url) {
    engine::Log::Info("open address " + url);
    Device().openedAddresses.push_back(url);
}

}  // namespace platform
