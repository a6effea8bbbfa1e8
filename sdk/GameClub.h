#pragma once
// Screen components for platform-community features whatever SDK is present: a game-club
// button that opens the club's page through a replaceable page component, and a user-info
// component that asks a replaceable provider for the platform user's nickname and avatar
// (the base provider has none and answers with nothing, at once).
#include <functional>
#include <optional>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
}

enum class GameClubDataType {
    JOIN_DATE = 1,
    MUTED = 3,
    LIKE_COUNT = 4,
    REPLY_COUNT = 5,
    POST_COUNT = 6,
    POST_VIDEO_COUNT = 7,
    LIKE_OFFICIAL_COUNT = 8,
    REPLY_OFFICIAL_COUNT = 9,
    POST_TOPIC_COUNT = 10,
};

struct GameClubData {
    GameClubDataType type = GameClubDataType::JOIN_DATE;
    std::string subKey;
    double value = 0;
};

class BaseGameClub : public engine::Behaviour {
public:
    std::string Page;
    engine::Event<const std::string&> OnOpenPage;
    EUIType UILimit = EUIType::None;

    void VisitFields(engine::FieldVisitor& v) override;
    // Tells the listeners, then opens the page (a web address or an app link; never an empty
    // text, a script or a local file).
    virtual void OpenPage();
};

class GameClub : public engine::Behaviour {
public:
    std::string _Page;
    EUIType _UILimit = EUIType::None;
    engine::Event<const std::string&> onOpenPage;
    engine::Ref<BaseGameClub> Component;
    engine::Ref<engine::Button> Btn;

    const std::string& Page() const { return _Page; }
    void SetPage(const std::string& page);
    EUIType UILimit() const { return _UILimit; }
    void SetUILimit(EUIType limit);

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void OnClick();
    void OnOpenPage(const std::string& page);

private:
    engine::EventHandle clickHandle_ = 0;
};

class BaseUserInfoComponent : public engine::Behaviour {
public:
    struct UserInfo {
        std::string nickName;
        std::string avatarUrl;
    };
    EUIType UILimint = EUIType::None;
    std::optional<UserInfo> Info;

    // The base provider knows no user: `callback` receives nothing, before this returns.
    virtual void GetUserInfo(std::function<void(const std::optional<UserInfo>&)> callback);
};

class GetUserInfoComponent : public engine::Behaviour {
public:
    EUIType _UILimit = EUIType::None;
    engine::Ref<BaseUserInfoComponent> Component;

    EUIType UILimit() const { return _UILimit; }
    void SetUILimit(EUIType limit);

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void GetUserInfo(std::function<void(const std::optional<BaseUserInfoComponent::UserInfo>&)> callback);
};
