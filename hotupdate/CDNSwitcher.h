#pragma once
// Chooses the content-delivery server the update downloads from: a random one at first,
// the shortest ping once all are measured, away from one that stays slow, the next one on
// an HTTP error. Every choice is announced through onChanged. Main thread only.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Routine.h"

namespace platform {
class Ping;
}

namespace KStore::HotUpdate {

class CDNSwitcher {
public:
    struct CDNInfo {
        std::string url;
        std::string ip;
        float speed = -1;
        int pingTime = INT_MAX;
        bool isDonePing = false;
        std::shared_ptr<platform::Ping> m_PingObject;
        std::string ToString() const;
    };

    CDNSwitcher(int avgSpeedCalculateCount = 10, float minimunSpeed = 300, int maxCDNNoWorkCount = 5)
        : m_AvgSpeedCalculateCount(avgSpeedCalculateCount),
          m_MinimunSpeed(minimunSpeed),
          m_MaxCDNNoWorkCount(maxCDNNoWorkCount) {}
    virtual ~CDNSwitcher() = default;

    void SetupUrls(const std::vector<std::string>& cdnUrlList);
    // Pings every CDN and announces the fastest (on later frames).
    void StartPing();
    // One speed sample: bytes received in the last second or so.
    void CheckDownloadSpeed(float downloadSpeedBytes);
    void ForceSwitch();
    bool IsNoCdn() const { return !m_CDNList || m_CDNList->empty(); }
    const CDNInfo* CurCDN() const;
    const std::vector<std::shared_ptr<CDNInfo>>* List() const { return m_CDNList.get(); }
    int CurIndex() const { return m_CurCDNIndex; }
    float CurAvgSpeed() const { return m_CurAvgSpeed; }

    engine::Event<std::string> onChanged;

protected:
    virtual void Log(const std::string& text);
    virtual void LogError(const std::string& text);
    engine::Routine PingRoutine(std::shared_ptr<CDNInfo> info);
    engine::Routine WaitRoutine(std::shared_ptr<std::vector<std::shared_ptr<CDNInfo>>> list);
    void Changed();

    int m_AvgSpeedCalculateCount;
    float m_MinimunSpeed;
    float m_CurAvgSpeed = 0;
    std::shared_ptr<std::vector<std::shared_ptr<CDNInfo>>> m_CDNList;
    int m_CurCDNIndex = 0;
    int m_MaxCDNNoWorkCount;
    int m_CDNNoWorkCount = 0;

private:
    void CallCdnNoWork();
};

// True when the text holds a dotted IPv4 address (four numbers 0-255 without leading zeros).
bool ContainsIPv4(const std::string& text);

}  // namespace KStore::HotUpdate

namespace KStore {

// The framework's older copy: the same choice, written to the general log, with a
// frame-routine form of the measurement.
class CDNSwitcher : public HotUpdate::CDNSwitcher {
public:
    using HotUpdate::CDNSwitcher::CDNSwitcher;
    // Logs "开始CDN测速", starts every ping and waits for the routine that picks the fastest.
    engine::Routine StartPingRoutine();

protected:
    void Log(const std::string& text) override;
    void LogError(const std::string& text) override;
};

}  // namespace KStore
