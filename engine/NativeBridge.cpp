#include "engine/NativeBridge.h"

#include <exception>
#include <map>
#include <mutex>
#include <typeinfo>
#include <utility>

#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<NativeClass::Handler>> classes;
    // module -> class -> method -> entry
    std::map<std::string, std::map<std::string, std::map<std::string, ModuleMethods::Method>>> modules;
    std::map<std::pair<std::type_index, std::string>, SceneMessages::Receiver> receivers;
};

Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

std::string ErrorText(const std::exception& e) { return e.what(); }

}  // namespace

// ---- values --------------------------------------------------------------------------

std::string NativeResult::AsString() const { return value.kind == NativeValue::Kind::Text ? value.text : std::string(); }

std::int32_t NativeResult::AsInt() const { return static_cast<std::int32_t>(AsLong()); }

std::int64_t NativeResult::AsLong() const {
    bool integral = value.kind == NativeValue::Kind::Int || value.kind == NativeValue::Kind::Long;
    return integral ? value.integer : 0;
}

bool NativeResult::AsBool() const { return value.kind == NativeValue::Kind::Bool && value.boolean; }

double NativeResult::AsDouble() const {
    return value.kind == NativeValue::Kind::Double ? value.real : static_cast<double>(AsLong());
}

std::optional<std::string> NativeArgText(const NativeArgs& args, size_t index) {
    if (index >= args.size() || args[index].kind != NativeValue::Kind::Text) return std::nullopt;
    return args[index].text;
}

std::optional<std::int64_t> NativeArgInteger(const NativeArgs& args, size_t index) {
    if (index >= args.size()) return std::nullopt;
    auto k = args[index].kind;
    if (k != NativeValue::Kind::Int && k != NativeValue::Kind::Long) return std::nullopt;
    return args[index].integer;
}

std::shared_ptr<NativeProxy> NativeArgProxy(const NativeArgs& args, size_t index) {
    if (index >= args.size() || args[index].kind != NativeValue::Kind::Proxy) return nullptr;
    return args[index].proxy;
}

// ---- proxies -------------------------------------------------------------------------

std::shared_ptr<NativeProxy> NativeProxy::Make(std::string interfaceName, Invoke invoke) {
    return std::shared_ptr<NativeProxy>(new NativeProxy(std::move(interfaceName), std::move(invoke)));
}

void NativeProxy::Call(const std::string& method, const NativeArgs& args) const {
    if (!invoke_) return;
    try {
        invoke_(method, args);
    } catch (const std::exception& e) {
        Log::Error("NativeProxy " + interfaceName_ + "." + method + " failed: " + ErrorText(e));
    } catch (...) {
        Log::Error("NativeProxy " + interfaceName_ + "." + method + " failed");
    }
}

// ---- classes -------------------------------------------------------------------------

void NativeClass::Register(const std::string& className, Handler handler) {
    std::lock_guard lock(registry().mutex);
    registry().classes[className] = std::make_shared<Handler>(std::move(handler));
}

void NativeClass::Unregister(const std::string& className) {
    std::lock_guard lock(registry().mutex);
    registry().classes.erase(className);
}

bool NativeClass::IsRegistered(const std::string& className) {
    std::lock_guard lock(registry().mutex);
    return registry().classes.count(className) != 0;
}

NativeResult NativeClass::CallStatic(const std::string& method, const NativeArgs& args) const {
    std::shared_ptr<Handler> handler;
    {
        std::lock_guard lock(registry().mutex);
        auto it = registry().classes.find(className_);
        if (it != registry().classes.end()) handler = it->second;
    }
    if (!handler || !*handler) return NativeResult::Fail("class not found: " + className_);
    try {
        return (*handler)(method, args);
    } catch (const std::exception& e) {
        return NativeResult::Fail(className_ + "." + method + ": " + ErrorText(e));
    } catch (...) {
        return NativeResult::Fail(className_ + "." + method + ": failed");
    }
}

// ---- module methods ------------------------------------------------------------------

void ModuleMethods::Register(const std::string& module, const std::string& qualifiedClass, const std::string& method,
                             Method fn) {
    std::lock_guard lock(registry().mutex);
    registry().modules[module][qualifiedClass][method] = std::move(fn);
}

ModuleMethods::Lookup ModuleMethods::Find(const std::string& module, const std::string& qualifiedClass,
                                          const std::string& method, Method* out) {
    std::lock_guard lock(registry().mutex);
    auto m = registry().modules.find(module);
    if (m == registry().modules.end()) return Lookup::NoModule;
    auto c = m->second.find(qualifiedClass);
    if (c == m->second.end()) return Lookup::NoClass;
    auto f = c->second.find(method);
    if (f == c->second.end() || !f->second) return Lookup::NoMethod;
    if (out) *out = f->second;
    return Lookup::Found;
}

// ---- scene messages ------------------------------------------------------------------

void SceneMessages::RegisterFor(std::type_index type, const std::string& method, Receiver receiver) {
    std::lock_guard lock(registry().mutex);
    registry().receivers[{type, method}] = std::move(receiver);
}

bool SceneMessages::Send(std::string_view objectName, const std::string& method, const std::string& text) {
    SceneObject* object = SceneObject::Find(objectName);
    if (!object) {
        Log::Warning("SendMessage " + method + ": no object named " + std::string(objectName));
        return false;
    }
    return Send(object, method, text);
}

bool SceneMessages::Send(SceneObject* object, const std::string& method, const std::string& text) {
    if (!object) return false;
    // Collect first: a receiver may add or remove components.
    std::vector<std::pair<Ref<Component>, Receiver>> targets;
    {
        std::lock_guard lock(registry().mutex);
        for (auto& c : object->components()) {
            auto it = registry().receivers.find({std::type_index(typeid(*c)), method});
            if (it == registry().receivers.end()) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
            targets.emplace_back(Ref<Component>(c.get()), it->second);
        }
    }
    if (targets.empty()) {
        Log::Warning("SendMessage " + method + " has no receiver on " + object->name());
        return false;
    }
    for (auto& [ref, receiver] : targets) {
        Component* c = ref.get();
        if (!c) continue;
        try {
            receiver(*c, text);
        } catch (const std::exception& e) {
            Log::Error("SendMessage " + method + " failed: " + ErrorText(e));
        } catch (...) {
            Log::Error("SendMessage " + method + " failed");
        }
    }
    return true;
}

}  // namespace engine
