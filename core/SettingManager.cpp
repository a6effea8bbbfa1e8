/*
 * Reads setup.xml into the process-wide settings and passes them on to the run-time switches.
 * LoadSetup checks the file while filling a local Values and replaces the shared one at the very
 * end, so a refused file changes nothing. BaseSetup runs the load first because the steps after it
 * read the settings back through the accessors.
 */
#include "core/SettingManager.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/AppInfo.h"
#include "core/GameSetting.h"
#include "core/RuntimeState.h"
#include "core/TextParse.h"
#include "core/XMLTool.h"
#include "engine/FileIO.h"
#include "engine/render/Screen.h"
#include "engine/Log.h"
#include "engine/Paths.h"

using namespace KStore;

namespace {

// The bytes of a package file. The asset manager's LoadBytes serves this once it exists.
std::optional<std::string> LoadPackageBytes(const std::string& name) {
    // Once loadBytes is set its answer is final; an empty one does not fall back to the package
    // folder.
    if (SettingManager::loadBytes) return SettingManager::loadBytes(name);
    return engine::ReadFileText(engine::Paths::PackageDir() / name);
}

// Returns false so that a caller can log the reason and leave in one statement.
bool Unusable(const std::string& reason) {
    engine::Log::Error("setup.xml cannot be used: " + reason);
    return false;
}

}  // namespace

SettingManager::Values& SettingManager::s() {
    // The hook covers what lives outside Values: network_type and the switches in GameSetting. It
    // does not touch loadBytes or the two overrides.
    return RuntimeState<Values>([] {
        network_type = 0;
        GameSetting::Reset();
    });
}

bool SettingManager::Init() {
    if (!LoadSetup()) return false;
    // The screen never sleeps while the game runs.
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    return true;
}

bool SettingManager::LoadSetup() {
    auto bytes = LoadPackageBytes("setup.xml");
    if (!bytes) {
        engine::Log::Error("请检查setup.xml是否存在");
        return false;
    }
    XMLParser parser;
    if (!parser.Parse(XMLTool::ToString(*bytes))) return Unusable(parser.error);

    XMLNodePtr publish = XMLTool::SelectSingleNode(parser.root, "Publish");
    if (!publish) return Unusable("no Publish element");
    Values v;
    auto strictInt = TextParse::Int32(XMLTool::Attribute(publish, "game_version", ""));
    auto develop = TextParse::Bool(XMLTool::Attribute(publish, "developMode", ""));
    auto update = TextParse::Bool(XMLTool::Attribute(publish, "updateMode", ""));
    auto encry = TextParse::Bool(XMLTool::Attribute(publish, "encry", ""));
    // The version and the three flags below are required: one that does not parse refuses the
    // whole file.
    if (!strictInt) return Unusable("Publish game_version is not an integer");
    if (!develop || !update || !encry) return Unusable("Publish developMode, updateMode and encry must be True or False");
    v.game_version = *strictInt;
    v.isDevelop = *develop;
    v.isHotUpdate = *update;
    v.isEncrypt = *encry;
    int networkType = XMLTool::GetIntAttribute(publish, "network_type", 0);
    if (XMLNodePtr sub = XMLTool::SelectSingleNode(parser.root, "SubPackage")) {
        // The sub-package switches are lenient: text that does not parse counts as false and the
        // file is still used.
        auto flag = [&](const char* name) { return TextParse::Bool(XMLTool::Attribute(sub, name, "False")).value_or(false); };
        v.dwpBuildPackage = flag("build");
        v.dwpSilentDown = flag("silent");
        v.dwpSupplementUpdate = flag("supplement");
        // A negative version becomes 0, as does one that does not parse: "-3" and "x" both give 0.
        v.dwpVersion = std::max(0, TextParse::Int32(XMLTool::Attribute(sub, "version", "0")).value_or(0));
    }

    XMLNodePtr network;
    for (const auto& child : parser.root->children) {
        // The first match wins, and a Network without a type counts as type 0, which is also the
        // default on Publish.
        if (child->tag == "Network" && XMLTool::GetIntAttribute(child, "type", 0) == networkType) {
            network = child;
            break;
        }
    }
    if (!network) return Unusable("no Network element of type " + std::to_string(networkType));
    for (const auto& server : network->children) {
        if (server->tag != "Server") continue;
        ServerInfo info;
        info.serverURL = XMLTool::GetStringAttribute(server, "serverURL", "");
        info.name = XMLTool::GetStringAttribute(server, "name", "");
        info.ip = XMLTool::GetStringAttribute(server, "ip", "");
        info.port = XMLTool::GetIntAttribute(server, "port", 0);
        info.res_version = XMLTool::GetIntAttribute(server, "res_version", 0);
        info.hot_update_config_id = XMLTool::GetIntAttribute(server, "hot_update_config_id", 0);
        v.ServerList.push_back(std::move(info));
    }
    if (v.ServerList.empty()) return Unusable("the chosen Network element has no Server");

    // The first Server supplies the login address and the versions; the others are just kept in
    // ServerList.
    const ServerInfo& first = v.ServerList.front();
    v.LoginServerIp = first.ip;
    v.LoginServerPort = first.port;
    // The override replaces this address alone; the ip, port and versions still come from the
    // file, and ServerList keeps the file's address.
    v.ServerURL = serverURLOverride.empty() ? first.serverURL : serverURLOverride;
    v.res_version = first.res_version;
    v.hot_update_config_id = first.hot_update_config_id;
    v.GameServerIp = v.LoginServerIp;
    // This moves the list that `first` refers into, so `first` must not be used below.
    s() = std::move(v);
    network_type = networkType;
    return true;
}

bool BaseSetup::Setup() {
    if (!SettingManager::Init()) return false;
    // Needs a successful Init, since both versions are read from the settings just loaded.
    AppInfo::Setup(SettingManager::game_version(), SettingManager::res_version());
    GameSettingSetup::Setup();
    return true;
}

void GameSettingSetup::Setup() {
    // An override that is present wins even when it is false: false over a file that says True
    // gives false.
    GameSetting::hotUpdateMode = SettingManager::hotUpdateOverride.value_or(SettingManager::isHotUpdate());
    GameSetting::encrypt = SettingManager::isEncrypt();
    // Set to false here whatever the file says; `encry` controls `encrypt` alone.
    GameSetting::abEncry = false;
    GameSetting::hotUpdateConfigId = SettingManager::hot_update_config_id();
    GameSetting::dwpBuildPackage = SettingManager::dwpBuildPackage();
    GameSetting::dwpSilentDown = SettingManager::dwpSilentDown();
    GameSetting::dwpSupplementUpdate = SettingManager::dwpSupplementUpdate();
    GameSetting::dwpVersion = SettingManager::dwpVersion();
}
