/*
 * Keeps a list of download servers and the index of the one in use, and moves that index by ping,
 * by measured speed or on demand. SetupUrls has to come first: it builds the list that the other
 * methods return early without. StartPing then runs one PingRoutine per entry beside a
 * WaitRoutine, which polls the entries' isDonePing flags, sorts the list and announces the winner.
 * During a download, CheckDownloadSpeed feeds a running average, and low averages are counted
 * until CallCdnNoWork switches. The routines hold shared pointers to entries and list, so a new
 * set-up can replace m_CDNList while they are suspended.
 */
#include "hotupdate/CDNSwitcher.h"

#include <algorithm>

#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "hotupdate/KUTool.h"
#include "platform/Network.h"

namespace KStore::HotUpdate {

std::string CDNSwitcher::CDNInfo::ToString() const {
    return engine::Format("[url={0},ip={1},speed={2},ping={3}]", url, ip, speed, pingTime);
}

bool ContainsIPv4(const std::string& text) {
    // Four dot-separated numbers 0-255 without leading zeros, anywhere in the text.
    auto number = [&](std::size_t& i) {
        std::size_t begin = i;
        int value = 0;
        while (i < text.size() && i - begin < 4 && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
        // Up to four digits are consumed, so a group such as "1234" reaches length 4 and is
        // refused instead of being read as 123.
        const std::size_t len = i - begin;
        return len >= 1 && len <= 3 && value <= 255 && !(len > 1 && text[begin] == '0');
    };
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') continue;
        std::size_t i = start;
        bool ok = true;
        for (int part = 0; part < 4 && ok; ++part) {
            ok = number(i);
            if (ok && part < 3) ok = i < text.size() && text[i++] == '.';
        }
        if (ok && (i == text.size() || text[i] < '0' || text[i] > '9')) return true;
    }
    return false;
}

void CDNSwitcher::Log(const std::string& text) { KUTool::Log(text); }
void CDNSwitcher::LogError(const std::string& text) { KUTool::LogError(text); }

// Builds a new list object rather than clearing the old one; a WaitRoutine still running notices
// the different pointer and ends without choosing.
void CDNSwitcher::SetupUrls(const std::vector<std::string>& cdnUrlList) {
    m_CDNList = std::make_shared<std::vector<std::shared_ptr<CDNInfo>>>();
    for (std::string url : cdnUrlList) {
        if (!url.empty() && url.back() == '/') url.pop_back();
        auto info = std::make_shared<CDNInfo>();
        info->url = url;
        m_CDNList->push_back(info);
    }
    m_CurCDNIndex = m_CDNList->empty() ? 0 : engine::Random::Range(0, static_cast<int>(m_CDNList->size()));
    m_CDNNoWorkCount = 0;
}

// Null when there is no list, the list is empty or the index is out of range. The entry belongs to
// the list, so don't keep the pointer across SetupUrls.
const CDNSwitcher::CDNInfo* CDNSwitcher::CurCDN() const {
    if (IsNoCdn() || m_CurCDNIndex < 0 || m_CurCDNIndex >= static_cast<int>(m_CDNList->size())) return nullptr;
    return (*m_CDNList)[static_cast<std::size_t>(m_CurCDNIndex)].get();
}

void CDNSwitcher::Changed() {
    if (const CDNInfo* cur = CurCDN()) onChanged.Invoke(cur->url);
}

void CDNSwitcher::StartPing() {
    Log("开始CDN测速");
    if (!m_CDNList) return;
    for (auto& info : *m_CDNList) RoutineRunner::Run(PingRoutine(info));
    RoutineRunner::Run(WaitRoutine(m_CDNList));
}

engine::Routine CDNSwitcher::PingRoutine(std::shared_ptr<CDNInfo> info) {
    // An empty or unresolvable address counts as measured and unreachable, so the measurement
    // always ends; it ranks after every CDN that answered.
    if (info->url.empty()) {
        info->pingTime = INT_MAX;
        info->isDonePing = true;
        co_return;
    }
    // Cuts the address down to its host part: "host:8080/res" becomes "host:8080" here, and the
    // port goes further down, before the lookup or the ping.
    std::string host = info->url;
    for (const char* scheme : {"http://", "https://"})
        if (auto at = host.find(scheme); at != std::string::npos) host.erase(at, std::string(scheme).size());
    host = host.substr(0, host.find('/'));
    info->ip = host;
    co_await engine::NextFrame{};
    if (ContainsIPv4(info->ip)) {
        info->ip = info->ip.substr(0, info->ip.find(':'));
    } else {
        std::string name = info->ip.substr(0, info->ip.find(':'));
        std::string why;
        auto address = platform::ResolveHost(name, &why);
        if (!address) {
            LogError(engine::Format("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~GetHostAddresses error ={0}     {1}", name, why));
            info->pingTime = INT_MAX;
            info->isDonePing = true;
            co_return;
        }
        info->ip = *address;
    }
    Log(engine::Format("ping pi={0}", info->ip));
    info->m_PingObject = std::make_shared<platform::Ping>(info->ip);
    int polls = 0;
    for (;;) {
        co_await engine::WaitForSecondsRealtime(0.05f);
        // Polls 0 to 10 may still wait; the twelfth pass gives up, after about 12 x 0.05 = 0.6
        // seconds.
        bool timedOut = polls > 10;
        ++polls;
        if (info->m_PingObject->isDone() || timedOut) {
            // A ping that timed out or failed ranks last.
            int t = info->m_PingObject->time();
            info->pingTime = t < 0 ? INT_MAX : t;
            Log(engine::Format("ping.time={0} ip={1}", info->pingTime, info->ip));
            info->m_PingObject.reset();
            info->isDonePing = true;
            co_return;
        }
    }
}

engine::Routine CDNSwitcher::WaitRoutine(std::shared_ptr<std::vector<std::shared_ptr<CDNInfo>>> list) {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(0.05f);
        if (list != m_CDNList) co_return;  // replaced by a new set-up
        // An empty list counts as all done, so the routine ends on its first pass, and Changed
        // then announces nothing.
        bool all = std::all_of(list->begin(), list->end(), [](const auto& i) { return i->isDonePing; });
        if (!all) continue;
        // Pings of 80, INT_MAX and 35 end up as 35, 80, INT_MAX, and equal pings keep their set-up
        // order. The sort moves entries under the old index, which is why it is set to 0, the
        // fastest.
        std::stable_sort(list->begin(), list->end(),
                         [](const auto& a, const auto& b) { return a->pingTime < b->pingTime; });
        m_CurCDNIndex = 0;
        std::string text;
        for (std::size_t i = 0; i < list->size(); ++i) text += (i ? "," : "") + (*list)[i]->ToString();
        Log("CDN测速完成;" + text);
        Changed();
        co_return;
    }
}

void CDNSwitcher::CheckDownloadSpeed(float downloadSpeedBytes) {
    if (!m_CDNList || m_CDNList->size() <= 1) return;
    // Running average in KB, where the old value weighs count - 1 parts: with a count of 10, an
    // average of 400 and a sample of 102400 bytes, (100 + 400 x 9) / 10 = 370.
    m_CurAvgSpeed = (downloadSpeedBytes / 1024.0f + m_CurAvgSpeed * static_cast<float>(m_AvgSpeedCalculateCount - 1)) /
                    static_cast<float>(m_AvgSpeedCalculateCount);
    if (m_CurAvgSpeed < m_MinimunSpeed) CallCdnNoWork();
}

// Counts low averages since the last switch or set-up, consecutive or not. With the default limit
// of 5, five calls only restart the average and the sixth switches. Relies on CheckDownloadSpeed
// having ruled out a missing list.
void CDNSwitcher::CallCdnNoWork() {
    ++m_CDNNoWorkCount;
    if (m_CDNNoWorkCount <= m_MaxCDNNoWorkCount) {
        m_CurAvgSpeed = 0;
        return;
    }
    m_CDNNoWorkCount = 0;
    auto& list = *m_CDNList;
    list[static_cast<std::size_t>(m_CurCDNIndex)]->speed = m_CurAvgSpeed;
    int next = (m_CurCDNIndex + 1) % static_cast<int>(list.size());
    int chosen = next;
    // A negative speed marks a server not yet tried, and such a neighbour is taken at once.
    // Otherwise the best recorded speed wins: leaving the third of 120, 200 and 90 picks the
    // second. The current server competes too and may be chosen again; on a tie the lower index
    // stays.
    if (list[static_cast<std::size_t>(next)]->speed >= 0) {
        chosen = 0;
        for (int i = 1; i < static_cast<int>(list.size()); ++i)
            if (list[static_cast<std::size_t>(i)]->speed > list[static_cast<std::size_t>(chosen)]->speed) chosen = i;
    }
    // Zero marks the chosen server as tried; its real average is written when it is left.
    list[static_cast<std::size_t>(chosen)]->speed = 0;
    m_CurAvgSpeed = 0;
    m_CurCDNIndex = chosen;
    Changed();
}

// Steps round the list, from index 2 of three back to 0, and leaves speeds and counters as they
// are.
void CDNSwitcher::ForceSwitch() {
    if (!m_CDNList || m_CDNList->size() <= 1) return;
    m_CurCDNIndex = (m_CurCDNIndex + 1) % static_cast<int>(m_CDNList->size());
    Changed();
}

}  // namespace KStore::HotUpdate

namespace KStore {

void CDNSwitcher::Log(const std::string& text) { engine::Log::Info(text); }
void CDNSwitcher::LogError(const std::string& text) { engine::Log::Error(text); }

// The pings run side by side as in StartPing, but the wait is awaited here, so a caller that
// awaits this routine resumes after the choice has been announced.
engine::Routine CDNSwitcher::StartPingRoutine() {
    Log("开始CDN测速");
    if (!m_CDNList) co_return;
    for (auto& info : *m_CDNList) RoutineRunner::Run(PingRoutine(info));
    co_await WaitRoutine(m_CDNList);
}

}  // namespace KStore
