#pragma once
// The farm's root: builds every farm service in a fixed order on its first frame, keeps
// itself across scene loads and drives the services each frame; with its companions (the
// grid's controller, the player's touch interaction and data, the two audio sources, the
// resource factories and the scene-object pool).
#include <map>
#include <memory>
#include <stack>
#include <string>
#include <vector>

#include "core/BaseResourceFactory.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace engine {
class AudioClip;
class AudioSource;
class Camera;
class Sprite;
}  // namespace engine
namespace Game::Data {
class PlayerData;
}
namespace Game::Interaction {
class InteractionContext;
class ObjectInteractionManager;
class PlayerInteraction;
}  // namespace Game::Interaction
namespace Game::Map {
class MapMaker;
}
namespace Module::Timer {
class ITimerManager;
}

namespace Factory {

class AudioClipFactory : public BaseResourceFactory<engine::AudioClip> {};
class SpriteFactory : public BaseResourceFactory<engine::Sprite> {};
// Animation controllers live in the animators' own state lists here, so this cache of
// packaged assets stays as the farm builds it: empty.
class RuntimeAnimControlFactory : public BaseResourceFactory<engine::Asset> {};

class FactoryManager {
public:
    AudioClipFactory audioClipFactory;
    SpriteFactory spriteFactory;
    RuntimeAnimControlFactory runtimeAnimControlFactory;
};

enum class FactoryType { GameFactory = 0 };

class IBaseFactory {
public:
    virtual ~IBaseFactory() = default;
    virtual engine::SceneObject* GetItem(const std::string& itemName) = 0;
    virtual void PushItem(const std::string& itemName, engine::SceneObject* item) = 0;
};

// A pool of scene objects by item name.
class BaseFactory : public IBaseFactory {
public:
    std::map<std::string, engine::Ref<engine::SceneObject>> factoryDic;
    std::map<std::string, std::stack<engine::Ref<engine::SceneObject>>> objectPoolDic;

    engine::SceneObject* GetItem(const std::string& itemName) override;
    engine::SceneObject* GetResource(const std::string& itemName);
    void PushItem(const std::string& itemName, engine::SceneObject* item) override;
};

}  // namespace Factory

namespace Manager {

class PlayerManager {
public:
    explicit PlayerManager(engine::Camera* camera);
    ~PlayerManager();
    Game::Interaction::PlayerInteraction& playerInteraction() const { return *playerInteraction_; }
    Game::Data::PlayerData& playerData() const { return *playerData_; }

private:
    std::unique_ptr<Game::Interaction::PlayerInteraction> playerInteraction_;
    std::unique_ptr<Game::Data::PlayerData> playerData_;
};

class AudioSourceManager {
public:
    AudioSourceManager();
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    bool playBGMusic = true;
    bool playEffectMusic = true;

    bool CheckAudioSourceNum() const;
    void PlayBGMusic(const std::shared_ptr<engine::AudioClip>& clip);
    void PlayEffectMusic(const std::shared_ptr<engine::AudioClip>& clip);
    void CloseBGMusic();
    void OpenBGMusic();
};

class GameController;

class GameManager : public engine::Behaviour {
public:
    GameManager();
    ~GameManager() override;

    // The root, from its first frame on.
    static GameManager* Instance() { return ms_instance.get(); }

    engine::Ref<engine::Camera> mainCamera;
    std::unique_ptr<PlayerManager> playerManager;
    std::unique_ptr<Factory::FactoryManager> factoryManager;
    std::unique_ptr<AudioSourceManager> audioSourceManager;
    engine::Ref<Game::Interaction::ObjectInteractionManager> objInteractionManager;
    engine::Ref<GameController> gameController;
    std::unique_ptr<Module::Timer::ITimerManager> timerManager;
    std::unique_ptr<Game::Interaction::InteractionContext> Context;
    int count = 0;

    static engine::SceneObject* CreateItem(const engine::SceneObject* original);
    void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void StartUp();
    void SdkStep();
    bool started_ = false;
    engine::EventHandle sceneLoaded_{};
    static inline engine::Ref<GameManager> ms_instance;
};

class GameController : public engine::Behaviour {
public:
    static GameController* Instance() { return ms_instance.get(); }
    engine::Ref<GameManager> gameManager;
    engine::Ref<Game::Map::MapMaker> mapMaker;
    void DoStart();
    void OnDestroy() override;

private:
    static inline engine::Ref<GameController> ms_instance;
};

}  // namespace Manager
