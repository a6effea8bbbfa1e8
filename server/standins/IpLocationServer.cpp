// The IP-geolocation service as a stand-in: one reply record naming a city.
#include "server/standins/StandInServer.h"

namespace standins {

std::unique_ptr<StandInServer> MakeIpLocationServer(const std::string& city) {
    auto server = std::make_unique<StandInServer>();
    const std::string body = R"({"address":"CN|)" + city + R"(","content":{"address":")" + city +
                             R"(","address_detail":{"city":")" + city +
                             R"(","city_code":131,"district":"","province":")" + city +
                             R"(","street":"","street_number":""},"point":{"x":"116.40","y":"39.91"}},"status":0})";
    server->Route("GET", "/location/ip", {200, body});
    return server;
}

}  // namespace standins
