#pragma once
// The game's one entry to recording a match on video and sharing a clip of it. Every request
// goes to a recorder back end whose operations a platform recorder may replace; the base back
// end records nothing: its duration is 0, it can never share, and it never calls back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameRecorderSDK {
public:
    // One clip of the recording, in milliseconds from its start.
    struct TimeRange {
        int start = 0;
        int end = 0;
        TimeRange(int begine, int end_) : start(begine), end(end_) {}
    };

    virtual ~GameRecorderSDK() = default;
    virtual int GetDuration() { return 0; }
    virtual bool CanShare() { return false; }
    virtual void Start() {}
    virtual void Stop(const std::vector<TimeRange>&, std::function<void(int, const std::string&)>) {}
    virtual void Share(std::function<void(bool)>) {}
};

class GameRecorderManager {
public:
    static GameRecorderManager& Instance();

    std::unique_ptr<GameRecorderSDK> CurSDK = std::make_unique<GameRecorderSDK>();

    int Duration() { return CurSDK->GetDuration(); }
    bool CanShare() { return CurSDK->CanShare(); }
    void Start() { CurSDK->Start(); }
    void Stop(const std::vector<GameRecorderSDK::TimeRange>& clips, std::function<void(int, const std::string&)> callback) {
        CurSDK->Stop(clips, std::move(callback));
    }
    void Share(std::function<void(bool)> callback) { CurSDK->Share(std::move(callback)); }
};
