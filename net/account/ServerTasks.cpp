#include "net/account/ServerTasks.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/AppManager.h"
#include "engine/Log.h"
#include "net/account/ServerCtrl.h"
#include "net/account/ServerManager.h"

namespace Server {

void TimedServerTask::TaskDoing(float deltaTime) {
    m_State = ServerTaskState::Doing;
    currentTime += deltaTime;
    if (currentTime > nextDoTime) {
        currentTime = 0;
        Work();
    }
}

void AutoLoginTask::Work() { ServerCtrl::Instance().RunLogin(nullptr); }

void AutoGetRecordTask::TaskStart() {
    engine::Log::Info("开启存档获取任务");
    TimedServerTask::TaskStart();
}

void AutoGetRecordTask::TaskDone() {
    engine::Log::Info("去除存档获取任务");
    ServerCtrl::Instance().backgroundRecordTask = false;
    TimedServerTask::TaskDone();
}

void AutoGetRecordTask::Work() {
    ServerCtrl::Instance().backgroundRecordTask = true;
    ServerCtrl::Instance().RunService();
}

void AutoGetPingShenInfoTask::Work() {
    nextDoTime = std::min(10000.0f, 2 * nextDoTime);
    // The reply finds the task again through the controller's list, so a dropped task is
    // never touched.
    ServerManager::Instance().Send(eServerCmdId::requestPingShenInfo, nlohmann::ordered_json::object(),
                                   [](bool success, const std::string& text) {
                                       if (auto task = ServerCtrl::Instance().FindTask<AutoGetPingShenInfoTask>())
                                           task->OnReply(success, text);
                                   });
}

void AutoGetPingShenInfoTask::OnReply(bool success, const std::string& text) {
    if (!success) return;
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) {
        engine::Log::Warning("评审轮询回复不是 JSON 对象，忽略");
        return;
    }
    auto code = root.find("code");
    auto out = root.find("outVO");
    if (code == root.end() || !code->is_number_integer()) {
        engine::Log::Warning("评审轮询回复的 code 不是整数，忽略");
        return;
    }
    if (code->get<long long>() != 0 || out == root.end()) return;
    if (!out->is_string()) {
        engine::Log::Warning("评审轮询回复的 outVO 不是文本，忽略");
        return;
    }
    if (!AppManager::SetPingShenInfo(out->get<std::string>())) return;
    m_State = ServerTaskState::Done;
}

std::shared_ptr<AutoUploadDefencerDataTask> AutoUploadDefencerDataTask::QueuedTaskNotDuplicated() {
    if (auto task = ServerCtrl::Instance().FindTask<AutoUploadDefencerDataTask>()) return task;
    auto task = std::make_shared<AutoUploadDefencerDataTask>();
    ServerCtrl::Instance().AddTask(task);
    return task;
}

void AutoUploadDefencerDataTask::TaskDoing(float deltaTime) {
    if (m_Counter >= k_MaxCounter) {
        TaskDone();
        return;
    }
    m_State = ServerTaskState::Doing;
    m_CurrentTime += deltaTime;
    if (m_CurrentTime >= m_NextDoTime) {
        m_CurrentTime = 0;
        m_Counter += 1;
        m_NextDoTime += 2000;
    }
}

}  // namespace Server
