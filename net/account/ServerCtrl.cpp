#include "net/account/ServerCtrl.h"

#include <charconv>
#include <filesystem>

#include "core/AppManager.h"
#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "core/StateManager.h"
#include "core/TimeUtil.h"
#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "net/account/Login.h"
#include "net/account/ServerManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/RecordDataTools.h"
#include "player/SaveGameController.h"
#include "sdk/AntiAddiction.h"
#include "sdk/KTToolPlatform.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"

namespace {

std::string Bool(bool b) { return b ? "True" : "False"; }

std::string Prefixed(const char* text) { return std::string(ServerCtrl::ServerLog) + text; }

// Whole seconds since 1970 as a local date; the number itself when it is no date.
std::string LocalDate(int64_t seconds) {
    auto dt = engine::DateTime::Epoch1970(engine::DateTimeKind::Utc).AddSeconds(static_cast<double>(seconds));
    return dt ? dt->ToLocalTime().ToString("yy/MM/dd-HH:mm:ss") : std::to_string(seconds);
}

// A stored decimal number; 0 when the text is not one.
int64_t StoredNumber(const std::string& text) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

template <typename T>
const T* Arg(const std::vector<std::any>& args, size_t i) {
    return i < args.size() ? std::any_cast<T>(&args[i]) : nullptr;
}

// The standing after a record fetch: a failed one marks the local record unknown and starts
// the background record task; a successful one ends that task.
void AfterRecordFetch(bool success) {
    ServerCtrl& ctrl = ServerCtrl::Instance();
    if (success) {
        ctrl.OnGetRecordSuccessTask();
    } else {
        ctrl.SetLocalRecordState(ERecordState::unknowOrOthers);
        ctrl.OnGetRecordFailTask();
    }
}

const char* RecordStateName(ERecordState s) {
    switch (s) {
        case ERecordState::normal: return "normal";
        case ERecordState::unknowOrOthers: return "unknowOrOthers";
        case ERecordState::dirty: return "dirty";
    }
    return "?";
}

}  // namespace

// ---- login ---------------------------------------------------------------------------

void ServerCtrl::RunLogin(std::function<void(const LoginData*)> _callBack) {
    LoginCtrl& ctrl = LoginCtrl::Instance();
    if (ctrl.SwitchAccount()) {
        engine::Log::Info("切换账号不需要再次静默登录");
        engine::Log::Info("游客状态 " + Bool(Login::Instance().GetIsVisitorAccount()));
        ctrl.SwitchAccountFinish();
        AddServerState(ServerState::SwitchGameSuccess);
        return;
    }
    Login::Instance().OnSlientLogin([_callBack](bool success, const LoginData* data, const std::vector<int>& extra) {
        Login& login = Login::Instance();
        // The answer has come: the next RunLogin (a retry, the start-up screen's button)
        // may start a new SDK login.
        login.Init();
        login.loginSuccess = success && data;
        if (success && data) {
            engine::Log::Info("slient login success " + (data->openID.empty() ? std::string("-1") : data->openID));
            engine::Log::Info("游客状态 " + Bool(login.GetIsVisitorAccount()));
            AntiAddiction::Instance().IsRealNameVerified = data->isRealName;
        } else {
            engine::Log::Info("slient login false " + (extra.empty() ? std::string() : std::to_string(extra[0])));
        }
        if (_callBack) _callBack(success ? data : nullptr);
    });
    AntiAddiction::Instance().StartLoginTime_local = KStore::TimeUtil::timestemp();
}

void ServerCtrl::SendUserLogin(const LoginData& data, std::function<void(bool)> reply) {
    PlayerSystem::Instance().SendMessage_UserLogin(BuildUserLogin(data), std::move(reply));
}

void ServerCtrl::SendPlayerLogin() { PlayerSystem::Instance().SendMessage_login(); }

void ServerCtrl::ShowLoginModal(const std::string& text, std::function<void()> retry, std::function<void()> quit) {
    SDKManager::Instance().CurrentVeskSDK().ShowModal("错误", text, "重试", "退出",
                                                      [retry, quit](bool again) {
                                                          if (again) {
                                                              if (retry) retry();
                                                          } else if (quit) {
                                                              quit();
                                                          }
                                                      });
}

void ServerCtrl::QuitApplication() { SDKManager::Instance().CurrentVeskSDK().ExitGame(); }

// ---- per frame -----------------------------------------------------------------------

void ServerCtrl::DoUpdate(float unscaledDeltaTime, float deltaTime) {
    uploadSaveTime += deltaTime;
    if (uploadSaveTime >= nextUploadTime &&
        KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::MAIN_STATE) {
        uploadSaveTime = 0;
        if (IsLocalRecordNormal()) {
            engine::Log::Info(std::string(ServerLog) + " 自动上传存档");
            SaveRecord(PlayeData::Instance().OpenId(), true, nullptr);
        }
    }
    if (!taskList.empty()) {
        needRemoveTask = false;
        auto snapshot = taskList;
        for (const auto& task : snapshot) {
            switch (task->GetState()) {
                case Server::ServerTaskState::Done:
                    needRemoveTask = true;
                    engine::Log::Info(std::string(ServerLog) + " " + task->TaskName() + "完成");
                    task->TaskDone();
                    break;
                case Server::ServerTaskState::None:
                    engine::Log::Info(std::string(ServerLog) + " " + task->TaskName() + "开始");
                    task->TaskStart();
                    task->TaskDoing(unscaledDeltaTime);
                    break;
                case Server::ServerTaskState::Doing: task->TaskDoing(unscaledDeltaTime); break;
                case Server::ServerTaskState::Start: break;
            }
        }
        if (needRemoveTask) RemoveDoneTask();
    }
    UpdateState();
}

// ---- announcement --------------------------------------------------------------------

void ServerCtrl::SetAnnounce(const std::string& text) {
    announceText = text;
    serverAnnounceFlag = true;
}

bool ServerCtrl::TryShowAnnounce(std::string& text) const {
    // Nothing is shown: the start-up asks, and the answer is always no.
    text.clear();
    return false;
}

void ServerCtrl::ClearAnnounce() {
    serverAnnounceFlag = false;
    announceText.clear();
}

// ---- record standing -----------------------------------------------------------------

void ServerCtrl::SetLocalRecordState(ERecordState state) {
    engine::Log::Info(std::string(ServerLog) + "本地存档状态:" + RecordStateName(state));
    switch (state) {
        case ERecordState::normal: engine::Prefs::SetString(kRecordStateKey, "1"); break;
        case ERecordState::unknowOrOthers: engine::Prefs::SetString(kRecordStateKey, "-2"); break;
        case ERecordState::dirty: engine::Prefs::SetString(kRecordStateKey, "-1"); break;
    }
}

bool ServerCtrl::IsLocalRecordNormal() {
    std::string s = engine::Prefs::GetString(kRecordStateKey, "-1");
    bool normal = s == "1";
    engine::Log::Info(engine::Format("本地存档是否为正常  string = {0}  正常={1}", s, Bool(normal)));
    return normal;
}

bool ServerCtrl::IsLocalRecordDirty() {
    std::string s = engine::Prefs::GetString(kRecordStateKey, "-1");
    bool dirty = s == "-1";
    engine::Log::Info(engine::Format("本地存档是否为脏  string = {0}  脏={1}", s, Bool(dirty)));
    return dirty;
}

bool ServerCtrl::HaveLocalRecord() { return SaveGameController::Instance().HaveGameRecord(); }
std::string ServerCtrl::GetOldRecordOpenId() { return LoginCtrl::Instance().oldOpenId; }
std::string ServerCtrl::GetLocalOpenId() { return engine::Prefs::GetString(LoginCtrl::kOpenIdKey, "-1"); }

std::string ServerCtrl::GetLastUploadRecordTime() {
    bool has = engine::Prefs::HasKey(kLastUploadKey);
    engine::Log::Info(Bool(has) + " " + engine::Prefs::GetString(kRecordUpdateKey, "0") + " " +
                      engine::Prefs::GetString(kLastUploadKey, ""));
    return has ? engine::Prefs::GetString(kLastUploadKey, "0") : engine::Prefs::GetString(kRecordUpdateKey, "0");
}

bool ServerCtrl::IsOnLine() {
    int state = KTToolPlatform::Instance().KTGetNetworkState();
    return state == 1 || state == 2;
}

void ServerCtrl::SaveRecord(const std::string& openId, bool resetAutoTime,
                            std::function<void(bool, const std::string&)> result) {
    if (!IsLocalRecordNormal()) {
        engine::Log::Info(engine::Format("{0}不是正常存档不能上传到服务器", ServerLog));
        return;
    }
    if (openId == "-1") {
        engine::Log::Info(engine::Format("{0} openId 错误 无法上传存档{1}", ServerLog, openId));
        return;
    }
    if (resetAutoTime) uploadSaveTime = 0;
    auto curTime = static_cast<int64_t>(PlayeData::Instance().CurTimeWithRecordFormat());
    // The record file's path is relative to the persistent data folder.
    auto text = RecordDataTools::ReadFromSaveFile(engine::Paths::PersistentDataDir() /
                                                  SaveGameController::Instance().GetGameFilePath());
    if (!text) {
        engine::Log::Warning(std::string(ServerLog) + " 本地存档文件无法读取，跳过上传");
        return;
    }
    engine::Prefs::SetString(kLastUploadKey, std::to_string(curTime));
    ServerManager::Instance().SaveRecord(*text, openId, curTime, [curTime, result](bool ok, const std::string& reply) {
        ServerCtrl::Instance().OnSaveRecordReply(reply);
        engine::Log::Info(engine::Format("{0} 上传存档时间= {1}  成功：{2} result {3}", ServerLog, curTime, Bool(ok),
                                         reply));
        if (result) result(ok, reply);
    });
}

void ServerCtrl::OnSaveRecordReply(const std::string& reply) {
    Server::SaveRecordData data(reply);
    if (data.code == 0) return;
    ServerManager& sm = ServerManager::Instance();
    if (data.code != 55) {
        sm.Toast(sm.ServerCodeText(data.code));
        return;
    }
    // The server knows a newer client: offer the update.
    if (!sm.ui.twiceConfirm) return;
    sm.ui.twiceConfirm(
        engine::Format(sm.ServerCodeText(55), data.GetNewestVersion()),
        [] {
            ServerManager::Instance().CheckUpdateVersionWithCallback(
                [](const std::string& url) { ServerManager::Instance().OpenUpdateUrl(url); });
        },
        sm.Translate("更新"), sm.Translate("取消"), "上传存档", false);
}

void ServerCtrl::RunService() {
    if (!IsOnLine()) {
        engine::Log::Info(Prefixed("进入离线模式,设置存档为未知"));
        SetLocalRecordState(ERecordState::unknowOrOthers);
        return;
    }
    if (serviceWaiting) return;
    serviceWaiting = true;
    baseRecordData.reset();
    engine::Log::Info(Prefixed("服务器连接中。。。"));
    GetBaseRecord(LoginCtrl::Instance().LoginOpenId(),
                  [](bool ok, const std::string& text) { ServerCtrl::Instance().OnBaseRecord(ok, text); });
}

void ServerCtrl::OnBaseRecord(bool success, const std::string& text) {
    baseRecordData.reset();
    needRecordUpdate = false;
    serviceWaiting = false;
    if (!success) {
        engine::Log::Info(Prefixed("服务器获取存档失败，进入离线模式"));
        return;
    }
    engine::Log::Info(Prefixed("检查服务器基础存档。。。"));
    const Server::RecordBaseData& record = baseRecordData.emplace(text);
    if (!record.HaveData()) {
        engine::Log::Info(Prefixed("没有服务器存档"));
        AddServerState(ServerState::LocalRecordNew);
        return;
    }
    engine::Log::Info(Prefixed("服务器已有存档,初始化中。。。"));
    engine::Log::Info(engine::Format("{2}服务器存档 openId = {0} 更新时间为 {1}", record.GetOpenId(),
                                     LocalDate(record.GetUpdateTime()), ServerLog));
    SaveGameController::Instance().ServerInit();
    if (!HaveLocalRecord() || IsLocalRecordDirty()) {
        engine::Log::Info(Prefixed("没有本地存档,或者有脏存档,选择存档"));
        AddServerState(ServerState::RecordConflict);
        return;
    }
    std::string owner = GetOldRecordOpenId();
    if (owner == record.GetOpenId()) {
        int64_t localTime = StoredNumber(GetLastUploadRecordTime());
        engine::Log::Info(Prefixed("本地已有存档,校验中。。。"));
        engine::Log::Info(engine::Format("{0} 本地拥有存档 openid= {1} 最后更新时间为{2} ", ServerLog, owner,
                                         LocalDate(localTime)));
        if (localTime >= record.GetUpdateTime()) {
            engine::Log::Info(Prefixed("本地存档为最新,不需要更新存档"));
            AddServerState(ServerState::LocalRecordNew);
        } else {
            engine::Log::Info(Prefixed("存档冲突"));
            AddServerState(ServerState::RecordConflict);
        }
        return;
    }
    engine::Log::Info(engine::Format(owner == "-1" ? "{0} 本地存档为离线存档, 选择应用哪份存档"
                                                   : "{0}  本地存档为另一账号存档，提示是否替换现账号存档",
                                     ServerLog));
    AddServerState(ServerState::RecordConflict);
}

void ServerCtrl::CheckRecordUpdate() {
    engine::Log::Info(engine::Format("{0} 是否需要存档冲突弹窗 {1}", ServerLog, Bool(needRecordUpdate)));
}

namespace {
// A record reply that is no reply at all (not JSON, no "code") counts as a failed fetch, so
// it can never pass for "the server has no record" and let the local record overwrite it.
ServerCtrl::ActionResult RecordFetchReply(ServerCtrl::ActionResult action) {
    return [action](bool success, const std::string& text) {
        bool ok = success && Server::ServerData::IsReply(text);
        if (success && !ok) engine::Log::Error(Prefixed("存档回复无法解析，按获取失败处理"));
        AfterRecordFetch(ok);
        if (action) action(ok, text);
    };
}
}  // namespace

void ServerCtrl::GetBaseRecord(const std::string& openId, ActionResult action, bool waitingUI,
                               const std::optional<std::string>& waitingTips) {
    ServerManager::Instance().GetBaseGameRecord(openId, RecordFetchReply(std::move(action)), waitingUI, waitingTips);
}

void ServerCtrl::GetRecord(const std::string& openId, bool networkWaitingUI, ActionResult action) {
    ServerManager::Instance().GetGameRecord(openId, networkWaitingUI, RecordFetchReply(std::move(action)));
}

void ServerCtrl::ForceRecordUpdate() {
    if (!baseRecordData) {
        engine::Log::Error(Prefixed("没有服务器基础存档，无法获取完整存档"));
        return;
    }
    OnRecordUpdate({*baseRecordData});
}

void ServerCtrl::OnRecordUpdate(const std::vector<std::any>& args) {
    const auto* base = Arg<Server::RecordBaseData>(args, 0);
    if (!base) {
        engine::Log::Error(Prefixed("没有服务器基础存档，无法获取完整存档"));
        return;
    }
    GetRecord(base->GetOpenId(), !backgroundRecordTask, [](bool ok, const std::string& text) {
        if (!ok) {
            engine::Log::Info(Prefixed("获取服务器完整存档失败。。。"));
            return;
        }
        Server::RecordData record(text);
        if (record.HaveData())
            ServerCtrl::Instance().AddServerState(ServerState::RecordSelect, {record});
        else
            ServerCtrl::Instance().AddServerState(ServerState::ServerRecordBroken);
    });
}

void ServerCtrl::SelectServerRecord(const Server::RecordData& record) {
    engine::Log::Info(Prefixed("获取服务器完整存档成功。。。"));
    needRecordUpdate = false;
    ClearOldData();
    SetLocalRecordState(ERecordState::normal);
    SaveGameController::Instance().SaveGameWithData(record.GetRecord());
    engine::Log::Info(Prefixed("选择服务器存档,返回loading界面"));
    KStore::EventManager::Instance().NotifyEvent(EventDefine::OnResetLoading);
    AppManager::ResetLoading();
    engine::Prefs::SetString(kLastUploadKey, engine::Format("{0:f0}", PlayeData::CurTimeWithRecordFormat()));
}

// ---- account switch ------------------------------------------------------------------

void ServerCtrl::DoSwitchAccount(const LoginData& data) {
    LoginData account = data;
    GetBaseRecord(
        account.openID,
        [account](bool ok, const std::string& text) {
            ServerCtrl& ctrl = ServerCtrl::Instance();
            if (!ok) {
                engine::Log::Info(engine::Format("{0} 无法从服务器获取基础新存档", ServerLog));
                ctrl.AddServerState(ServerState::ServerBaseRecordFail, {account.openID, account});
                return;
            }
            Server::RecordBaseData base(text);
            if (!base.HaveData()) {
                engine::Log::Info(engine::Format("{0} 新账号服务器没有基础存档，删除本地存档", ServerLog));
                ctrl.AddServerState(ServerState::SwitchNewEmptyAccount, {account.openID, account});
                return;
            }
            ctrl.GetRecord(account.openID, !ctrl.backgroundRecordTask, [account](bool fullOk, const std::string& full) {
                Server::RecordData record(full);
                ServerCtrl& c = ServerCtrl::Instance();
                if (!fullOk) {
                    engine::Log::Info(engine::Format("{0} 无法从服务器获取完整新存档", ServerLog));
                    c.AddServerState(ServerState::ServerFullRecordFail, {account.openID, account});
                } else if (record.HaveData()) {
                    c.AddServerState(ServerState::SwitchHaveDataAccount, {record, account});
                } else {
                    engine::Log::Info(engine::Format("{0} 新账号没有完整存档（存档已损坏），删除本地存档", ServerLog));
                    c.AddServerState(ServerState::SwitchNewEmptyAccount, {account.openID, account});
                }
            });
        },
        true, ServerManager::Instance().Translate("切换账号中，请稍等"));
}

void ServerCtrl::HandleSwitchState(const ServerStateData& data) {
    LoginCtrl& login = LoginCtrl::Instance();
    switch (data.state) {
        case ServerState::SwitchSDKSuccess: {
            const auto* previous = Arg<std::string>(data.args, 0);
            const auto* next = Arg<LoginData>(data.args, 1);
            if (!previous || !next) break;
            if (*previous == next->openID) {
                engine::Log::Info("切换账号失败,不能切换到原来的账号" + *previous);
                ServerManager::Instance().Toast("切换账号失败,不能切换到原来的账号");
                break;
            }
            engine::Log::Info(engine::Format("{0} 切换到账号{1}真成功", ServerLog, next->openID));
            AddServerState(ServerState::DoSwitchGameAccount, {*next});
            break;
        }
        case ServerState::SwitchNewEmptyAccount:
        case ServerState::ServerBaseRecordFail:
        case ServerState::ServerFullRecordFail: {
            const auto* openId = Arg<std::string>(data.args, 0);
            const auto* next = Arg<LoginData>(data.args, 1);
            if (!openId || !next) {
                engine::Log::Error(Prefixed("切换账号的状态缺少账号数据"));
                break;
            }
            login.SetSwitchLoginData(*next);
            login.DoClearDataAndLoad(*openId);
            break;
        }
        case ServerState::SwitchHaveDataAccount: {
            const auto* record = Arg<Server::RecordData>(data.args, 0);
            const auto* next = Arg<LoginData>(data.args, 1);
            if (!record || !next) {
                engine::Log::Error(Prefixed("切换账号的状态缺少账号数据"));
                break;
            }
            login.SetSwitchLoginData(*next);
            login.DoSwitchAccount(record->GetRecord());
            break;
        }
        case ServerState::DoSwitchGameAccount: {
            const auto* next = Arg<LoginData>(data.args, 0);
            if (!next) {
                engine::Log::Error(Prefixed("切换账号的状态缺少账号数据"));
                break;
            }
            if (IsLocalRecordNormal()) {
                engine::Log::Info(engine::Format("{0} 保存本地存档并上传 ", ServerLog));
                SaveGameController::Instance().SaveGame(false);
                SaveRecord(PlayeData::Instance().OpenId(), true, nullptr);
            }
            SetLocalRecordState(ERecordState::unknowOrOthers);
            DoSwitchAccount(*next);
            break;
        }
        default: break;
    }
}

// ---- player uid ----------------------------------------------------------------------

void ServerCtrl::InitUid(std::function<void(bool, const std::string&)> resultAction) {
    if (initUid) return;
    initUid = true;
    PlayeData& player = PlayeData::Instance();
    if (player.Uid > 0) {
        engine::Log::Info(engine::Format("{0}已有uid {1}  passCode={2}, 不再请求", ServerLog, player.Uid,
                                         PlayerSystem::Mask(player.PassCode)));
        if (resultAction) resultAction(true, std::string());
        return;
    }
    FirstGetPlayerUID(1, 101, player.PlayerName, 0, [resultAction](bool ok, const std::string& reply) {
        ServerCtrl::Instance().AddServerState(ServerState::InitUid, {ok, reply, resultAction});
    });
}

void ServerCtrl::RunInitUid(std::function<void()> initCallback) {
    engine::Log::Info("检查uid");
    InitUid([initCallback](bool ok, const std::string&) {
        if (!ok) {
            engine::Log::Info("uid初始化失败");
            return;
        }
        if (initCallback) initCallback();
        engine::Log::Info("uid初始化成功 " + std::to_string(PlayeData::Instance().Uid));
    });
}

void ServerCtrl::FirstGetPlayerUID(int headId, int headBoxId, const std::string& name, int curWeekBestCount,
                                   ActionResult result) {
    ServerManager::Instance().ModefyPlayerInfo(headId, headBoxId, name, curWeekBestCount, std::move(result));
}

void ServerCtrl::HandleInitUid(const ServerStateData& data) {
    const bool* success = Arg<bool>(data.args, 0);
    const auto* reply = Arg<std::string>(data.args, 1);
    const auto* callback = Arg<std::function<void(bool, const std::string&)>>(data.args, 2);
    engine::Log::Info(engine::Format("{0}从服务器请求uid", ServerLog));
    bool ok = success && *success;
    std::string text = reply ? *reply : std::string();
    if (ok) {
        Server::ModifyPlayerData player(text);
        if (player.HaveData() && player.GetUid() > 0) {
            PlayeData::Instance().SaveUid(player.GetUid(), player.GetPassCode());
            engine::Log::Info(engine::Format("{0}从服务器获取uid {1}  passCode {2}，已同步", ServerLog,
                                             player.GetUid(), PlayerSystem::Mask(player.GetPassCode())));
        } else {
            // A refusal or a reply without a uid is no uid.
            engine::Log::Warning(engine::Format("{0}服务器没有给出uid code={1}", ServerLog, player.code));
            ok = false;
        }
    }
    if (callback && *callback) (*callback)(ok, text);
}

// ---- states and tasks ----------------------------------------------------------------

void ServerCtrl::AddServerState(ServerState state, std::vector<std::any> args) {
    m_StateDataQueue.push_back({state, std::move(args)});
}

void ServerCtrl::UpdateState() {
    if (m_StateDataQueue.empty()) return;
    ServerStateData data = std::move(m_StateDataQueue.front());
    m_StateDataQueue.pop_front();
    switch (data.state) {
        case ServerState::LoginSuccess:
            if (!data.args.empty())
                if (auto* d = std::any_cast<LoginData>(&data.args[0])) LoginCtrl::Instance().SetLoginData(*d);
            OnLoginSDKSuccess();
            RunService();
            break;
        case ServerState::LoginFail: OnLoginSDKFail(); break;
        case ServerState::SwitchGameSuccess: RunService(); break;
        case ServerState::RecordConflict:
            needRecordUpdate = true;
            SetLocalRecordState(ERecordState::dirty);
            CheckRecordUpdate();
            break;
        case ServerState::LocalRecordNew: SetLocalRecordState(ERecordState::normal); break;
        case ServerState::RecordSelect:
            if (const auto* record = Arg<Server::RecordData>(data.args, 0)) SelectServerRecord(*record);
            else engine::Log::Error(Prefixed("选择服务器存档缺少存档"));
            break;
        case ServerState::ServerRecordBroken:
            engine::Log::Info(engine::Format("{0} 服务器存档已损坏,将本地存档设置为最新存档", ServerLog));
            needRecordUpdate = false;
            SetLocalRecordState(ERecordState::normal);
            break;
        case ServerState::SwitchSDKSuccess:
        case ServerState::SwitchNewEmptyAccount:
        case ServerState::SwitchHaveDataAccount:
        case ServerState::DoSwitchGameAccount:
        case ServerState::ServerBaseRecordFail:
        case ServerState::ServerFullRecordFail: HandleSwitchState(data); break;
        case ServerState::InitUid: HandleInitUid(data); break;
        default: break;
    }
}

void ServerCtrl::AddTask(std::shared_ptr<Server::IServerTask> task) {
    if (!task) return;
    engine::Log::Info(engine::Format("增加任务 {0} {1}", task->TaskName(), typeid(*task).name()));
    taskList.push_back(std::move(task));
}

void ServerCtrl::RemoveDoneTask() {
    std::erase_if(taskList, [](const auto& t) { return t->GetState() == Server::ServerTaskState::Done; });
    engine::Log::Info(std::string(ServerLog) + " 自动移除已完成任务");
}

template <typename T>
void ServerCtrl::DropTasks(const char* log) {
    if (taskList.empty()) return;
    engine::Log::Info(engine::Format(log, ServerLog));
    std::vector<std::shared_ptr<Server::IServerTask>> kept;
    for (auto& t : taskList) {
        if (std::dynamic_pointer_cast<T>(t)) t->TaskDone();
        else kept.push_back(t);
    }
    taskList = std::move(kept);
}

template <typename T>
void ServerCtrl::AddTaskOnce(const char* log) {
    if (FindTask<T>()) return;
    if (log) engine::Log::Info(engine::Format(log, ServerLog));
    AddTask(std::make_shared<T>());
}

void ServerCtrl::OnLoginSDKSuccess() { DropTasks<Server::AutoLoginTask>("{0}去除自动登录任务"); }
void ServerCtrl::OnGetRecordSuccessTask() { DropTasks<Server::AutoGetRecordTask>("{0}去除自动获取存档任务"); }
void ServerCtrl::OnLoginSDKFail() { AddTaskOnce<Server::AutoLoginTask>("{0}启动自动登录任务"); }
void ServerCtrl::OnGetRecordFailTask() { AddTaskOnce<Server::AutoGetRecordTask>("{0}启动自动获取存档任务"); }
void ServerCtrl::AutoGetPingShenInfo() { AddTaskOnce<Server::AutoGetPingShenInfoTask>(nullptr); }

void ServerCtrl::ClearOldData() {
    KStore::StateManager::Instance().ClearState();
    PlayeData::Instance().SaveUid(0, "");
    ClearAnnounce();
    InitData();
}

void ServerCtrl::InitData() {
    Login::Instance().Init();
    initUid = false;
    serviceWaiting = false;
}
