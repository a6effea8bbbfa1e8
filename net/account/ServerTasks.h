#pragma once
// Small periodic jobs of the account controller, each stepped every frame with the frame's
// unscaled milliseconds: an auto-login retry, a background fetch of the server's save
// record, a poll of the review-mode switch and a three-cycle upload stub.
#include <memory>
#include <string>

namespace Server {

enum class ServerTaskState { None = 0, Start = 1, Doing = 2, Done = 3 };

class IServerTask {
public:
    virtual ~IServerTask() = default;
    virtual std::string TaskName() = 0;
    virtual ServerTaskState GetState() = 0;
    virtual void TaskStart() = 0;
    virtual void TaskDoing(float deltaTime) = 0;
    virtual void TaskDone() = 0;
};

// The common timer of the tasks: the work runs when more than `nextDoTime` has passed.
class TimedServerTask : public IServerTask {
public:
    explicit TimedServerTask(float firstInterval) : nextDoTime(firstInterval) {}
    ServerTaskState GetState() override { return m_State; }
    void TaskStart() override {
        currentTime = 0;
        m_State = ServerTaskState::Start;
    }
    void TaskDoing(float deltaTime) override;
    void TaskDone() override { m_State = ServerTaskState::Done; }

    ServerTaskState m_State = ServerTaskState::None;
    float nextDoTime;
    float currentTime = 0;

protected:
    virtual void Work() = 0;
};

class AutoLoginTask : public TimedServerTask {
public:
    AutoLoginTask() : TimedServerTask(300000) {}
    std::string TaskName() override { return "自动登录任务"; }

protected:
    void Work() override;
};

class AutoGetRecordTask : public TimedServerTask {
public:
    AutoGetRecordTask() : TimedServerTask(300000) {}
    std::string TaskName() override { return "自动获取存档任务"; }
    void TaskStart() override;
    void TaskDone() override;

protected:
    void Work() override;
};

class AutoGetPingShenInfoTask : public TimedServerTask {
public:
    AutoGetPingShenInfoTask() : TimedServerTask(1000) {}
    std::string TaskName() override { return "评审轮询任务"; }
    // A reply of the review-mode request; an accepted one ends the task.
    void OnReply(bool success, const std::string& text);

protected:
    void Work() override;
};

class AutoUploadDefencerDataTask : public IServerTask {
public:
    static constexpr int k_MaxCounter = 3;
    static std::shared_ptr<AutoUploadDefencerDataTask> QueuedTaskNotDuplicated();

    std::string TaskName() override { return "上传攻防战阵法任务"; }
    ServerTaskState GetState() override { return m_State; }
    void TaskStart() override {
        m_CurrentTime = 0;
        m_Counter = 0;
        m_State = ServerTaskState::Start;
    }
    void TaskDoing(float deltaTime) override;
    void TaskDone() override { m_State = ServerTaskState::Done; }

    ServerTaskState m_State = ServerTaskState::None;
    float m_NextDoTime = 1000;
    float m_CurrentTime = 0;
    int m_Counter = 0;
};

}  // namespace Server
