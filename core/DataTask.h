#pragma once
// One daily task of the farm side game.
enum class TaskBtnType { Hide = 0, Start = 1, SpeedUp = 2, Receive = 3 };

struct DataTask {
    int id = 0;
    TaskBtnType taskBtnType = TaskBtnType::Hide;
    int count = 0;
    double startTime = 0;
};
