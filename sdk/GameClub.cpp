/*
 * Links a club button to a replaceable page component: Awake copies the page and UI limit from
 * GameClub into the component, a click asks the component to open its page, and the component's
 * event is passed on to GameClub's own listeners. The user-info part is built alike, forwarding
 * requests to a provider that it finds or adds at Awake.
 */
#include "sdk/GameClub.h"

#include <cctype>

#include "core/Util.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/ui/Selectable.h"
#include "platform/Platform.h"

ENGINE_REGISTER_COMPONENT(BaseGameClub);
ENGINE_REGISTER_COMPONENT(GameClub);
ENGINE_REGISTER_COMPONENT(BaseUserInfoComponent);
ENGINE_REGISTER_COMPONENT(GetUserInfoComponent);

namespace {

// A page may be a web address or an app link; an empty text, a script or a local file is no page.
bool IsOpenablePage(const std::string& page) {
    // Leading blanks are skipped so that a script address behind them is still recognised by its
    // scheme.
    size_t start = page.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    std::string scheme;
    // Collects the text up to the first colon in lower case: "JavaScript:x" gives "javascript" and
    // is refused. Without a colon the whole text is compared, so "club/page" passes.
    for (size_t i = start; i < page.size() && page[i] != ':'; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(page[i])));
    return scheme != "javascript" && scheme != "vbscript" && scheme != "data" && scheme != "file";
}

}  // namespace

void BaseGameClub::VisitFields(engine::FieldVisitor& v) { v.Field("Page", Page); }

void BaseGameClub::OpenPage() {
    // Listeners are told before the check, so they also hear of a page that is then refused.
    if (!OnOpenPage.Empty()) OnOpenPage.Invoke(Page);
    if (!IsOpenablePage(Page)) {
        engine::Log::Error("GameClub: refused to open a page that is empty, a script or a file: " + Page);
        return;
    }
    platform::OpenAddress(Page);
}

void GameClub::VisitFields(engine::FieldVisitor& v) {
    v.Field("_Page", _Page);
    v.Field("_UILimit", _UILimit);
    v.Field("Component", Component);
}

void GameClub::SetPage(const std::string& page) {
    _Page = page;
    if (BaseGameClub* c = Component.get()) c->Page = page;
}

void GameClub::SetUILimit(EUIType limit) {
    _UILimit = limit;
    if (BaseGameClub* c = Component.get()) c->UILimit = limit;
}

void GameClub::Awake() {
    BaseGameClub* c = Component.get();
    // Without a page component the button's object is switched off and nothing is wired.
    if (!c) {
        sceneObject()->SetActive(false);
        return;
    }
    c->Page = _Page;
    c->UILimit = _UILimit;
    // The handlers fetch the object through this Ref at each call and do nothing once it gives
    // null.
    engine::Ref<GameClub> self(this);
    c->OnOpenPage.Add([self](const std::string& page) {
        if (GameClub* g = self.get()) g->OnOpenPage(page);
    });
    sceneObject()->SetActive(true);
    if (engine::Button* button = sceneObject()->GetComponent<engine::Button>()) {
        Btn = engine::Ref<engine::Button>(button);
        clickHandle_ = button->onClick.Add([self] {
            if (GameClub* g = self.get()) g->OnClick();
        });
    }
}

void GameClub::OnDestroy() {
    if (engine::Button* button = Btn.get()) button->onClick.Remove(clickHandle_);
}

void GameClub::OnClick() {
    if (BaseGameClub* c = Component.get()) c->OpenPage();
}

void GameClub::OnOpenPage(const std::string& page) {
    if (!onOpenPage.Empty()) onOpenPage.Invoke(page);
}

void BaseUserInfoComponent::GetUserInfo(std::function<void(const std::optional<UserInfo>&)> callback) {
    if (callback) callback(std::nullopt);
}

void GetUserInfoComponent::VisitFields(engine::FieldVisitor& v) {
    v.Field("_UILimit", _UILimit);
    v.Field("Component", Component);
}

void GetUserInfoComponent::SetUILimit(EUIType limit) {
    _UILimit = limit;
    if (BaseUserInfoComponent* c = Component.get()) c->UILimint = limit;
}

void GetUserInfoComponent::Awake() {
    BaseUserInfoComponent* c = ComponentHostExtendtions::GetOrAddComponent<BaseUserInfoComponent>(this);
    Component = engine::Ref<BaseUserInfoComponent>(c);
    if (c) c->UILimint = _UILimit;
}

void GetUserInfoComponent::GetUserInfo(
    std::function<void(const std::optional<BaseUserInfoComponent::UserInfo>&)> callback) {
    if (BaseUserInfoComponent* c = Component.get()) return c->GetUserInfo(std::move(callback));
    // With no provider the callback is still answered, with nothing, so the caller is not left
    // waiting.
    if (callback) callback(std::nullopt);
}
