#pragma once
// The cooking half of the side game: its root (loads "BCMain" and drives the shared
// services each frame), the cooking main screen with its dish buttons, age-rating panel
// and two real-name test buttons, the noodle scene's exit screen, and a small editor of
// the daily task list.
#include <string>
#include <vector>

#include "core/DataTask.h"
#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "ui/NoticeScreens.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class DeliciousFoodManager : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    static void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
    // The whole milliseconds of a frame time in seconds, as the state manager takes them.
    static int FrameMilliseconds(float seconds) { return static_cast<int>(seconds * 1000); }
};

class FoodStartManager : public engine::Behaviour {
public:
    void Start() override {}
    void Update() override {}
};

// The dish scenes' stand-in (noodles, steak, roast duck): it opens the exit screen as the
// real scenes do, naming the scene's dish (`dish`, set in the scene).
class LuoshifenOpener : public engine::Behaviour {
public:
    std::string dish;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The stand-in for the dish screens that the cooking screen's dish buttons lead to (it
// hides itself for them): while the cooking screen is hidden, the exit screen is open,
// naming the dish the screen was hidden for, so the player has a way back to it. The
// cooking scene and every dish scene (where the exit screen brings the cooking screen
// back) hold one.
class DishScreenStandIn : public engine::Behaviour {
public:
    void Update() override;

private:
    bool opened_ = false;
};

class UIMain : public SimpleScreen<UIMain> {
public:
    UIMain();
    engine::Ref<engine::Button> UICreateDishBtn, UIRoastDuck, UISkewer, luoshifenBtn, AllBtn, niupaiBtn, kaoyaBtn,
        TestRealNameBtn, TestRealNameBtn2, AgeAppropriateTipsBtn, SLTipsConfireBtn, BG;
    engine::Ref<engine::Image> SLPanel;

    void DoStart() override;
    void OnEventListen() override;
    void OnActiveBtnClcik();
    void OpenQteWindow();
    void OnAllBtnClick() {}
    void onDaJiDianBtnClick();
    void AppTest();
    // The dish whose screen the last hiding button stands for (empty: none, as for the
    // get-prop popup).
    const std::string& hiddenFor() const { return hiddenFor_; }

private:
    void HideSelf(std::string dish = {});
    void CloseAndLoad(const char* scene);
    std::string hiddenFor_;
};

class UIluoshifen : public SimpleScreen<UIluoshifen> {
public:
    UIluoshifen();
    engine::Ref<engine::Button> Btn_Exit;
    engine::Ref<engine::Text> DishText;
    void DoStart() override;
    void OnEventListen() override;
    void OnBtn_ExitClick();
    // The title names the dish ("<dish>做好啦"); an empty name keeps the template's.
    void ShowDish(const std::string& dish);
};

class TaskManager : public KStore::Singleton<TaskManager> {
public:
    std::vector<DataTask> DailyTaskList;

private:
    friend class KStore::Singleton<TaskManager>;
    TaskManager() = default;
};

class TaskCollectionManager : public KStore::Singleton<TaskCollectionManager> {
public:
    void RefreshButon(int taskID, TaskBtnType taskBtnType);
    void RefreshStartTime(int taskID, double startTime);
    void RemoveTask(int taskID);
    void RegisterTaskCountEvent() {}
    void UnregisterTaskCountEvent() {}
    void AddTaskCount(int) {}

private:
    friend class KStore::Singleton<TaskCollectionManager>;
    TaskCollectionManager() = default;
    DataTask* Find(int taskID);
};
