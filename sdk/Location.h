#pragma once
// Two scene components that find out where the player is: GetGPS starts the device's
// location service and shows the last fix (or why there is none) as a line of text;
// GetLocationData asks the IP-geolocation service (address and key from the deployment
// settings) for the player's city. Both start when their scene object is made.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Text;
}

class GetGPS : public engine::Behaviour {
public:
    std::string GetGps;
    engine::Ref<engine::Text> ShowGPS;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Restarts the location routine and shows the last known fix.
    void updateGps();
    void StopGPS();
    // "N:<latitude> E:<longitude> Time:<timestamp>" of the service's last fix.
    static std::string LastFixText();
    // The location routine: starts the service and writes what it reports into GetGps.
    engine::Routine StartGPS();
};

class GetLocationData : public engine::Behaviour {
public:
    // The city of the last successful lookup.
    static inline std::string TheCurrentCity = "unknown";
    // Called once when a lookup ends, whether it found a city or not.
    std::function<void()> OnGetLocationDataOKEvent;
    std::string url;
    int timeoutSeconds = 10;

    void Awake() override;
    void ToGetLocationData();
    // The request address: the setting's endpoint + "/location/ip?ak=<key>&coor=bd09ll".
    static std::string RequestUrl();

    struct Address_Detail {
        std::string city;
        int city_code = 0;
        std::string district, province, street, street_number;
        Address_Detail() = default;
        Address_Detail(std::string city_, int cityCode, std::string district_, std::string province_,
                       std::string street_, std::string streetNumber)
            : city(std::move(city_)), city_code(cityCode), district(std::move(district_)),
              province(std::move(province_)), street(std::move(street_)), street_number(std::move(streetNumber)) {}
    };
    struct Point {
        std::string x, y;
    };
    struct Content {
        std::string address;
        Address_Detail address_detail;
        Point point;
    };
    // The service's reply. Keys not listed are ignored, and so is a listed key of another
    // type; "content" and its "address_detail" must be objects.
    struct ResponseBody {
        std::string address;
        Content content;
        int status = 0;
        static std::optional<ResponseBody> Parse(std::string_view text);
    };

private:
    engine::Routine Request();
};
