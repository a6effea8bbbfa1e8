#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FSMStateMachine.h"
#include "core/HashStack.h"
#include "core/ObjectPool.h"
#include "core/PrioritySelector.h"
#include "engine/Log.h"

using namespace KStore;
using namespace KStore::ObjectPool;

TEST(ObjectPoolTest, ListPoolReusesAnEmptiedList) {
    auto& pool = ListPool<int>::Pool();
    auto* list = ListPool<int>::Get();
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), 1);
    list->assign({1, 2, 3});
    ListPool<int>::Release(list);
    EXPECT_EQ(pool.countInactive(), 1);
    auto* again = ListPool<int>::Get();
    EXPECT_EQ(again, list);
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(pool.countAll(), 1);
    auto* second = ListPool<int>::Get();
    EXPECT_NE(second, again);
    EXPECT_EQ(pool.countActive(), 2);

    auto* map = DictionaryPool<int, std::string>::Get();
    (*map)[1] = "x";
    DictionaryPool<int, std::string>::Release(map);
    EXPECT_TRUE((DictionaryPool<int, std::string>::Get()->empty()));
}

TEST(ObjectPoolTest, ReleasingTheTopElementAgainIsRefused) {
    engine::LogCapture log;
    int gets = 0, releases = 0;
    KStore::ObjectPool::ObjectPool<std::string> pool([&](std::string&) { ++gets; }, [&](std::string&) { ++releases; });
    auto* a = pool.Get();
    pool.Release(a);
    pool.Release(a);
    EXPECT_TRUE(log.Has("Internal error. Trying to destroy object that is already released to pool."));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(pool.countInactive(), 1);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_NE(pool.Get(), a);
    EXPECT_EQ(gets, 3);
}

TEST(HashStackTest, MembershipFollowsPushAndPop) {
    HashStack<int> s;
    s.Push(1);
    s.Push(2);
    s.Push(2);
    EXPECT_EQ(s.Pop(), 2);
    EXPECT_EQ(s.Count(), 2);
    EXPECT_FALSE(s.Contains(2));  // still on the stack, no longer in the set
    EXPECT_TRUE(s.Contains(1));
    EXPECT_EQ(s.Peek(), 2);
    std::vector<int> order(s.begin(), s.end());
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    int arr[3] = {0, 0, 0};
    s.CopyTo(arr, 1);
    EXPECT_EQ(arr[1], 2);
    EXPECT_EQ(arr[2], 1);

    engine::LogCapture log;
    HashStack<int> empty;
    EXPECT_EQ(empty.Pop(), 0);
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 1u);
}

namespace {

struct Owner {
    std::vector<std::string> calls;
};

class NamedState : public FSMState<Owner, int> {
public:
    NamedState(int id, std::string name) : id_(id), name_(std::move(name)) {}
    int StateID() const override { return id_; }
    void Enter(Owner& o) override { o.calls.push_back("enter " + name_); }
    void Execute(Owner& o) override { o.calls.push_back("exec " + name_); }
    void Exit(Owner& o) override { o.calls.push_back("exit " + name_); }

private:
    int id_;
    std::string name_;
};

}  // namespace

TEST(FSMStateMachineTest, ChangesRevertsAndGlobalState) {
    engine::LogCapture log;
    Owner owner;
    FSMStateMachine<Owner, int> fsm(owner);
    fsm.RevertToPreviousState();
    fsm.SetGlobalState(std::make_shared<NamedState>(0, "g"));
    fsm.Update();
    EXPECT_FALSE(fsm.IsInState(0));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"enter g", "exec g"}));

    fsm.RegisterState(std::make_shared<NamedState>(1, "a"));
    fsm.RegisterState(std::make_shared<NamedState>(2, "b"));
    fsm.RegisterState(std::make_shared<NamedState>(2, "dup"));
    owner.calls.clear();
    fsm.ChangeState(1);
    fsm.ChangeState(2);
    fsm.ChangeState(7);
    EXPECT_TRUE(log.Has("There is no state assiciated with that definition"));
    EXPECT_TRUE(fsm.IsInState(2));
    fsm.RevertToPreviousState();
    fsm.RevertToPreviousState();
    fsm.Update();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"enter a", "exit a", "enter b", "exit b", "enter a", "exit a",
                                                     "enter b", "exec g", "exec b"}));
}

TEST(PrioritySelectorTest, LowerLevelsFirstPairedByPosition) {
    PrioritySelector<std::string, int> sel{"a", "b", "c"};
    EXPECT_EQ(sel.Select(), "a");
    sel.AddLoopLevel(2, [](const std::string& s, const int&) { return s == "b"; }, {0, 0, 0});
    sel.AddLoopLevel(1, [](const std::string&, const int& d) { return d > 5; }, {1, 2, 3});
    EXPECT_EQ(sel.Select(), "b");

    PrioritySelector<std::string, int> single{"a", "b"};
    single.AddLoopLevel(1, [](const std::string& s, const int&) { return s == "b"; }, {0});
    EXPECT_EQ(single.Select(), "a");  // one datum: only a is tried

    engine::LogCapture log;
    PrioritySelector<std::string, int> none(std::vector<std::string>{});
    EXPECT_EQ(none.Select(), std::nullopt);
}
