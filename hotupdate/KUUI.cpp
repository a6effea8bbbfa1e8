/*
 * Shows the hot update on a panel and drives it from a host component. Setup installs a handler in
 * the static outState slot of five update states, and each handler turns reported steps into text,
 * a progress value or a dialog. Where a state passes a callback, the handler calls it at once or
 * ties it to a dialog button, so the answer may wait for the player. The host prepares the
 * settings and the manager in OnEnable, advances the manager in Update, and stands in main for the
 * static routine helpers.
 */
#include "hotupdate/KUUI.h"

#include <cmath>

#include "core/AppInfo.h"
#include "core/GameSetting.h"
#include "core/SettingManager.h"
#include "core/Links.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUStates.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::HotUpdate::KUUI, "KStore.HotUpdate.KUUI");
ENGINE_REGISTER_COMPONENT_AS(KStore::HotUpdate::KUExampleHost, "KUExampleHost");

namespace KStore::HotUpdate {

std::function<void(const std::string&)> KUUI::openUrl = links::Missing<void(const std::string&)>("KUUI.openUrl");
std::function<void()> KUUI::quit = links::Missing<void()>("KUUI.quit");

namespace {
// Puts the placeholders back on a runtime reset, so functions assigned to openUrl and quit do not
// carry over. The comma expression yields true only to give the constant a value.
const bool kuuiLinksReset = (engine::Runtime::AddResetHook([] {
                                 KUUI::openUrl = links::Missing<void(const std::string&)>("KUUI.openUrl");
                                 KUUI::quit = links::Missing<void()>("KUUI.quit");
                             }),
                             true);
}  // namespace

void KUUI::UnconnectedLinks(std::vector<std::string>& out) { links::CollectUnconnected(out, openUrl, quit); }

// The strings are the keys given to the visitor, separate from the member names. Renaming a member
// must leave its key alone, the spelling "cancle" included, or data stored under the old key no
// longer matches.
void KUUI::VisitFields(engine::FieldVisitor& v) {
    v.Field("slider", slider);
    v.Field("ProgressText", ProgressText);
    v.Field("state", state);
    v.Field("stateInfo", stateInfo);
    v.Field("ask", ask);
    v.Field("ok", ok);
    v.Field("cancle", cancle);
    v.Field("OkText", OkText);
    v.Field("CancleText", CancleText);
    v.Field("AskText", AskText);
    v.Field("tip", tip);
    v.Field("tipButton", tipButton);
    v.Field("TipText", TipText);
    v.Field("TipButtonText", TipButtonText);
}

void KUUI::SetProgress(float p) {
    if (auto* s = slider.get()) s->SetValueWithoutNotify(p);
    if (auto* t = ProgressText.get()) t->SetText(std::to_string(static_cast<int>(p * 100)) + "%");
}

void KUUI::SetState(const std::string& text) {
    if (auto* t = state.get()) t->SetText(text);
}

void KUUI::SetStateInfo(const std::string& text) {
    if (auto* t = stateInfo.get()) t->SetText(text);
}

// The button carries one handler at a time, the one from the latest call. With isAutoClose false
// the panel stays open after a click, and the button can be pressed again.
void KUUI::Tip(std::function<void()> action, const std::string& text, const std::string& buttonText, bool isAutoClose) {
    if (auto* go = tip.get()) go->SetActive(true);
    if (auto* t = TipText.get()) t->SetText(text);
    if (auto* t = TipButtonText.get()) t->SetText(buttonText);
    if (auto* b = tipButton.get()) {
        // Without this removal, a second Tip would leave the first handler attached and one click
        // would run both actions.
        if (tipHandle_) b->onClick.Remove(tipHandle_);
        engine::Ref<KUUI> self(this);
        tipHandle_ = b->onClick.Add([self, action, isAutoClose] {
            if (action) action();
            // Looked up only after the action has run, because the action may have destroyed the
            // panel.
            if (KUUI* ui = self.get(); ui && isAutoClose)
                if (auto* go = ui->tip.get()) go->SetActive(false);
        });
    }
}

// Two-button counterpart of Tip. Either button runs its own action, which may be empty, and then
// hides the dialog if isAutoClose is set.
void KUUI::Ask(std::function<void()> okAction, std::function<void()> cancleAction, const std::string& okStr,
               const std::string& cancleStr, const std::string& info, bool isAutoClose) {
    if (auto* go = ask.get()) go->SetActive(true);
    if (auto* t = OkText.get()) t->SetText(okStr);
    if (auto* t = CancleText.get()) t->SetText(cancleStr);
    if (auto* t = AskText.get()) t->SetText(info);
    engine::Ref<KUUI> self(this);
    // Capturing by reference is fine here because bind is called only before Ask returns. The
    // click handler inside outlives Ask and therefore copies what it needs. The handle comes in by
    // reference so that the new value lands in the member and the next Ask can remove it.
    auto bind = [&](engine::Ref<engine::Button>& button, engine::EventHandle& handle, std::function<void()> action) {
        if (auto* b = button.get()) {
            if (handle) b->onClick.Remove(handle);
            handle = b->onClick.Add([self, action, isAutoClose] {
                if (action) action();
                if (KUUI* ui = self.get(); ui && isAutoClose)
                    if (auto* go = ui->ask.get()) go->SetActive(false);
            });
        }
    };
    bind(ok, okHandle_, std::move(okAction));
    bind(cancle, cancleHandle_, std::move(cancleAction));
}

// Confirming runs callBack; declining quits the game, so the callback is never told about a
// refusal. The lambda reads quit at the click, so a function assigned after the dialog opened is
// the one used.
void KUUI::AskForDown(std::function<void()> callBack) {
    Ask(std::move(callBack), [] { quit(); }, "下载", "退出游戏", "下载大于1M", true);
}

// A forced update shows one button and stays open after the click; action is not used, so nothing
// here lets the player go on. An optional one gives action to the cancel button only, while the
// download button just opens the address.
void KUUI::ShowNewVersion(std::function<void()> action) {
    auto open = [] {
        // Read at the click rather than when the dialog is built, so the manager's current address
        // is used.
        const std::string url = KUManager::Instance().client_pakeage_url;
        // Only http(s) addresses are opened.
        if ((url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) ) openUrl(url);
    };
    switch (KUManager::Instance().update_type) {
        case KUManager::eClientUpdateType::Force: Tip(open, "发现新版本", "下载", false); break;
        case KUManager::eClientUpdateType::Option: Ask(open, std::move(action), "下载", "取消", "发现新版本", true); break;
        default: break;
    }
}

// The button asks the manager to try again and then closes the tip. The failure reports handled in
// Setup all end here.
void KUUI::Notice(const std::string& text) {
    Tip([] { KUManager::Instance().TryAgain(); }, text, "重试", true);
}

// The slots are static, so a later Setup replaces the handlers of an earlier panel. They can also
// outlive the panel, which is why each handler holds a Ref and returns early when it is empty.
void KUUI::Setup() {
    engine::Ref<KUUI> self(this);
    KUClientResState::outState = [self](KUClientResState::OutState s) {
        KUUI* ui = self.get();
        if (!ui) return;
        using O = KUClientResState::OutState;
        switch (s) {
            case O::Enter: ui->Progress(0); break;
            case O::UnZipDataBegin: ui->SetStateInfo("解压Data数据"); ui->Progress(0); break;
            case O::UnZipDataIng: {
                const auto all = ZipUtil::allSize.load(), cur = ZipUtil::curSize.load();
                // A total of 0 would divide by zero, so the bar is left as it was. The two
                // counters are read one after the other, and the cap keeps the value at 1 or
                // below: 30 of 120 gives 0.25.
                if (all > 0) ui->Progress(std::min(1.0f, static_cast<float>(cur) / static_cast<float>(all)));
                break;
            }
            case O::UnZipDataFinish:
            case O::Finish: ui->Progress(1); break;
            case O::UnZipDataFail: ui->Notice("解压失败"); break;
        }
    };
    KUGetUrlState::outState = [self](KUGetUrlState::OutState s, std::function<void(std::any)> cb) {
        KUUI* ui = self.get();
        if (!ui) return;
        using O = KUGetUrlState::OutState;
        switch (s) {
            case O::Enter: ui->Progress(0); break;
            case O::NoNetwork: ui->Notice("没有网络"); break;
            case O::Connet:
                ui->SetStateInfo("连接服务器");
                ui->Progress(0.2f);
                // Answers at once, without testing a connection. The receiver has to unpack
                // exactly a bool, since std::any does not convert between types.
                if (cb) cb(std::any(true));
                break;
            case O::Request: {
                ui->SetStateInfo("请求资源服地址和cdn地址");
                ui->Progress(0.3f);
                // The answer is built from the panel's own testResUrl and testCdnUrl, one address
                // in each list, and no server is asked. It travels in the same std::any slot as
                // the bool above, so the step decides which type to unpack.
                KUGetUrlState::RequestBackInfo info;
                info.isSucess = true;
                info.resUrl = {testResUrl};
                info.cdnUrl = {testCdnUrl};
                if (cb) cb(std::any(info));
                break;
            }
            case O::Finish: ui->Progress(1); break;
            case O::ConnectFail: ui->Notice("连接服务器失败"); break;
            case O::RequestFail: ui->Notice("协议请求失败"); break;
            default: break;
        }
    };
    KURequestListState::outState = [self](KURequestListState::OutState s) {
        KUUI* ui = self.get();
        if (!ui) return;
        using O = KURequestListState::OutState;
        switch (s) {
            case O::RequestResServer: ui->SetStateInfo("请求热更信息"); ui->Progress(0.5f); break;
            case O::Finish: ui->Progress(1); break;
            case O::RequestReturnFail: ui->Notice("资源服返回失败"); break;
            case O::RequestFail: ui->Notice("请求资源服失败"); break;
            default: break;
        }
    };
    KUNewAppDownState::outState = [self](KUNewAppDownState::OutState s, std::function<void()> cb) {
        KUUI* ui = self.get();
        if (!ui) return;
        using O = KUNewAppDownState::OutState;
        switch (s) {
            case O::CheckVersion: ui->SetStateInfo("检查新版本"); ui->Progress(0.2f); break;
            // The callback goes on to the dialog and is not called here, so the state gets its
            // answer only from a button.
            case O::ShowVersion: ui->Progress(0.9f); ui->ShowNewVersion(cb); break;
            case O::Finish: ui->Progress(1); break;
            default: break;
        }
    };
    KUResUpdateState::outState = [self](KUResUpdateState::OutState s, BlockRangeListDownloader* down,
                                        std::function<void()> cb) {
        KUUI* ui = self.get();
        if (!ui) return;
        using O = KUResUpdateState::OutState;
        switch (s) {
            case O::Enter: ui->Progress(0); break;
            case O::DownHeadFile:
            case O::Comparison: ui->SetState("对比中MD5中"); break;
            // Here cb runs only when the player confirms the download.
            case O::AskForDown: ui->AskForDown(cb); break;
            case O::BeginDown: ui->SetState("下载中"); break;
            case O::DownLoading:
                // The downloader may be null, in which case the display keeps its last values. A
                // size of 0 shows as 0 instead of dividing by it; 25 of 100 gives 0.25, shown as
                // "25%".
                if (down) {
                    ui->SetStateInfo(down->GetDownInfo());
                    ui->SetProgress(down->info.size > 0 ? static_cast<float>(down->info.haveDownSize) /
                                                              static_cast<float>(down->info.size)
                                                        : 0);
                }
                break;
            case O::Finish: ui->SetState("更新完成，进入登录界面"); ui->Progress(1); break;
            case O::DownIOError: ui->Notice("IO写入失败"); break;
            case O::DownMD5Error: ui->Notice("MD5校验失败"); break;
            case O::DownError: ui->Notice("下载失败"); break;
            case O::UnZipError: ui->Notice("解压失败"); break;
            default: break;
        }
    };
}

void KUExampleHost::OnEnable() {
    // Set first, so that a routine started through the static helpers during the calls below
    // already finds a host.
    main = this;
    // The package settings and versions, the version record, then the update.
    if (SettingManager::Init()) AppInfo::Setup(SettingManager::game_version(), SettingManager::res_version());
    // Assigned whether or not the settings loaded, and before the manager's Init, so that code run
    // from there sees the mode.
    GameSetting::hotUpdateMode = SettingManager::isHotUpdate();
    AppInfo::Init();
    KUManager::Instance().Init();
}

// Drives the update: the host moves the state machine on only through this call.
void KUExampleHost::Update() { KUManager::Instance().UpdateStateMachine(); }

void KUExampleHost::OnDestroy() {
    // Checks for an existing manager first, so teardown does not ask for an instance when there is
    // none.
    if (KUManager::HasInstance()) KUManager::Instance().DoDestroy();
    // If another host has since taken over main, destroying this one must not clear it.
    if (main == this) main = nullptr;
}

// Without a host the routine is dropped unrun and the caller gets an empty handle.
engine::RoutineHandle KUExampleHost::DoStartRoutine(engine::Routine routine) {
    if (!main) {
        engine::Log::Warning("KUExampleHost.DoStartRoutine: no host is enabled");
        return {};
    }
    return main->StartRoutine(std::move(routine));
}

void KUExampleHost::DoStopRoutine(engine::RoutineHandle routine) {
    if (main) main->StopRoutine(routine);
}

engine::RoutineHandle KUExampleHost::DoStartRoutineCallBack(engine::Routine routine, std::function<void()> callback) {
    // The routine and callback are passed as parameters, not captured. A coroutine keeps its
    // parameters in its own frame, whereas captures live in the lambda object, a temporary that is
    // gone once this statement ends while the routine may still be suspended. The callback runs
    // only after the inner routine completes, so stopping the outer one earlier means it is never
    // called.
    return DoStartRoutine([](engine::Routine inner, std::function<void()> done) -> engine::Routine {
        co_await std::move(inner);
        if (done) done();
    }(std::move(routine), std::move(callback)));
}

}  // namespace KStore::HotUpdate
