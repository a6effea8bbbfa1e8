#pragma once
// The interfaces of the local save: a system whose state goes into the save record, and the
// record object a repository drives.
#include <string>

class SaveDataGame;

class ISaveDataSystem {
public:
    virtual ~ISaveDataSystem() = default;
    virtual void InitData() = 0;
    virtual void SaveData(SaveDataGame& save) = 0;
    virtual void LoadData(SaveDataGame& save) = 0;
    virtual void AfterLoad() = 0;
    virtual void ClearData() = 0;
};

class ISaveDataHelper {
public:
    virtual ~ISaveDataHelper() = default;
    virtual void InitData() = 0;
    virtual void LoadData() = 0;
    virtual std::string SaveData() = 0;
};
