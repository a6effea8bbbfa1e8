#include "net/account/ServerCtrl.h"

#include "core/AppManager.h"
#include "core/StateManager.h"
#include "core/TimeUtil.h"
#include "engine/Format.h"
#include "engine/Log.h"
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
    text = serverAnnounceFlag ? announceText : std::string();
    return serverAnnounceFlag;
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
    auto text = RecordDataTools::ReadFromSaveFile(SaveGameController::Instance().GetGameFilePath());
    if (!text) {
        engine::Log::Warning(std::string(ServerLog) + " 本地存档文件无法读取，跳过上传");
        return;
    }
    engine::Prefs::SetString(kLastUploadKey, std::to_string(curTime));
    ServerManager::Instance().SaveRecord(*text, openId, curTime, [curTime, result](bool ok, const std::string& reply) {
        engine::Log::Info(engine::Format("{0} 上传存档时间= {1}  成功：{2} result {3}", ServerLog, curTime, Bool(ok),
                                         reply));
        if (result) result(ok, reply);
    });
}

void ServerCtrl::RunService() {
    if (!IsOnLine()) {
        engine::Log::Info(std::string(ServerLog) + "进入离线模式,设置存档为未知");
        SetLocalRecordState(ERecordState::unknowOrOthers);
        return;
    }
    if (serviceWaiting) return;
    serviceWaiting = true;
    engine::Log::Info(std::string(ServerLog) + "服务器连接中。。。");
    ServerManager::Instance().GetBaseGameRecord(LoginCtrl::Instance().LoginOpenId(), [this](bool ok,
                                                                                          const std::string& text) {
        serviceWaiting = false;
        needRecordUpdate = false;
        if (ok) {
            OnGetRecordSuccessTask();
        } else {
            SetLocalRecordState(ERecordState::unknowOrOthers);
            OnGetRecordFailTask();
            engine::Log::Info(std::string(ServerLog) + "服务器获取存档失败，进入离线模式");
            return;
        }
        engine::Log::Info(std::string(ServerLog) + "检查服务器基础存档。。。");
        Server::RecordBaseData record(text);
        if (!record.HaveData()) {
            engine::Log::Info(std::string(ServerLog) + "没有服务器存档");
            AddServerState(ServerState::LocalRecordNew);
            return;
        }
        engine::Log::Info(std::string(ServerLog) + "服务器已有存档,初始化中。。。");
        AddServerState(ServerState::RecordConflict);
    });
}

void ServerCtrl::CheckRecordUpdate() {
    engine::Log::Info(engine::Format("{0} 是否需要存档冲突弹窗 {1}", ServerLog, Bool(needRecordUpdate)));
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
        case ServerState::ServerRecordBroken:
            engine::Log::Info(engine::Format("{0} 服务器存档已损坏,将本地存档设置为最新存档", ServerLog));
            needRecordUpdate = false;
            SetLocalRecordState(ERecordState::normal);
            break;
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
