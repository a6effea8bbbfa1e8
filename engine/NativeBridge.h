#pragma once
// The engine's bridge to platform objects, the way a phone engine reaches the phone's
// own classes and the program's own modules by name:
//
//   NativeClass tool("com.kelto.tool.KTToolUtils");
//   NativeResult r = tool.CallStatic("getDeviceID");          // r.ok, r.AsString()
//   tool.CallStatic("hasNotch", {NativeProxy::Make("com.kelto.tool.OnKTToolCallback",
//                                 [](const std::string& method, const NativeArgs& a) {...})});
//
// The platform layer registers its classes (NativeClass::Register); a call of a class
// nobody registered, or of a method the class does not have, answers !ok with an error
// text and calls nothing. Nothing here throws: a failing handler is answered as !ok.
//
// ModuleMethods holds static entries of the program's own modules, found by module name,
// qualified class name and method name (one text in, one text out).
//
// SceneMessages delivers a named method call with one text to the components of a scene
// object found by name; component types announce the methods they receive.
//
// Registries live for the process (classes are "installed"); main thread or any thread,
// the registries are locked. The handlers run on the calling thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/codec/Bytes.h"

namespace engine {

class NativeProxy;
class Component;
class SceneObject;

// One value passed to or returned from the platform.
struct NativeValue {
    enum class Kind { None, Bool, Int, Long, Double, Text, Bytes, Proxy };
    Kind kind = Kind::None;
    bool boolean = false;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
    engine::Bytes bytes;
    std::shared_ptr<NativeProxy> proxy;

    NativeValue() = default;
    NativeValue(bool v) : kind(Kind::Bool), boolean(v) {}
    NativeValue(std::int32_t v) : kind(Kind::Int), integer(v) {}
    NativeValue(std::int64_t v) : kind(Kind::Long), integer(v) {}
    NativeValue(double v) : kind(Kind::Double), real(v) {}
    NativeValue(std::string v) : kind(Kind::Text), text(std::move(v)) {}
    NativeValue(const char* v) : kind(Kind::Text), text(v ? v : "") {}
    NativeValue(engine::Bytes v) : kind(Kind::Bytes), bytes(std::move(v)) {}
    NativeValue(std::shared_ptr<NativeProxy> v) : kind(Kind::Proxy), proxy(std::move(v)) {}
};
using NativeArgs = std::vector<NativeValue>;

// Result of a native call: ok with a value (monostate for a void method), or an error.
struct NativeResult {
    bool ok = false;
    NativeValue value;
    std::string error;

    static NativeResult Ok(NativeValue v = {}) { return {true, std::move(v), {}}; }
    static NativeResult Fail(std::string text) { return {false, {}, std::move(text)}; }

    // Conversions for the caller; a value of another kind gives the default.
    std::string AsString() const;
    std::int32_t AsInt() const;
    std::int64_t AsLong() const;
    bool AsBool() const;
    double AsDouble() const;
};

// An object of the program that implements a named platform interface; the platform
// calls it back by method name.
class NativeProxy {
public:
    using Invoke = std::function<void(const std::string& method, const NativeArgs& args)>;
    static std::shared_ptr<NativeProxy> Make(std::string interfaceName, Invoke invoke);

    const std::string& interfaceName() const { return interfaceName_; }
    // Calls the program's handler; a handler that throws is logged and swallowed.
    void Call(const std::string& method, const NativeArgs& args = {}) const;

private:
    NativeProxy(std::string interfaceName, Invoke invoke)
        : interfaceName_(std::move(interfaceName)), invoke_(std::move(invoke)) {}
    std::string interfaceName_;
    Invoke invoke_;
};

// Argument readers for class handlers; nothing when the argument is absent or of
// another kind.
std::optional<std::string> NativeArgText(const NativeArgs& args, size_t index);
std::optional<std::int64_t> NativeArgInteger(const NativeArgs& args, size_t index);
std::shared_ptr<NativeProxy> NativeArgProxy(const NativeArgs& args, size_t index);

class NativeClass {
public:
    // A handler answers every static method of one class.
    using Handler = std::function<NativeResult(const std::string& method, const NativeArgs& args)>;
    static void Register(const std::string& className, Handler handler);
    static void Unregister(const std::string& className);
    static bool IsRegistered(const std::string& className);

    explicit NativeClass(std::string className) : className_(std::move(className)) {}
    const std::string& className() const { return className_; }
    NativeResult CallStatic(const std::string& method, const NativeArgs& args = {}) const;

private:
    std::string className_;
};

class ModuleMethods {
public:
    using Method = std::function<std::string(const std::string&)>;
    static void Register(const std::string& module, const std::string& qualifiedClass, const std::string& method,
                         Method fn);

    enum class Lookup { Found, NoModule, NoClass, NoMethod };
    // Fills `out` when found.
    static Lookup Find(const std::string& module, const std::string& qualifiedClass, const std::string& method,
                       Method* out);
};

class SceneMessages {
public:
    using Receiver = std::function<void(Component&, const std::string&)>;

    // Components of type T receive `method`.
    template <typename T>
    static void Register(const std::string& method, void (T::*fn)(const std::string&)) {
        RegisterFor(typeid(T), method, [fn](Component& c, const std::string& text) {
            (static_cast<T&>(c).*fn)(text);
        });
    }

    // Calls `method` on every active and enabled behaviour (and every plain component)
    // of the first active object named `objectName` whose type receives it. False (and
    // a warning) when there is no such object or no component takes the method.
    static bool Send(std::string_view objectName, const std::string& method, const std::string& text);
    static bool Send(SceneObject* object, const std::string& method, const std::string& text);

private:
    static void RegisterFor(std::type_index type, const std::string& method, Receiver receiver);
};

}  // namespace engine
