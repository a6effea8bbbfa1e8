#include "screens/ScreenOpeners.h"

#include <map>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "ui/UIManager.h"

namespace {
struct Entry {
    EUIType type = EUIType::None;
    ScreenOpeners::Opener open;
};
std::map<std::string, Entry>& Table() {
    static std::map<std::string, Entry> table;
    return table;
}
}  // namespace

namespace ScreenOpeners {

void Register(const std::string& className, EUIType type, Opener open) { Table()[className] = {type, std::move(open)}; }

bool Has(const std::string& className) {
    auto it = Table().find(className);
    return it != Table().end() && it->second.open;
}

bool Open(const std::string& className, Done done) {
    auto it = Table().find(className);
    if (it == Table().end() || !it->second.open) {
        engine::Log::Warning("界面尚未制作: " + className);
        if (done) done(nullptr);
        return false;
    }
    it->second.open(std::move(done));
    return true;
}

bool Open(EUIType type, Done done) {
    std::string name = NameOf(type);
    if (name.empty()) {
        engine::Log::Warning("界面尚未制作: " + std::to_string(static_cast<int>(type)));
        if (done) done(nullptr);
        return false;
    }
    return Open(name, std::move(done));
}

std::string NameOf(EUIType type) {
    for (const auto& [name, e] : Table())
        if (e.type == type) return name;
    return {};
}

}  // namespace ScreenOpeners
