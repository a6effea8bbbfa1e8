#pragma once
// The account controller: the entry of the account login (RunLogin hands the SDK's account
// record to its caller), and the keeper of the local save record's standing against the
// copy on the server (base-record check, adopting the server's record, upload, account
// switch, uid request). Driven by the start-up object: RunLogin at the boot's login step,
// DoUpdate every frame (the periodic upload of the local save in the main state, the server
// tasks, one queued state a frame). It talks to the server through the JSON channel of
// ServerManager; its replies come back as states queued for the following frames.
#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "net/account/ServerManager.h"
#include "net/account/ServerTasks.h"
#include "sdk/LoginData.h"

// The local save record's standing, kept in the preference "dirtyRecord".
enum class ERecordState { normal = 1, unknowOrOthers = 2, dirty = 3 };

class ServerCtrl : public KStore::Singleton<ServerCtrl> {
public:
    static constexpr const char* ServerLog = "<color=#00FF00>[Server]</color>";
    static constexpr const char* kRecordStateKey = "dirtyRecord";
    static constexpr const char* kLastUploadKey = "lastUploadRecordTime";
    static constexpr const char* kRecordUpdateKey = "recordUpdateTime";

    enum class ServerState {
        None = 0, LoginSuccess, LoginFail, SwitchSDKSuccess, SwitchGameSuccess, SwitchNewEmptyAccount,
        SwitchHaveDataAccount, DoSwitchGameAccount, RecordConflict, RecordSelect, HaveLocalRecord, LocalRecordNew,
        NoServerRecord, ServerBaseRecordFail, ServerFullRecordFail, ServerRecordBroken, InitUid, Done,
    };
    struct ServerStateData {
        ServerState state = ServerState::None;
        std::vector<std::any> args;
    };

    using ActionResult = ServerManager::ActionResult;

    bool serviceWaiting = false;
    // The last base record the server returned; none before and while a fetch is in flight.
    std::optional<Server::RecordBaseData> baseRecordData;
    bool backgroundRecordTask = false;
    bool serverAnnounceFlag = false;
    std::string announceText;
    bool needRecordUpdate = false;
    bool initUid = false;
    float uploadSaveTime = 0;
    float nextUploadTime = 600000;
    bool needRemoveTask = false;

    // ---- login ----
    void RunLogin(std::function<void(const LoginData*)> _callBack);

    // ---- per frame ----
    void DoUpdate(float unscaledDeltaTime, float deltaTime);

    // ---- announcement ----
    void SetAnnounce(const std::string& text);
    bool TryShowAnnounce(std::string& text) const;
    void ClearAnnounce();

    // ---- record standing ----
    void SetLocalRecordState(ERecordState state);
    bool IsLocalRecordNormal();
    bool IsLocalRecordDirty();
    bool HaveLocalRecord();
    std::string GetOldRecordOpenId();
    std::string GetLocalOpenId();
    std::string GetLastUploadRecordTime();
    bool HaveConflictRecord() const { return needRecordUpdate; }
    bool IsOnLine();
    // Uploads the local save; refused for a record that is not normal, an open id of "-1"
    // and a save file that cannot be read.
    void SaveRecord(const std::string& openId, bool resetAutoTime, std::function<void(bool, const std::string&)> result);
    // The base-record check of the current account and its local-versus-server decision.
    void RunService();
    void CheckRecordUpdate();
    // The base and the full record of an account; a failed fetch marks the local record's
    // standing unknown and starts the background record task, a successful one ends it.
    void GetBaseRecord(const std::string& openId, ActionResult action, bool waitingUI = false,
                       const std::optional<std::string>& waitingTips = std::nullopt);
    void GetRecord(const std::string& openId, bool networkWaitingUI, ActionResult action);
    // The full-record fetch of the account of args[0] (a Server::RecordBaseData).
    void OnRecordUpdate(const std::vector<std::any>& args);
    void ForceRecordUpdate();
    // Moves to the account of `data`: its base record, then its full record.
    void DoSwitchAccount(const LoginData& data);
    // The player's uid: once per reset, from the player record or from the server.
    void InitUid(std::function<void(bool, const std::string&)> resultAction);
    void RunInitUid(std::function<void()> initCallback);
    void FirstGetPlayerUID(int headId, int headBoxId, const std::string& name, int curWeekBestCount,
                           ActionResult result);

    // ---- states and tasks ----
    void AddServerState(ServerState state, std::vector<std::any> args = {});
    void ClearStateQueue() { m_StateDataQueue.clear(); }
    size_t QueuedStates() const { return m_StateDataQueue.size(); }
    void UpdateState();
    void AddTask(std::shared_ptr<Server::IServerTask> task);
    void RemoveDoneTask();
    const std::vector<std::shared_ptr<Server::IServerTask>>& Tasks() const { return taskList; }
    template <typename T>
    std::shared_ptr<T> FindTask() const {
        for (const auto& t : taskList)
            if (auto typed = std::dynamic_pointer_cast<T>(t)) return typed;
        return nullptr;
    }
    void OnLoginSDKSuccess();
    void OnLoginSDKFail();
    void OnGetRecordSuccessTask();
    void OnGetRecordFailTask();
    void AutoGetPingShenInfo();

    void ClearOldData();
    void InitData();

    // Shared by the login paths: the account login request of an SDK account, the game
    // login, the login modal ("错误", text, "重试", "退出") and the quit.
    static void SendUserLogin(const LoginData& data, std::function<void(bool)> reply);
    static void SendPlayerLogin();
    static void ShowLoginModal(const std::string& text, std::function<void()> retry, std::function<void()> quit);
    static void QuitApplication();

private:
    void OnBaseRecord(bool success, const std::string& text);
    void OnSaveRecordReply(const std::string& reply);
    void SelectServerRecord(const Server::RecordData& record);
    void HandleSwitchState(const ServerStateData& data);
    void HandleInitUid(const ServerStateData& data);
    template <typename T>
    void DropTasks(const char* log);
    template <typename T>
    void AddTaskOnce(const char* log);

    std::deque<ServerStateData> m_StateDataQueue;
    std::vector<std::shared_ptr<Server::IServerTask>> taskList;
};
