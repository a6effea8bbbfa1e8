#pragma once
// The account controller: the entry of the account login (RunLogin hands the SDK's account
// record to its caller), and the keeper of the local save record's standing. Driven by the
// start-up object: RunLogin at the boot's login step, DoUpdate every frame (the periodic
// upload of the local save in the main state, the server tasks, one queued state a frame).
#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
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

    bool serviceWaiting = false;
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
    void RunService();
    void CheckRecordUpdate();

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
    template <typename T>
    void DropTasks(const char* log);
    template <typename T>
    void AddTaskOnce(const char* log);

    std::deque<ServerStateData> m_StateDataQueue;
    std::vector<std::shared_ptr<Server::IServerTask>> taskList;
};
