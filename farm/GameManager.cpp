/*
 * Builds the farm's services on the root object, loads the scene "Main" and then steps the
 * services each frame. StartUp runs once and its order matters, since later services use what
 * earlier ones set up, above all GameManager::Instance(). AudioSourceManager finds its sources
 * through that instance, and BaseFactory parks pooled objects under it. Update does nothing until
 * StartUp has finished, and OnDestroy undoes the registrations StartUp made.
 */
#include "farm/GameManager.h"

#include "core/Util.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "farm/FarmData.h"
#include "farm/FarmScreens.h"
#include "farm/GameInputManager.h"
#include "farm/Interaction.h"
#include "farm/MapMaker.h"
#include "farm/TimmerManager.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT_AS(Manager::GameManager, "Manager.GameManager");
ENGINE_REGISTER_COMPONENT_AS(Manager::GameController, "Manager.GameController");

// ---- the scene-object pool -------------------------------------------------------------

namespace Factory {

// An unknown name gets a null entry and a log line, and the null passes through CreateItem to
// GetItem, which reports the failure. Templates therefore have to be put into factoryDic before
// the first request.
engine::SceneObject* BaseFactory::GetResource(const std::string& itemName) {
    auto it = factoryDic.find(itemName);
    if (it == factoryDic.end()) it = factoryDic.emplace(itemName, nullptr).first;
    if (!it->second) engine::Log::Info("BaseFactory: no template for the item " + itemName);
    return it->second.get();
}

engine::SceneObject* BaseFactory::GetItem(const std::string& itemName) {
    engine::SceneObject* item = nullptr;
    auto pool = objectPoolDic.find(itemName);
    if (pool == objectPoolDic.end()) {
        // Creates the empty pool. PushItem accepts only names that have one, so a name must have
        // gone through GetItem before its objects can be pooled.
        objectPoolDic[itemName];
        item = Manager::GameManager::CreateItem(GetResource(itemName));
    } else {
        // Objects destroyed while pooled are skipped.
        while (!pool->second.empty() && !item) {
            // The last object pushed is tried first. If it was destroyed its handle reads null,
            // and the loop goes on to the one below.
            item = pool->second.top().get();
            pool->second.pop();
        }
        if (!item) item = Manager::GameManager::CreateItem(GetResource(itemName));
    }
    if (!item) {
        engine::Log::Error("BaseFactory: the item " + itemName + " could not be made");
        return nullptr;
    }
    item->SetActive(true);
    return item;
}

// Call it once for each object obtained from GetItem: the stack does not look for duplicates, and
// an object pushed twice could be handed out to two users.
void BaseFactory::PushItem(const std::string& itemName, engine::SceneObject* item) {
    if (!item) return;
    item->SetActive(false);
    // The root survives scene loads, so an object parked under it does too.
    if (Manager::GameManager* gm = Manager::GameManager::Instance()) item->transform()->SetParent(gm->transform());
    auto pool = objectPoolDic.find(itemName);
    if (pool == objectPoolDic.end()) {
        engine::Log::Info("BaseFactory: the item " + itemName + " has no pool");
        return;
    }
    pool->second.push(item);
}

}  // namespace Factory

namespace Manager {

// ---- player and audio ------------------------------------------------------------------

PlayerManager::PlayerManager(engine::Camera* camera)
    : playerInteraction_(std::make_unique<Game::Interaction::PlayerInteraction>(camera)),
      playerData_(std::make_unique<Game::Data::PlayerData>()) {
    playerData_->DoStart();
}

// Defaulted here because the unique_ptr members need the complete types to delete them, and the
// header only forward declares those.
PlayerManager::~PlayerManager() = default;

// The order of the components on the root decides their roles: index 0 plays music and index 1
// plays effects.
AudioSourceManager::AudioSourceManager() {
    GameManager* gm = GameManager::Instance();
    if (gm)
        for (engine::AudioSource* s : gm->GetComponents<engine::AudioSource>()) audioSources.emplace_back(s);
    if (audioSources.empty()) engine::Log::Info("AudioSource is Null.");
    CheckAudioSourceNum();
}

// Needs at least two sources that still exist, one for music and one for effects; a single source
// already gives false, and then neither music nor effects are started.
bool AudioSourceManager::CheckAudioSourceNum() const {
    int live = 0;
    for (const auto& s : audioSources) live += s ? 1 : 0;
    if (live > 1) return true;
    engine::Log::Error("AudioSource count less than zero");
    return false;
}

void AudioSourceManager::PlayBGMusic(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!CheckAudioSourceNum() || !playBGMusic) return;
    engine::AudioSource* music = audioSources[0].get();
    // Asking for the clip that is already playing leaves it running instead of starting it again
    // from the beginning.
    if (music->isPlaying() && music->clip() == clip) return;
    music->SetClip(clip);
    music->Play();
}

void AudioSourceManager::PlayEffectMusic(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!CheckAudioSourceNum() || !playEffectMusic) return;
    if (clip) audioSources[1]->PlayOneShot(clip);
}

void AudioSourceManager::CloseBGMusic() {
    // Needs only the music source, so it works without the effects one. It leaves playBGMusic as
    // it is, so a later PlayBGMusic can start the music again.
    if (!audioSources.empty() && audioSources[0]) audioSources[0]->Stop();
}

void AudioSourceManager::OpenBGMusic() {
    if (!audioSources.empty() && audioSources[0]) audioSources[0]->Play();
}

// ---- the root --------------------------------------------------------------------------

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::VisitFields(engine::FieldVisitor& v) { v.Field("mainCamera", mainCamera); }

engine::SceneObject* GameManager::CreateItem(const engine::SceneObject* original) {
    return original ? engine::Instantiate(original) : nullptr;
}

void GameManager::Start() {
    // The extra root returns before StartUp, so its started_ stays false and its Update and
    // OnDestroy leave the services of the first root alone.
    if (ms_instance && ms_instance.get() != this) {
        engine::Log::Warning("GameManager: a second farm root is removed");
        engine::Destroy(sceneObject());
        return;
    }
    StartUp();
}

// The instance is set before anything else because the constructor of AudioSourceManager and
// GameController::DoStart both read it.
void GameManager::StartUp() {
    // 1. The root, kept across loads with everything under it.
    ms_instance = this;
    // Without this the load of "Main" at the end would take the root and its services away with
    // the old scene.
    engine::DontDestroyOnLoad(sceneObject());
    // 2.-4. Factories, timers, the interaction context.
    factoryManager = std::make_unique<Factory::FactoryManager>();
    timerManager = std::make_unique<Module::Timer::TimmerManager>();
    Context = std::make_unique<Game::Interaction::InteractionContext>();
    // 5. The interaction registry (made under the root when the scene lacks it).
    engine::SceneObject* im = engine::SceneObject::Find("InteractionManager");
    if (!im) {
        engine::Log::Error("GameManager: the scene has no object \"InteractionManager\"; one is made under the root");
        im = engine::SceneObject::Create("InteractionManager", transform());
    }
    objInteractionManager =
        ComponentHostExtendtions::GetOrAddComponent<Game::Interaction::ObjectInteractionManager>(im);
    // Started by hand, so the registry is ready before the player and the grid are built.
    objInteractionManager->DoStart();
    // 6. The player: touch interaction and money.
    playerManager = std::make_unique<PlayerManager>(mainCamera.get());
    // 7. Music.
    audioSourceManager = std::make_unique<AudioSourceManager>();
    audioSourceManager->PlayBGMusic(engine::Resources::Load<engine::AudioClip>("AudioClip/BGMusic"));
    // 8. Touches reach the player interaction.
    playerManager->playerInteraction().AddTouchListen();
    // 9. The grid.
    gameController = sceneObject()->GetOrAddComponent<GameController>();
    gameController->DoStart();
    // 10.-11. The farm scene.
    sceneLoaded_ = engine::SceneManager::sceneLoadedWithMode().Add(
        [this](engine::Scene scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    // Loaded only after the listener is added, so that OnSceneLoaded cannot miss this load.
    engine::SceneManager::LoadScene("Main");
    // Set last, as it tells Update and OnDestroy that the services and the scene listener exist.
    started_ = true;
}

void GameManager::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode) {
    // The listener hears of other scene loads too, and those must not open the farm screens.
    if (scene.name() != "Main") return;
    UIManager::Instance()->OpenUIAsync<UIMenu>();
    UIManager::Instance()->OpenUIAsync<UIFarm>();
}

// Spreads the SDK start over frames, with count as the state: 0 starts it, 1 asks once a frame
// whether it is ready, 2 is done. PostInit thus comes in the second frame at the earliest, and a
// slow SDK does not hold up the game.
void GameManager::SdkStep() {
    if (count == 0) {
        SDKManager::Instance().Init_Awake();
        count = 1;
    } else if (count == 1) {
        if (SDKManager::Instance().CurrentVeskSDK().IsSdkInitialized()) {
            SDKManager::Instance().PostInit("");
            count = 2;
        }
    }
}

void GameManager::Update() {
    if (!started_) return;
    SdkStep();
    // Input goes first, so touch handlers have run before the interaction registry and the timers
    // take their step in the same frame.
    GameInputManager::Instance().DoUpdate();
    if (objInteractionManager) objInteractionManager->DoUpdate();
    if (timerManager) timerManager->DoUpdate();
}

void GameManager::OnDestroy() {
    // A root that never started has no listener to remove and no player.
    if (started_) {
        engine::SceneManager::sceneLoadedWithMode().Remove(sceneLoaded_);
        if (playerManager) playerManager->playerInteraction().RemoveTouchListen();
    }
    // Only the current root clears the instance; a removed duplicate must not clear the first
    // one's.
    if (ms_instance.get() == this) ms_instance.Reset();
}

void GameController::DoStart() {
    ms_instance = this;
    gameManager = GameManager::Instance();
    mapMaker = GetComponent<Game::Map::MapMaker>();
    // Without a MapMaker the start-up goes on and mapMaker stays null, so its users have to check
    // it.
    if (mapMaker) mapMaker->DoStart();
    else engine::Log::Error("GameController: the root carries no MapMaker");
}

void GameController::OnDestroy() {
    if (ms_instance.get() == this) ms_instance.Reset();
}

}  // namespace Manager
