#include "hotupdate/GameUpdateHandler.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/AppManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/codec/Json.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUStates.h"
#include "hotupdate/KUTool.h"
#include "sdk/KTToolPlatform.h"

namespace KStore::HotUpdate {
namespace {

// A link nothing connected: one warning with its name and what it was asked.
void Unconnected(const char* name, const std::string& what) {
    static std::set<std::string> warned;
    if (warned.insert(name).second)
        engine::Log::Warning(std::string("GameUpdateHandler link '") + name + "' is not connected (asked: " + what + ")");
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        auto at = text.find(sep, pos);
        out.push_back(text.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
        if (at == std::string::npos) break;
        pos = at + 1;
    }
    return out;
}

}  // namespace

std::string GameUpdateHandler::T(const std::string& text) const {
    return links.translate ? links.translate(text) : text;
}

void GameUpdateHandler::SetProgress(float progress) {
    curProgress = progress;
    if (!onProgressChanged.Empty()) onProgressChanged.Invoke(progress);
}

void GameUpdateHandler::SetStateInfo(const std::string& info) {
    if (!onStateInfoChanged.Empty()) onStateInfoChanged.Invoke(info);
}

void GameUpdateHandler::PopupDialog(const std::string& content, Action actionOnLeft, const std::string& textOnLeft,
                                    Action actionOnRight, const std::string& textOnRight, const std::string& title) {
    if (!onPopupDialog.Empty())
        onPopupDialog.Invoke(content, std::move(actionOnLeft), textOnLeft, std::move(actionOnRight), textOnRight, title);
}

void GameUpdateHandler::PopupDialog(const std::string& content, Action actionOnLeft, const std::string& textOnLeft,
                                    const std::string& title) {
    std::weak_ptr<bool> alive = alive_;
    PopupDialog(content, std::move(actionOnLeft), textOnLeft,
                [this, alive] {
                    if (!alive.expired()) Quit();
                },
                T("退出游戏"), title);
}

void GameUpdateHandler::Quit() {
    if (links.quit) links.quit();
    else Unconnected("quit", "quit the application");
}

void GameUpdateHandler::RetryDialog(const std::string& text) {
    PopupDialog(T(text), [] { KUManager::Instance().TryAgain(); }, T("重试"), "");
}

void GameUpdateHandler::ShowNewVersion() {
    engine::Log::Warning(engine::Format("游戏版本={0}，资源版本={1}", KUManager::Instance().appVersion,
                                        KUManager::Instance().resVersion));
}

void GameUpdateHandler::Connect(const std::function<void(std::any)>& callBack) {
    if (callBack) callBack(std::any(true));
}

std::any GameUpdateHandler::ParseResUrlReply(bool success, const std::string& text) {
    KUGetUrlState::RequestBackInfo info;
    info.isSucess = success;
    if (!success) return info;
    std::string error;
    auto json = engine::JsonText::Parse(text, &error);
    if (!json || !json->is_object() || !json->contains("outVO") || !(*json)["outVO"].is_object()) {
        engine::Log::Error("资源服地址返回无法解析 " + error);
        info.isSucess = false;
        return info;
    }
    const auto& vo = (*json)["outVO"];
    auto str = [&](const char* key) {
        return vo.contains(key) && vo[key].is_string() ? vo[key].get<std::string>() : std::string();
    };
    info.resUrl = Split(str("resourceClientGameAddress"), ';');
    info.cdnUrl = Split(str("resourceCdnAddress"), ';');
    info.cdnUrl.erase(std::remove(info.cdnUrl.begin(), info.cdnUrl.end(), std::string()), info.cdnUrl.end());
    info.channelUpdateUrl = str("channelUpdateUrl");
    info.forceUpdateVersions =
        vo.contains("forceUpdateVersions") && vo["forceUpdateVersions"].is_number_integer() ? vo["forceUpdateVersions"].get<int>() : 0;
    info.announceText = str("announceTexts");
    info.headerDigest = str("resourceHeaderDigest");
    // {"<sub-package version>": "<header SHA-256>"}; entries that are not a number and a text are left out.
    if (vo.contains("subPackageHeaderDigests") && vo["subPackageHeaderDigests"].is_object()) {
        for (const auto& [key, value] : vo["subPackageHeaderDigests"].items()) {
            char* end = nullptr;
            const long v = std::strtol(key.c_str(), &end, 10);
            if (!key.empty() && end && *end == '\0' && v >= 0 && v <= 1000000000 && value.is_string())
                info.subPackageHeaderDigests[static_cast<int>(v)] = value.get<std::string>();
        }
    }
    AppManager::SetPingShenInfo(str("reviewVersionsSwitch"));
    return info;
}

void GameUpdateHandler::Request(std::function<void(std::any)> callBack) {
    if (!links.requestResServerInfo) {
        Unconnected("requestResServerInfo", "command 21");
        if (callBack) callBack(ParseResUrlReply(false, ""));
        return;
    }
    links.requestResServerInfo([callBack](bool success, const std::string& text) {
        if (callBack) callBack(ParseResUrlReply(success, text));
    });
}

void GameUpdateHandler::ReloadData() {
    if (links.reloadData) links.reloadData();
    else Unconnected("reloadData", "reload tables and bundles");
}

void GameUpdateHandler::AskForDown(Action callBack, const BlockRangeListDownloader* obj) {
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
    const std::string url = KUManager::Instance().client_pakeage_url;
    // Only http(s) addresses are opened.
    if (url.empty() || !IsHttpAddress(url)) {
        engine::Log::Error("客户端地址下载为空");
        return;
    }
    if (links.openUrl) links.openUrl(url);
    else Unconnected("openUrl", url);
}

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
            case O::Connet: SetStateInfo(T("连接服务器...")); SetProgress(0.55f); Connect(cb); break;
            case O::Request: SetStateInfo(T("请求资源服地址...")); SetProgress(0.58f); Request(cb); break;
            case O::Finish: SetProgress(0.6f); break;
            case O::ConnectFail:
                RetryDialog("连接服务器失败!");
                engine::Log::Error("连接服务器失败 重试");
                break;
            case O::RequestFail: {
                RetryDialog("请求资源服地址失败!");
                engine::OrderedJson event;
                event["system_id"] = 9999;
                event["system_name"] = "弹窗";
                event["accessory_id"] = 1;
                event["accessory_name"] = "资源服失败弹窗";
                event["result_1"] = "“请求资源服地址失败！”弹窗次数";
                event["result_2"] = "";
                event["result_3"] = "";
                event["scene"] = 40;
                if (links.gtJoinSystem) links.gtJoinSystem(event.dump());
                else engine::Log::Info("gt_join_system " + event.dump());
                engine::Log::Error("协议请求失败 重试");
                break;
            }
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
                if (down) {
                    SetProgress(down->info.downProgress());
                    SetStateInfo(engine::Format(T("正在更新文件({0}/{1})"), Utils::GetUnitString(down->info.haveDownSize),
                                                Utils::GetUnitString(down->info.size)));
                }
                break;
            case O::DownFinish:
                ReloadData();
                if (links.loadCodePatch) links.loadCodePatch();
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
std::set<KULoadingHandler*>& handlers() {
    static std::set<KULoadingHandler*> s;
    return s;
}
}  // namespace

std::shared_ptr<KULoadingHandler> KULoadingHandler::ShowLoading(int timeOut) {
    auto h = std::make_shared<KULoadingHandler>();
    handlers().insert(h.get());
    KTToolPlatform::Instance().KTShowLoading(timeOut);
    engine::Log::Info("ShowLoading");
    return h;
}

void KULoadingHandler::HideLoading() {
    if (!handlers().erase(this)) return;
    if (handlers().empty()) {
        KTToolPlatform::Instance().KTHideLoading();
        engine::Log::Info("HideLoading");
    }
}

void KULoadingHandler::HideAllLoading() {
    handlers().clear();
    KTToolPlatform::Instance().KTHideLoading();
}

std::size_t KULoadingHandler::Count() { return handlers().size(); }

}  // namespace KStore::HotUpdate
