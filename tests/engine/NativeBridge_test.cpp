// The bridge to platform objects: classes by name, module entries, scene messages.
#include "engine/NativeBridge.h"

#include <stdexcept>

#include "engine/Log.h"
#include "engine/Object.h"
#include "tests/support/RuntimeTest.h"

namespace {

class Listener : public engine::Behaviour {
public:
    void Hear(const std::string& text) { heard.push_back(text); }
    std::vector<std::string> heard;
};

class NativeBridgeTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        static const bool once = (engine::SceneMessages::Register<Listener>("Hear", &Listener::Hear), true);
        (void)once;
    }
};

TEST_F(NativeBridgeTest, ClassCallsAnswerOkOrAnErrorAndNeverThrow) {
    engine::NativeClass::Register("test.Echo", [](const std::string& method, const engine::NativeArgs& args) {
        if (method == "echo") return engine::NativeResult::Ok(engine::NativeArgText(args, 0).value_or("?"));
        if (method == "twice") return engine::NativeResult::Ok(std::int32_t(2 * engine::NativeArgInteger(args, 0).value_or(0)));
        if (method == "boom") throw std::runtime_error("native side failed");
        return engine::NativeResult::Fail("no method " + method);
    });
    engine::NativeClass echo("test.Echo");
    EXPECT_EQ(echo.CallStatic("echo", {"hi"}).AsString(), "hi");
    EXPECT_EQ(echo.CallStatic("twice", {std::int64_t{21}}).AsInt(), 42);
    auto boom = echo.CallStatic("boom");
    EXPECT_FALSE(boom.ok);
    EXPECT_EQ(boom.error, "test.Echo.boom: native side failed");
    EXPECT_FALSE(echo.CallStatic("nothing").ok);
    EXPECT_EQ(echo.CallStatic("echo", {"x"}).AsInt(), 0);  // another kind reads as the default
    EXPECT_FALSE(engine::NativeClass("test.Missing").CallStatic("echo").ok);
    engine::NativeClass::Unregister("test.Echo");
    EXPECT_FALSE(echo.CallStatic("echo", {"hi"}).ok);
}

TEST_F(NativeBridgeTest, ModuleEntriesAreFoundByModuleClassAndMethod) {
    engine::ModuleMethods::Register("game", "NS.Entry", "Run", [](const std::string& s) { return "ran " + s; });
    using L = engine::ModuleMethods::Lookup;
    struct Case {
        const char *module, *cls, *method;
        L expected;
    } cases[] = {{"game", "NS.Entry", "Run", L::Found},
                 {"other", "NS.Entry", "Run", L::NoModule},
                 {"game", "NS.Missing", "Run", L::NoClass},
                 {"game", "NS.Entry", "Walk", L::NoMethod}};
    for (auto& c : cases) {
        engine::ModuleMethods::Method fn;
        EXPECT_EQ(engine::ModuleMethods::Find(c.module, c.cls, c.method, &fn), c.expected) << c.module << c.cls << c.method;
        if (c.expected == L::Found) {
            EXPECT_EQ(fn("x"), "ran x");
        }
    }
}

TEST_F(NativeBridgeTest, SceneMessagesReachActiveReceiversOfTheNamedObject) {
    engine::SceneObject* go = engine::SceneObject::Create("Ear");
    Listener* a = go->AddComponent<Listener>();
    Listener* b = go->AddComponent<Listener>();
    b->SetEnabled(false);
    EXPECT_TRUE(engine::SceneMessages::Send("Ear", "Hear", "one"));
    EXPECT_EQ(a->heard, std::vector<std::string>{"one"});
    EXPECT_TRUE(b->heard.empty());
    engine::LogCapture log;
    EXPECT_FALSE(engine::SceneMessages::Send("Ear", "Shout", "two"));
    EXPECT_FALSE(engine::SceneMessages::Send("Nobody", "Hear", "three"));
    EXPECT_EQ(log.Lines(engine::LogLevel::Warning).size(), 2u);
    // A proxy whose handler throws is logged, not thrown.
    auto proxy = engine::NativeProxy::Make("test.Callback", [](const std::string&, const engine::NativeArgs&) {
        throw std::runtime_error("handler failed");
    });
    proxy->Call("onCallback", {"msg"});
    EXPECT_TRUE(log.HasSubstring("handler failed"));
}

}  // namespace
