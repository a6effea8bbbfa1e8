/*
 * Translates the outcomes of five update states into progress, status text and dialogs. Setup
 * places one callback in each state class's static outState slot; from then on the states drive
 * the handler, and some hand over a continuation that a dialog button or a server reply calls to
 * go on. Effects outside the handler go through its links, copied from Links::Get() at
 * construction, so connecting them later does not reach an existing handler. Callbacks that use
 * the handler hold a weak reference to alive_ and do nothing once it is gone. A separate registry
 * at the end tracks who still needs the native loading indicator.
 */
#include "hotupdate/GameUpdateHandler.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/AppManager.h"
#include "core/Links.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "engine/codec/Json.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUStates.h"
#include "hotupdate/KUTool.h"
#include "sdk/KTToolPlatform.h"

namespace KStore::HotUpdate {
namespace {

using engine::Split;

}  // namespace

// Fills every link, which is why Quit, T and ReloadData call theirs without testing for an empty
// function.
GameUpdateHandler::Links GameUpdateHandler::Links::Defaults() {
    Links l;
    l.requestResServerInfo = links::MissingRequest<bool, const std::string&>("GameUpdateHandler.requestResServerInfo",
                                                                             false, std::string());
    l.openUrl = links::Missing<void(const std::string&)>("GameUpdateHandler.openUrl");
    l.quit = links::Missing<void()>("GameUpdateHandler.quit");
    l.reloadData = links::Missing<void()>("GameUpdateHandler.reloadData");
    l.loadCodePatch = links::Missing<void()>("GameUpdateHandler.loadCodePatch");
    l.gtJoinSystem = links::Missing<void(int, const std::string&, int, const std::string&, const std::string&,
                                         const std::string&, const std::string&, int)>("GameUpdateHandler.gtJoinSystem");
    l.translate = links::Missing<std::string(const std::string&)>("GameUpdateHandler.translate",
                                                                  [](const std::string& text) { return text; });
    return l;
}

// A new link has to be named here as well as in Defaults, or it would be missing from the list of
// unconnected ones.
void GameUpdateHandler::Links::UnconnectedLinks(std::vector<std::string>& out) const {
    links::CollectUnconnected(out, requestResServerInfo, openUrl, quit, reloadData, loadCodePatch, gtJoinSystem,
                              translate);
}

// The first call registers the reset hook, once, and sets the defaults. The hook assigns to the
// same object, so references handed out earlier stay valid, while handlers already built keep
// their own copy.
GameUpdateHandler::Links& GameUpdateHandler::Links::Get() {
    static Links links = [] {
        engine::Runtime::AddResetHook([] { links = Defaults(); });
        return Defaults();
    }();
    return links;
}

std::string GameUpdateHandler::T(const std::string& text) const {
    return links.translate(text);
}

// The value is stored before the event goes out, so curProgress is current for listeners and also
// when nobody listens. It is not clamped and may go backwards between states.
void GameUpdateHandler::SetProgress(float progress) {
    curProgress = progress;
    if (!onProgressChanged.Empty()) onProgressChanged.Invoke(progress);
}

void GameUpdateHandler::SetStateInfo(const std::string& info) {
    if (!onStateInfoChanged.Empty()) onStateInfoChanged.Invoke(info);
}

// With no listener the dialog is dropped together with both actions, so neither button's
// continuation ever runs.
void GameUpdateHandler::PopupDialog(const std::string& content, Action actionOnLeft, const std::string& textOnLeft,
                                    Action actionOnRight, const std::string& textOnRight, const std::string& title) {
    if (!onPopupDialog.Empty())
        onPopupDialog.Invoke(content, std::move(actionOnLeft), textOnLeft, std::move(actionOnRight), textOnRight, title);
}

void GameUpdateHandler::PopupDialog(const std::string& content, Action actionOnLeft, const std::string& textOnLeft,
                                    const std::string& title) {
    // The dialog can outlive this handler. The weak reference is copied into the button's action
    // and tested before `this` is touched.
    std::weak_ptr<bool> alive = alive_;
    PopupDialog(content, std::move(actionOnLeft), textOnLeft,
                [this, alive] {
                    if (!alive.expired()) Quit();
                },
                T("退出游戏"), title);
}

void GameUpdateHandler::Quit() {
    links.quit();
}

// Takes the untranslated text and translates it here, so callers pass the literal as it stands.
// The retry action captures nothing and goes to the manager singleton, so it needs no check that
// the handler is alive.
void GameUpdateHandler::RetryDialog(const std::string& text) {
    PopupDialog(T(text), [] { KUManager::Instance().TryAgain(); }, T("重试"), "");
}

void GameUpdateHandler::ShowNewVersion() {
    engine::Log::Warning(engine::Format("游戏版本={0}，资源版本={1}", KUManager::Instance().appVersion,
                                        KUManager::Instance().resVersion));
}

// Contacts no server: it answers true before returning, so the connect step continues inside the
// state's own callback. The receiver has to unwrap a bool.
void GameUpdateHandler::Connect(const std::function<void(std::any)>& callBack) {
    if (callBack) callBack(std::any(true));
}

// Every path returns a RequestBackInfo inside the std::any, so the receiver can cast to that one
// type. A reply that arrived but cannot be parsed has isSucess turned back to false and looks like
// a failed request.
std::any GameUpdateHandler::ParseResUrlReply(bool success, const std::string& text) {
    KUGetUrlState::RequestBackInfo info;
    info.isSucess = success;
    if (!success) return info;
    std::string error;
    auto reply = KUGetUrlState::RequestResUrlBackInfo::Parse(text, &error);
    if (!reply) {
        engine::Log::Error("资源服地址返回无法解析 " + error);
        info.isSucess = false;
        return info;
    }
    const auto& vo = reply->outVO;
    info.resUrl = Split(vo.resourceClientGameAddress, ';');
    info.cdnUrl = Split(vo.resourceCdnAddress, ';');
    // Empty pieces are dropped, so "a;;b" leaves a and b; an empty one would stand as a download
    // server without an address. The resUrl list is not filtered this way.
    info.cdnUrl.erase(std::remove(info.cdnUrl.begin(), info.cdnUrl.end(), std::string()), info.cdnUrl.end());
    info.channelUpdateUrl = vo.channelUpdateUrl;
    info.forceUpdateVersions = vo.forceUpdateVersions;
    info.announceText = vo.announceTexts;
    info.headerDigest = vo.resourceHeaderDigest;
    info.subPackageHeaderDigests = vo.subPackageHeaderDigests;
    // A side effect beyond the returned record: the review switch is passed to the application as
    // a whole, and only after a successful parse.
    AppManager::SetPingShenInfo(vo.reviewVersionsSwitch);
    return info;
}

// The reply handler captures only the callback, and the parser is static, so an answer that
// arrives after this handler is destroyed is still delivered.
void GameUpdateHandler::Request(std::function<void(std::any)> callBack) {
    links.requestResServerInfo([callBack](bool success, const std::string& text) {
        if (callBack) callBack(ParseResUrlReply(success, text));
    });
}

void GameUpdateHandler::ReloadData() {
    links.reloadData();
}

void GameUpdateHandler::AskForDown(Action callBack, const BlockRangeListDownloader* obj) {
    // A missing downloader is shown as size 0 rather than refused.
    const std::int64_t size = obj ? obj->info.size : 0;
    std::weak_ptr<bool> alive = alive_;
    PopupDialog(engine::Format(T("发现游戏更新({0}) 使用非wifi网络可能会消耗较大的流量，是否继续？"),
                               Utils::GetUnitString(size)),
                std::move(callBack), T("下载"),
                [this, alive] {
                    if (!alive.expired()) Quit();
                },
                T("退出游戏"), "");
}

// Only the optional update passes the continuation on. A forced one never calls it, so the flow
// stops at the dialog, and for any other type nothing is shown and the continuation is not called
// either.
void GameUpdateHandler::ShowAppDownLoad(Action callBack) {
    switch (KUManager::Instance().update_type) {
        case KUManager::eClientUpdateType::Option: OptionDownload(std::move(callBack)); break;
        case KUManager::eClientUpdateType::Force: ForceDownload(); break;
        default: break;
    }
}

namespace {
bool IsHttpAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

void GameUpdateHandler::OpenClientPackage() {
    // The address is read when the button is pressed, not when the dialog is built.
    const std::string url = KUManager::Instance().client_pakeage_url;
    // Only http(s) addresses are opened.
    if (url.empty() || !IsHttpAddress(url)) {
        engine::Log::Error("客户端地址下载为空");
        return;
    }
    links.openUrl(url);
}

// Neither button continues the update: one opens the package address, the other quits.
void GameUpdateHandler::ForceDownload() {
    std::weak_ptr<bool> alive = alive_;
    PopupDialog(T("发现新版本，请前往下载更新客户端。"),
                [this, alive] {
                    if (!alive.expired()) OpenClientPackage();
                },
                T("下载"),
                [this, alive] {
                    if (!alive.expired()) Quit();
                },
                T("退出游戏"), "");
}

// Declining runs the continuation, so the update goes on with the installed client.
void GameUpdateHandler::OptionDownload(Action callBack) {
    std::weak_ptr<bool> alive = alive_;
    PopupDialog(T("发现新版本，请前往下载更新客户端。"),
                [this, alive] {
                    if (!alive.expired()) OpenClientPackage();
                },
                T("下载"), std::move(callBack), T("暂不更新"), "");
}

void GameUpdateHandler::Setup() {
    std::weak_ptr<bool> alive = alive_;
    auto live = [alive] { return !alive.expired(); };
    KUClientResState::outState = [this, live](KUClientResState::OutState s) {
        if (!live()) return;
        using O = KUClientResState::OutState;
        switch (s) {
            case O::Enter: SetProgress(0); ShowNewVersion(); break;
            case O::UnZipDataBegin: SetStateInfo(T("开始解压Data.zip")); SetProgress(0.01f); break;
            case O::UnZipDataIng: {
                const auto all = ZipUtil::allSize.load(), cur = ZipUtil::curSize.load();
                // Unpacking fills the first half of the bar: 40 of 80 gives 0.25. The cap holds 78
                // of 80, which would be 0.4875, at 0.475 and leaves the last step to
                // UnZipDataFinish. A total of 0 is skipped because it would be a division by zero.
                if (all > 0) SetProgress(std::min(0.5f * static_cast<float>(cur) / static_cast<float>(all), 0.475f));
                break;
            }
            case O::UnZipDataFinish: ReloadData(); SetProgress(0.5f); break;
            case O::UnZipDataFail: RetryDialog("解压Data.zip失败"); break;
            case O::Finish: SetProgress(0.5f); break;
        }
    };
    KUGetUrlState::outState = [this, live](KUGetUrlState::OutState s, std::function<void(std::any)> cb) {
        if (!live()) return;
        using O = KUGetUrlState::OutState;
        switch (s) {
            case O::Enter: SetProgress(0.51f); break;
            case O::NoNetwork: break;
            // Connect and Request are the two outcomes that use the continuation; the state learns
            // their result through cb.
            case O::Connet: SetStateInfo(T("连接服务器...")); SetProgress(0.55f); Connect(cb); break;
            case O::Request: SetStateInfo(T("请求资源服地址...")); SetProgress(0.58f); Request(cb); break;
            case O::Finish: SetProgress(0.6f); break;
            case O::ConnectFail:
                RetryDialog("连接服务器失败!");
                engine::Log::Error("连接服务器失败 重试");
                break;
            case O::RequestFail: {
                RetryDialog("请求资源服地址失败!");
                // Sent each time the dialog is raised, so a retry that fails again is counted
                // again.
                links.gtJoinSystem(9999, "弹窗", 1, "资源服失败弹窗", "“请求资源服地址失败！”弹窗次数", "", "", 40);
                engine::Log::Error("协议请求失败 重试");
                break;
            }
            // Shows the forced dialog without handing on cb, so the state gets no continuation
            // from here.
            case O::EarlyForceUpdate: SetStateInfo(T("安装完成后重新启动...")); ForceDownload(); break;
        }
    };
    KURequestListState::outState = [this, live](KURequestListState::OutState s) {
        if (!live()) return;
        using O = KURequestListState::OutState;
        switch (s) {
            case O::Enter: break;
            case O::RequestResServer: SetStateInfo(T("检查资源更新...")); SetProgress(0.65f); break;
            case O::Finish: SetProgress(0.7f); break;
            case O::RequestReturnFail:
                RetryDialog("资源服返回失败!");
                engine::Log::Error("资源服返回失败 重试");
                break;
            case O::RequestFail:
                RetryDialog("检查资源更新失败!");
                engine::Log::Error("请求资源服失败 重试");
                break;
        }
    };
    KUNewAppDownState::outState = [this, live](KUNewAppDownState::OutState s, std::function<void()> cb) {
        if (!live()) return;
        using O = KUNewAppDownState::OutState;
        switch (s) {
            case O::Enter: break;
            case O::CheckVersion: SetStateInfo(T("检查游戏包体版本...")); SetProgress(0.71f); break;
            // The state waits on cb, which ShowAppDownLoad passes to the decline button of an
            // optional update.
            case O::ShowVersion: SetProgress(0.75f); ShowAppDownLoad(cb); break;
            case O::Finish: SetProgress(1); break;
        }
    };
    KUResUpdateState::outState = [this, live](KUResUpdateState::OutState s, BlockRangeListDownloader* down,
                                              std::function<void()> cb) {
        if (!live()) return;
        using O = KUResUpdateState::OutState;
        switch (s) {
            case O::Enter: SetProgress(0); break;
            case O::AskForDown: AskForDown(cb, down); break;
            case O::NoReachable: RetryDialog("网络不可用!"); break;
            case O::BeginDown: SetStateInfo(T("开始更新文件...")); break;
            case O::DownLoading:
                // The downloader may be null; the step then leaves progress and text unchanged.
                if (down) {
                    SetProgress(down->info.downProgress());
                    SetStateInfo(engine::Format(T("正在更新文件({0}/{1})"), Utils::GetUnitString(down->info.haveDownSize),
                                                Utils::GetUnitString(down->info.size)));
                }
                break;
            case O::DownFinish:
                // Order matters: tables and asset data are refreshed first, so a code patch that
                // runs on loading meets the new data.
                ReloadData();
                links.loadCodePatch();
                break;
            case O::Finish: SetStateInfo(T("资源更新完成")); SetProgress(1); break;
            case O::DownIOError:
                RetryDialog("资源写入失败!");
                engine::Log::Error("IO写入失败 重试");
                break;
            case O::DownMD5Error:
                RetryDialog("资源校验失败!");
                engine::Log::Error("MD5校验失败 重试");
                break;
            case O::DownError: RetryDialog("资源下载失败!"); break;
            case O::UnZipError: RetryDialog("资源解压失败!"); break;
            default: break;
        }
    };
}

// ---- loading indicator ---------------------------------------------------------------

namespace {
// Holds bare addresses as identities. They are never dereferenced and keep no handler alive.
std::set<KULoadingHandler*>& handlers() {
    static std::set<KULoadingHandler*> s;
    return s;
}
}  // namespace

// The caller owns the handler and has to call HideLoading before letting it go; destroying it does
// not remove its address, and the indicator would stay up.
std::shared_ptr<KULoadingHandler> KULoadingHandler::ShowLoading(int timeOut) {
    auto h = std::make_shared<KULoadingHandler>();
    handlers().insert(h.get());
    KTToolPlatform::Instance().KTShowLoading(timeOut);
    engine::Log::Info("ShowLoading");
    return h;
}

void KULoadingHandler::HideLoading() {
    // Erasing an unknown address returns 0, so a second call, or one after HideAllLoading, does
    // nothing. With two handlers shown, the first hide leaves the indicator up and the second
    // takes it down.
    if (!handlers().erase(this)) return;
    if (handlers().empty()) {
        KTToolPlatform::Instance().KTHideLoading();
        engine::Log::Info("HideLoading");
    }
}

void KULoadingHandler::HideAllLoading() {
    // Clearing the registry first turns later HideLoading calls by remaining holders into no-ops.
    // The native indicator is told to hide even if none was registered.
    handlers().clear();
    KTToolPlatform::Instance().KTHideLoading();
}

std::size_t KULoadingHandler::Count() { return handlers().size(); }

}  // namespace KStore::HotUpdate
