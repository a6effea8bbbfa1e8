/*
 * Keeps a name-ordered table from class name to screen id and opener, and opens screens through
 * it. Opening by id first finds the name and then takes the same path as opening by name. On
 * either path a missing opener still calls `done`, with null, so callers that wait on it go on.
 */
#include "screens/ScreenOpeners.h"

#include <map>
#include <set>

#include "core/Links.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "ui/UIManager.h"

namespace {
struct Entry {
    EUIType type = EUIType::None;
    ScreenOpeners::Opener open;
};
// Built on first use, so registering does not depend on the order in which static objects are set
// up.
std::map<std::string, Entry>& Table() {
    static std::map<std::string, Entry> table;
    return table;
}
// A screen nothing has built yet is an unconnected link: said once per screen until a reset.
void NotBuilt(const std::string& screen) {
    static std::set<std::string> said;
    // The comma expression exists to run AddResetHook once, while the static is initialized.
    static const bool hooked = (engine::Runtime::AddResetHook([] { said.clear(); }), true);
    (void)hooked;
    if (said.insert(screen).second) links::ReportUnconnected("ScreenOpeners.Open", screen);
}
}  // namespace

namespace ScreenOpeners {

// Registering a name again replaces its earlier id and opener.
void Register(const std::string& className, EUIType type, Opener open) { Table()[className] = {type, std::move(open)}; }

bool Has(const std::string& className) {
    auto it = Table().find(className);
    return it != Table().end() && it->second.open;
}

bool Open(const std::string& className, Done done) {
    auto it = Table().find(className);
    if (it == Table().end() || !it->second.open) {
        NotBuilt(className);
        if (done) done(nullptr);
        return false;
    }
    it->second.open(std::move(done));
    // True means that the opener was started. The screen may still fail to open, which `done`
    // learns by getting null.
    return true;
}

bool Open(EUIType type, Done done) {
    std::string name = NameOf(type);
    if (name.empty()) {
        NotBuilt("EUIType " + std::to_string(static_cast<int>(type)));
        if (done) done(nullptr);
        return false;
    }
    return Open(name, std::move(done));
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& [name, e] : Table())
        if (e.open) names.push_back(name);
    return names;
}

std::string NameOf(EUIType type) {
    // The table has no index by id, so this scans it; if two names shared an id, the first in name
    // order would win.
    for (const auto& [name, e] : Table())
        if (e.type == type) return name;
    return {};
}

}  // namespace ScreenOpeners
