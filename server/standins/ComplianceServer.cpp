// The publisher's compliance backend as a stand-in.
#include "server/standins/StandInServer.h"

namespace standins {

std::unique_ptr<StandInServer> MakeComplianceServer(const std::string& token) {
    auto server = std::make_unique<StandInServer>();
    server->Route("POST", "/game_ip_backend/v1/security", {200, R"({"code":0,"data":{"is_forbidden_area":false}})"});
    server->Route("GET", "/game_ip_backend/v1/config",
                  {200, R"({"code":0,"data":{"anti_addiction_age_popup_enable":true}})"});
    server->Route("GET", "/game_ip_backend/v1/anti/ip", {200, R"({"code":0,"data":{"allow_login":true,"allow_pay":true}})"});
    // The two age checks need the access token.
    server->RequireHeader("/game_ip_backend/v1/config", "token", token);
    server->RequireHeader("/game_ip_backend/v1/anti/ip", "token", token);
    return server;
}

}  // namespace standins
