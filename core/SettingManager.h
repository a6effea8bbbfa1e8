#pragma once
// The package settings file setup.xml: publish flags, package versions and the game-server
// address. Values are empty, 0 or false until Init has run.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"

struct ServerInfo {
    std::string serverURL;
    std::string ip;
    int port = 0;
    std::string name;
    int res_version = 0;
    int hot_update_config_id = 0;

    std::string ToString() const { return name + " " + ip; }
};

class SettingManager : public KStore::Singleton<SettingManager> {
public:
    // LoadSetup, then keeps the screen awake; false when the settings could not be read.
    static bool Init();
    // False for a missing file (logged "请检查setup.xml是否存在") and for a file that
    // cannot be used (logged with the reason); the settings then keep their values.
    static bool LoadSetup();

    static const std::string& LoginServerIp() { return s().LoginServerIp; }
    static int LoginServerPort() { return s().LoginServerPort; }
    static const std::string& GameServerIp() { return s().GameServerIp; }
    static int GameServerPort() { return s().LoginServerPort; }
    static const std::string& ServerURL() { return s().ServerURL; }
    static const std::vector<ServerInfo>& ServerList() { return s().ServerList; }
    static int game_version() { return s().game_version; }
    static int res_version() { return s().res_version; }
    static int hot_update_config_id() { return s().hot_update_config_id; }
    static bool isDevelop() { return s().isDevelop; }
    static bool isHotUpdate() { return s().isHotUpdate; }
    static bool isEncrypt() { return s().isEncrypt; }
    static bool dwpBuildPackage() { return s().dwpBuildPackage; }
    static bool dwpSilentDown() { return s().dwpSilentDown; }
    static bool dwpSupplementUpdate() { return s().dwpSupplementUpdate; }
    static int dwpVersion() { return s().dwpVersion; }

    static inline int network_type = 0;
    // Where the settings file is read from (the start-up points it at the asset manager);
    // without it, the package folder.
    static inline std::function<std::optional<std::string>(const std::string& name)> loadBytes;
    // A game-server address that replaces the file's (the client's --server option, tests
    // with a server on a free port); empty for none.
    static inline std::string serverURLOverride;
    // Hot-update mode in place of the file's "updateMode" (the client's --hot-update option).
    static inline std::optional<bool> hotUpdateOverride;

private:
    struct Values {
        std::string LoginServerIp, GameServerIp, ServerURL;
        int LoginServerPort = 0;
        std::vector<ServerInfo> ServerList;
        int game_version = 0, res_version = 0, hot_update_config_id = 0;
        bool isDevelop = false, isHotUpdate = false, isEncrypt = false;
        // The build's sub-package switches (optional element "SubPackage"); all off when absent.
        bool dwpBuildPackage = false, dwpSilentDown = false, dwpSupplementUpdate = false;
        int dwpVersion = 0;
    };
    static Values& s();
};

// The start-up's first step: the package settings, the package versions and the run-time
// switches, in this order. False when the settings file cannot be used (nothing after it ran).
class BaseSetup {
public:
    static bool Setup();
};

// Copies the package settings into the run-time switches.
class GameSettingSetup {
public:
    static void Setup();
};
