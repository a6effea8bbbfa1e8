#pragma once
// A scriptable web service on 127.0.0.1 for the outside services the SDK reaches (the
// publisher's compliance backend, the IP-geolocation service). Each route answers with a
// status and a body that a test may replace; a route may hold its answer back (until the
// hold passes or the server stops) to let a client's time-out run. Every request is recorded.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace standins {

struct Answer {
    int status = 200;
    std::string body;
    int holdMs = 0;  // the answer waits this long (or until Stop)
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // "a=1&b=2" as sent, in order
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
};

class StandInServer {
public:
    StandInServer();
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // A route of the service ("GET" or "POST" and its path) with its default answer.
    void Route(const std::string& method, const std::string& path, Answer answer);
    // Replaces the answer of a route.
    void Script(const std::string& path, Answer answer);
    // Requests of the route without the header `name` = `value` are answered 401.
    void RequireHeader(const std::string& path, const std::string& name, const std::string& value);

    // Listens on 127.0.0.1:port (0: a free port) on a thread of its own; false when it cannot.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<RecordedRequest> Requests() const;

private:
    Answer AnswerFor(const std::string& path) const;

    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, Answer> answers_;
    std::map<std::string, std::pair<std::string, std::string>> required_;  // path: lower-case name, value
    std::vector<RecordedRequest> requests_;
};

// The publisher's compliance backend: POST /game_ip_backend/v1/security (form fields app_id,
// package), GET /game_ip_backend/v1/config (package_name), GET /game_ip_backend/v1/anti/ip
// (age, game_app_id); the two GETs need the header "token" = `token` (401 otherwise). By
// default the area is allowed, the age popup on, and login and pay allowed.
std::unique_ptr<StandInServer> MakeComplianceServer(const std::string& token);

// The IP-geolocation service: GET /location/ip?ak=<key>&coor=bd09ll answering the city
// `city` (the key is recorded with the request).
std::unique_ptr<StandInServer> MakeIpLocationServer(const std::string& city);

}  // namespace standins
