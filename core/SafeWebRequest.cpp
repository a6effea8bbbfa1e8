/*
 * Turns an address into a finished request, from the disk cache or the network, and hands it to
 * the callers' callbacks. Downloads go through Add, which joins a request already held for that
 * address or makes one and starts or queues it. Start runs Get as a routine, and the outcome
 * reaches the manager through the request's own callback lists. Success frees a download slot for
 * the next waiting request; a failure keeps its slot until the dialog is answered and Update acts
 * on the answer.
 */
#include "core/SafeWebRequest.h"

#include <filesystem>

#include "core/AssetManager.h"
#include "core/AssetPathDefine.h"
#include "core/RoutineRunner.h"
#include "core/Links.h"
#include "core/RuntimeState.h"
#include "engine/DateTime.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/assets/Resources.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::SafeWebRequestManager, "KStore.SafeWebRequestManager");

namespace KStore {
namespace fs = std::filesystem;

namespace {

// Unconnected, the dialog answers "退出" at once and the quit does nothing (each logged once).
struct Hooks {
    SafeWebRequestManager::Dialog dialog = links::Missing<SafeWebRequestManager::DialogSig>(
        "SafeWebRequestManager.dialog", [](const std::string&, const std::string&, const std::string&,
                                           const std::string&, std::function<void(bool)> answer) {
            // The answer has to come even here: OnFailed keeps IsShowDialog set until then, and
            // meanwhile further failures just join ErrorList.
            if (answer) answer(false);
        });
    std::function<void()> quit = links::Missing<void()>("SafeWebRequestManager.quit");
};
// A runtime reset puts both defaults back, so the dialog and quit links have to be set again after
// it.
Hooks& hooks() { return RuntimeState<Hooks>(); }

std::string TrimSlash(std::string s) {
    while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

// compare clamps the length to what s holds, so a text shorter than head is unequal and nothing is
// read past its end.
bool StartsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

// The cast keeps isalnum defined for bytes above 127, which may be negative as plain char.
bool IsVersionText(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

// ---- SafeWebRequest ----

std::string SafeWebRequest::VersionQuery() {
    // Integer division drops the fraction, so two calls within the same second give the same
    // query.
    long long seconds = engine::DateTime::UtcNow().Ticks() / engine::TimeSpan::TicksPerSecond;
    return "?v=" + std::to_string(seconds);
}

bool SafeWebRequest::IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    // The zero byte needs its own search because the character list is a C string and would end at
    // it. ".." is refused anywhere, so "a..b" fails too.
    return name.find_first_of("/\\:?#*\"<>|%") == std::string::npos && name.find('\0') == std::string::npos &&
           name.find("..") == std::string::npos;
}

std::string SafeWebRequest::GetSavePath(const std::string& url) {
    std::string base = TrimSlash(AssetPathDefine::DataCDN());
    // The added "/" keeps a neighbour with a longer name out: a base ending in "res" does not
    // match an address that goes on with "res2/a.ab".
    if (!StartsWith(url, base + "/")) return {};
    std::string rel = url.substr(base.size() + 1);
    // The query is no part of the cache name: "ui/a.ab?v=5" and "ui/a.ab" share one file.
    if (auto q = rel.rfind('?'); q != std::string::npos) rel.resize(q);
    if (rel.empty() || rel.back() == '/' || rel.find('\\') != std::string::npos || rel.find("//") != std::string::npos ||
        !engine::IsContainedPath(rel))
        return {};
    return TrimSlash(AssetPathDefine::webBasePath()) + "/" + rel;
}

void SafeWebRequest::RemoveOldFile(const std::string& filePath) {
    if (filePath.empty()) return;
    fs::path path(filePath);
    std::string name = path.filename().string();
    std::error_code ec;
    fs::path folder = path.parent_path();
    if (!fs::is_directory(folder, ec)) return;
    size_t under = name.rfind('_');
    size_t dot = name.rfind('.');
    // At least one character must stand between the last "_" and the last ".": "ui_12.ab" has them
    // at 2 and 5 and counts as versioned, "ui_.ab" at 2 and 3 does not.
    bool versioned = under != std::string::npos && dot != std::string::npos && dot > under + 1;
    if (!versioned) {
        if (fs::is_regular_file(path, ec)) fs::remove(path, ec);
        return;
    }
    // Only siblings "<stem>_<version><ext>" with a version of letters and digits go.
    std::string head = name.substr(0, under + 1), tail = name.substr(dot);
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string other = it->path().filename().string();
        // The length test leaves room for at least one version character and keeps the
        // subtractions below from wrapping. For head "ui_" and tail ".ab", "ui_7.ab" has 7
        // characters against 6, which leaves "7".
        if (other.size() <= head.size() + tail.size() || !StartsWith(other, head) ||
            other.compare(other.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        if (IsVersionText(other.substr(head.size(), other.size() - head.size() - tail.size()))) {
            std::error_code rm;
            // A failed delete is ignored and the loop goes on to the next sibling.
            fs::remove(it->path(), rm);
        }
    }
}

// Besides choosing the address this clears the cache: when the answer is the network address, the
// cached file and its other versions are deleted before the download starts. An address with a
// query does not read the cache.
std::string SafeWebRequest::ConvertURL(const std::string& url) {
    std::string cache = GetSavePath(url);
    std::error_code ec;
    if (!cache.empty() && url.find('?') == std::string::npos && fs::is_regular_file(cache, ec)) return "file://" + cache;
    RemoveOldFile(cache);
    return url;
}

void SafeWebRequest::Destroy() {
    request.reset();
    OnError.clear();
    OnComplete.clear();
}

void SafeWebRequest::Call(std::vector<Callback>& list) {
    // Holds the request alive through the loop, since a callback such as OnFinished drops the
    // manager's references to it.
    auto self = shared_from_this();
    auto callbacks = list;  // a callback may add to the list
    for (auto& cb : callbacks)
        if (cb) cb(self);
}

bool SafeWebRequest::WriteCache(const std::string& path, const engine::Bytes& bytes) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string why;
    // The folder error above is not looked at, because a missing folder shows up here as a failed
    // write.
    if (!engine::WriteFileAtomically(path, engine::ToString(bytes), why)) {
        engine::Log::Error("cannot cache " + path + ": " + why);
        return false;
    }
    return true;
}

// The address is taken by value so that it lives in the coroutine frame across the waits. The last
// attempt's reply stays in `request` for the caller to read, whatever its result.
engine::Routine SafeWebRequest::Fetch(std::string address) {
    for (int attempt = 1;; ++attempt) {
        request = engine::WebRequest::Get(address);
        request->SetTimeout(kTimeoutSeconds);
        auto r = request;
        co_await r->Send();
        long code = r->responseCode();
        // With kAttempts at 3, a 504 on attempts 1 and 2 asks again at once; on attempt 3 it is
        // left to the caller as the outcome.
        if ((code == 408 || code == 504) && attempt < kAttempts) continue;
        co_return;
    }
}

engine::Routine SafeWebRequest::Get(std::string url, bool useVer) {
    // Keeps the request alive while the routine is suspended, even if its other owners let go.
    auto self = shared_from_this();
    request.reset();
    if (!url.empty()) URL = url;
    // A version query skips ConvertURL, so the cache is neither read nor cleared on that path.
    std::string address = useVer ? URL + VersionQuery() : ConvertURL(URL);
    if (StartsWith(address, "file://")) {
        // The cached copy is read as a file (its path is no address to parse).
        auto bytes = engine::ReadFileBytes(address.substr(7));
        ResponseCode = 0;
        if (!bytes) {
            Call(OnError);
            co_return;
        }
        data = std::move(*bytes);
        // Set before the callbacks run, so they see a finished request.
        IsComplete = true;
        Call(OnComplete);
        co_return;
    }
    co_await Fetch(address);
    auto r = request;
    ResponseCode = static_cast<int>(r->responseCode());
    if (r->result() != engine::WebRequest::Result::Success) {
        Call(OnError);
    } else {
        data = r->data();
        if (StartsWith(address, "http:") || StartsWith(address, "https:")) WriteCache(GetSavePath(URL), data);
        IsComplete = true;
        Call(OnComplete);
    }
    // Released after the callbacks, which can therefore still look at the engine request.
    request.reset();
}

// ---- SafeAssetBundleRequest ----

namespace {

// A bundle file is used when the manifest held lists it (or its versioned name) with the
// hash of these bytes; the manifest bundle itself is the root and is taken as it is.
bool Trusted(const std::string& url, const engine::Bytes& bytes) {
    // The query goes first, so "ui/a.ab?v=5" is looked up as "a.ab".
    std::string file = fs::path(url.substr(0, url.find('?'))).filename().string();
    if (file == AssetBundleManager::MANIFEST_BUNDLE) return true;
    auto* bm = AssetManager::HasInstance() ? AssetManager::Instance().assetBundleManager() : nullptr;
    if (!bm || !bm->HasManifest()) {
        engine::Log::Error("downloaded bundle " + file + " cannot be checked: no manifest is loaded");
        return false;
    }
    if (!bm->IsTrustedBundleFile(file, bytes)) {
        engine::Log::Error("downloaded bundle " + file + " does not match the manifest; it is not used");
        return false;
    }
    return true;
}

}  // namespace

engine::Routine SafeAssetBundleRequest::Get(std::string url, bool useVer) {
    auto self = std::static_pointer_cast<SafeAssetBundleRequest>(shared_from_this());
    request.reset();
    if (!url.empty()) URL = url;
    std::string cache = GetSavePath(URL);
    std::error_code ec;
    // Unlike the plain request, a bundle uses its cached file even with useVer or a query in the
    // address.
    if (!cache.empty() && fs::is_regular_file(cache, ec)) {
        auto bytes = engine::ReadFileBytes(cache);
        if (bytes && Trusted(URL, *bytes)) assetBundle = engine::AssetBundle::LoadFromMemory(*bytes);
        if (!assetBundle) {
            // The file is deleted before the new run so that the run finds no cache and downloads.
            // No callback is called here; the waiting ones are served by that run.
            fs::remove(cache, ec);
            RoutineRunner::Run(Get(URL, useVer));
            co_return;
        }
        IsComplete = true;
        Call(OnComplete);
        co_return;
    }
    RemoveOldFile(cache);
    std::string address = useVer ? URL + VersionQuery() : URL;
    co_await Fetch(address);
    auto r = request;
    if (r->result() != engine::WebRequest::Result::Success) {
        Call(OnError);
    } else {
        data = r->data();
        if (Trusted(URL, data)) assetBundle = engine::AssetBundle::LoadFromMemory(data);
        if (assetBundle) WriteCache(cache, data);
        // A reply that is refused or cannot be loaded also completes, uncached and with a null
        // assetBundle, so callbacks have to test for it.
        IsComplete = true;
        Call(OnComplete);
    }
    request.reset();
}

// ---- SafeWebRequestManager ----

void SafeWebRequestManager::SetDialog(Dialog dialog) { hooks().dialog = std::move(dialog); }
void SafeWebRequestManager::SetQuit(std::function<void()> quit) { hooks().quit = std::move(quit); }
void SafeWebRequestManager::UnconnectedLinks(std::vector<std::string>& out) {
    links::CollectUnconnected(out, hooks().dialog, hooks().quit);
}

void SafeWebRequestManager::Download(const std::string& url, FileDone complete) {
    // The callback gets a raw pointer; the shared pointer behind it is held for the length of the
    // call.
    Instance()->Add(url, false, [complete](const std::shared_ptr<SafeWebRequest>& r) {
        if (complete) complete(r.get());
    });
}

void SafeWebRequestManager::DownloadBundle(const std::string& url, BundleDone complete) {
    Instance()->Add(url, true, [complete](const std::shared_ptr<SafeWebRequest>& r) {
        if (complete) complete(dynamic_cast<SafeAssetBundleRequest*>(r.get()));
    });
}

void SafeWebRequestManager::Add(const std::string& url, bool bundle, SafeWebRequest::Callback complete) {
    if (auto it = Downloaders.find(url); it != Downloaders.end()) {
        // A request that failed and awaits the dialog's answer is still listed, so new callers
        // join it too.
        if (!it->second->IsComplete) it->second->OnComplete.push_back(std::move(complete));
        else complete(it->second);
        return;
    }
    std::shared_ptr<SafeWebRequest> request =
        bundle ? std::make_shared<SafeAssetBundleRequest>(url) : std::make_shared<SafeWebRequest>(url);
    Downloaders[url] = request;
    // OnFinished stands first so that the slot is free and the address unlisted before the
    // caller's callback runs; a new download of the same address from there makes a fresh request.
    request->OnComplete = {[this](const std::shared_ptr<SafeWebRequest>& r) { OnFinished(r); }, std::move(complete)};
    request->OnError = {[this](const std::shared_ptr<SafeWebRequest>& r) { OnFailed(r); }};
    if (static_cast<int>(DownloadList.size()) < DOWNLOAD_LIMIT) {
        DownloadList.push_back(request);
        Start(request);
    } else {
        WaitingQueue.push_back(request);
    }
}

void SafeWebRequestManager::Start(const std::shared_ptr<SafeWebRequest>& request) {
    // The empty address makes Get keep the request's own URL.
    RoutineRunner::Run(request->Get({}, false));
}

void SafeWebRequestManager::OnFinished(const std::shared_ptr<SafeWebRequest>& request) {
    std::erase(DownloadList, request);
    // The entry is erased just when it still belongs to this request; another request under the
    // same address stays listed.
    if (auto it = Downloaders.find(request->URL); it != Downloaders.end() && it->second == request) Downloaders.erase(it);
    if (!WaitingQueue.empty()) {
        auto next = WaitingQueue.front();
        WaitingQueue.pop_front();
        // The waiting request takes over the freed slot, which keeps the list within
        // DOWNLOAD_LIMIT.
        DownloadList.push_back(next);
        Start(next);
    }
}

void SafeWebRequestManager::OnFailed(const std::shared_ptr<SafeWebRequest>& request) {
    // The request stays in DownloadList as well, so it holds its slot until it is retried or
    // cancelled.
    ErrorList.push_back(request);
    if (IsShowDialog) return;
    // Set before the dialog opens, because the dialog may answer within the call and the answer
    // clears it.
    IsShowDialog = true;
    engine::Log::Error("下载失败: " + request->URL);
    // The answer just sets flags for Update, since it can arrive while Call is still running the
    // request's error callbacks.
    auto answer = [this](bool retry) {
        WillRetry = retry;
        WillCancel = !retry;
        IsShowDialog = false;
        if (!retry && hooks().quit) hooks().quit();
    };
    if (hooks().dialog) hooks().dialog("提示", "资源加载失败，请检查网络!", "重试", "退出", answer);
    else answer(false);
}

void SafeWebRequestManager::Update() {
    if (WillRetry) {
        WillRetry = false;
        // The list is taken out first, so a retry that fails again lands in the emptied ErrorList
        // and not in the one being walked.
        auto retry = std::move(ErrorList);
        ErrorList.clear();
        for (auto& r : retry) Start(r);
    }
    if (WillCancel) {
        WillCancel = false;
        auto cancel = std::move(ErrorList);
        ErrorList.clear();
        for (auto& r : cancel) {
            // Cancelling runs the completion callbacks with IsComplete still false. The first is
            // OnFinished, which frees the slot and starts a waiting request; Destroy comes last
            // because it clears the lists.
            auto callbacks = r->OnComplete;
            for (auto& cb : callbacks)
                if (cb) cb(r);
            r->Destroy();
        }
    }
}

}  // namespace KStore
