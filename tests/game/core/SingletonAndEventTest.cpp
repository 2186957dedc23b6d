/*
 * Checks how singletons come into being and how events travel between objects. A MonoSingleton is
 * a scene component that Instance returns, finds or creates, with Init run at that first access; a
 * plain Singleton has no scene object. The event bus calls the handlers filed under a name in the
 * order they were added, and its timers dispatch events as game time passes. The bus is shared, so
 * its fixture empties it before each test.
 */
#include <any>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/Singleton.h"
#include "core/GameEvents.h"
#include "core/event_manager.h"
#include "engine/core/Reflection.h"
#include "support/SceneTest.h"

namespace {

class Registry : public Common::MonoSingleton<Registry> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};
// The name given here reappears in the name of the object that is made on demand, \"Singleton of
// Test.Registry\".
ENGINE_REGISTER_COMPONENT(Registry, "Test.Registry");

// Replaces the creation step, so only Instance registers it.
class Controller : public Common::MonoSingleton<Controller> {
public:
    int inits = 0;
    void OnCreate() override {}
    void Init() override { ++inits; }
};

// A global because the parent provider below is a lambda without captures; SetUp points it at a
// node of the current scene.
engine::Transform* singletonNode = nullptr;

class MonoSingletonTest : public SceneTest {
protected:
    void SetUp() override {
        singletonNode = &scene->CreateObject("SingletonNode")->transform();
        Common::SetSingletonParentProvider([] { return singletonNode; });
    }
    // The node belongs to this test's scene, so the provider must not outlive it.
    void TearDown() override { Common::SetSingletonParentProvider(nullptr); }
};

TEST_F(MonoSingletonTest, MadeOnDemandUnderTheSingletonNode) {
    Registry* r = Registry::Instance();
    ASSERT_TRUE(r);
    EXPECT_EQ(Registry::Instance(), r);
    EXPECT_EQ(r->inits, 1);
    EXPECT_EQ(r->sceneObject().name(), "Singleton of Test.Registry");
    EXPECT_EQ(r->transform().parent(), singletonNode);
    EXPECT_EQ(singletonNode->childCount(), 1u);
}

TEST_F(MonoSingletonTest, FoundInTheSceneWhenItsCreationStepDidNotRegisterIt) {
    auto* c = scene->CreateObject("controller")->AddComponent<Controller>();
    // Adding the component does not initialize it; the first Instance call does, and the second
    // one leaves the count at 1.
    EXPECT_EQ(c->inits, 0);
    EXPECT_EQ(Controller::Instance(), c);
    EXPECT_EQ(Controller::Instance(), c);
    EXPECT_EQ(c->inits, 1);
    // The existing component was found, so no second object was created under the node.
    EXPECT_EQ(singletonNode->childCount(), 0u);
}

TEST_F(MonoSingletonTest, FirstCreatedWinsAndADestroyedOneCountsAsAbsent) {
    auto* first = scene->CreateObject("a")->AddComponent<Registry>();
    auto* second = scene->CreateObject("b")->AddComponent<Registry>();
    EXPECT_EQ(Registry::Instance(), first);
    // The later component is neither initialized nor removed while the first one holds the place.
    EXPECT_EQ(second->inits, 0);
    EXPECT_TRUE(second->IsAlive());
    engine::SceneObject::Destroy(&first->sceneObject());
    // Carries out the destruction at once, so the next Instance call has to look for another
    // component.
    scene->FlushDestroys();
    EXPECT_EQ(Registry::Instance(), second) << "the survivor is found in the scene";
    EXPECT_EQ(second->inits, 1);
}

// Plain singleton with a counted Init.
class Counter : public Common::Singleton<Counter> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};

TEST(SingletonTest, CreatedOnceOnFirstUse) {
    Counter* c = Counter::Instance();
    EXPECT_EQ(Counter::Instance(), c);
    EXPECT_EQ(c->inits, 1);
}

// Listens and records.
class Listener : public engine::Component {
public:
    std::vector<std::string> heard;
    void on_event(const std::string& name, const std::any& udata) {
        // The cast throws for a payload that is not a std::string, so this listener fits events
        // with text or with no payload.
        heard.push_back(name + (udata.has_value() ? ":" + std::any_cast<std::string>(udata) : ":null"));
    }
};

class EventManagerTest : public SceneTest {
protected:
    // Handlers of earlier tests may hold references to their local variables, so none may be left
    // when a new test dispatches.
    void SetUp() override { bus()->event_listeners.clear(), bus()->timers.clear(); }
    static event_manager* bus() { return event_manager::Instance(); }
};

TEST_F(EventManagerTest, DuplicatesAreCalledTwiceAndRemovedOneAtATime) {
    auto* l = scene->CreateObject("l")->AddComponent<Listener>();
    // One handler object is used for adding and removing, so that the bus can match the entries by
    // equality.
    const on_event_handler h(l, &Listener::on_event);
    bus()->add_event_listener("Floor", h);
    bus()->add_event_listener("Floor", h);
    bus()->dispatch_event("Floor", std::string("当前层数:1"));
    EXPECT_EQ(l->heard, (std::vector<std::string>{"Floor:当前层数:1", "Floor:当前层数:1"}));

    // Takes away one of the two equal entries; the next dispatch therefore reaches the listener
    // once.
    bus()->remove_event_listener("Floor", h);
    l->heard.clear();
    bus()->dispatch_event("Floor", std::string("x"));
    EXPECT_EQ(l->heard.size(), 1u);

    bus()->remove_event_listener("Floor", h);
    EXPECT_EQ(bus()->event_listeners.count("Floor"), 0u) << "an empty name is dropped";
    bus()->dispatch_event("Floor", std::string("x"));
    // A name without listeners is no error and does nothing.
    bus()->dispatch_event("Nobody", {});
    EXPECT_EQ(l->heard.size(), 1u);
}

TEST_F(EventManagerTest, NullPayloadsAndOrderAndFailures) {
    std::vector<std::string> order;
    bus()->add_event_listener("Reset", on_event_handler([&](const std::string&, const std::any& d) {
        order.push_back(d.has_value() ? "payload" : "null");
    }));
    bus()->add_event_listener("Reset", on_event_handler([&](const std::string&, const std::any&) {
        // Nested dispatch runs to completion before the next handler.
        bus()->dispatch_event("Inner", {});
        throw std::runtime_error("stop here");
    }));
    bus()->add_event_listener("Inner", on_event_handler([&](const std::string&, const std::any&) { order.push_back("inner"); }));
    bus()->add_event_listener("Reset", on_event_handler([&](const std::string&, const std::any&) { order.push_back("never"); }));
    // The exception leaves the dispatch and ends it: \"null\" and \"inner\" were recorded by then,
    // and the last handler is not reached.
    EXPECT_THROW(bus()->dispatch_event("Reset", {}), std::runtime_error);
    EXPECT_EQ(order, (std::vector<std::string>{"null", "inner"}));
}

TEST_F(EventManagerTest, ListenersChangedDuringADispatchCountFromTheNext) {
    std::vector<std::string> order;
    const on_event_handler late([&](const std::string&, const std::any&) { order.push_back("late"); });
    const on_event_handler second([&](const std::string&, const std::any&) { order.push_back("second"); });
    bus()->add_event_listener("HP", on_event_handler([&](const std::string&, const std::any&) {
        order.push_back("first");
        bus()->add_event_listener("HP", late);
        bus()->remove_event_listener("HP", second);
    }));
    bus()->add_event_listener("HP", second);
    // The dispatch works through the list as it stood at the start, first and second, although the
    // first handler has just removed second and added late.
    bus()->dispatch_event("HP", {});
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    order.clear();
    bus()->remove_event_listener("HP", late);  // the first handler adds it again
    bus()->dispatch_event("HP", {});
    // Before this dispatch the list held the first handler alone. It added late again during the
    // call, too late to be run but in time for the size check below.
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    EXPECT_EQ(bus()->event_listeners.at("HP").size(), 2u);
}

TEST_F(EventManagerTest, DestroyedReceiversAreSkipped) {
    auto* l = scene->CreateObject("l")->AddComponent<Listener>();
    bus()->add_event_listener("Stop", on_event_handler(l, &Listener::on_event));
    engine::SceneObject::Destroy(&l->sceneObject());
    scene->FlushDestroys();
    EXPECT_NO_THROW(bus()->dispatch_event("Stop", std::string("x")));
}

TEST_F(EventManagerTest, TimersFireOncePerFrameOnTheGameClock) {
    int fired = 0;
    bus()->add_event_listener("Tick", on_event_handler([&](const std::string&, const std::any&) { ++fired; }));
    bus()->AddTimer("t", 0.5f, "Tick", {}, true);
    // Zero marks a timer that has not been scheduled; its delay starts with the first frame and
    // not with AddTimer.
    EXPECT_EQ(bus()->timers.at("t").nextRunTime, 0);
    const float dt = 0.125f;  // exact in binary, so due times are hit exactly
    Frames(4, dt);            // the first frame schedules it at 0.125 + 0.5
    EXPECT_EQ(fired, 0);
    // The fifth frame reaches 0.625, the due time, and the timer fires. The next due time is
    // 1.125, which is why three more frames change nothing and the fourth fires again.
    Frames(1, dt);
    EXPECT_EQ(fired, 1);
    Frames(3, dt);
    EXPECT_EQ(fired, 1);
    Frames(1, dt);
    EXPECT_EQ(fired, 2);

    bus()->AddTimer("once", 0.1f, "Tick", {}, false);
    // The first of these frames schedules the timer and the second, 0.125 later, passes its delay
    // of 0.1.
    Frames(2, dt);
    EXPECT_EQ(bus()->timers.count("once"), 0u) << "a one-shot timer is removed when it fires";
    bus()->RemoveTimer("t");
    // Taken after the removal, so the shots of both timers up to here are included and any later
    // one shows as a difference.
    const int before = fired;
    Frames(60, 1.0f / 60);
    EXPECT_EQ(fired, before);

    // Paused game time holds the timers.
    bus()->AddTimer("paused", 0.1f, "Tick", {}, true);
    // With a scale of 0 the frames still run but game time stands still, so the due time is not
    // reached.
    engine::Time::SetTimeScale(0);
    Frames(60, 1.0f / 60);
    EXPECT_EQ(fired, before);
}

}  // namespace

namespace {
// Receives payloads already unpacked to their type, so its methods need no std::any; the second
// value of a Bar is the one recorded.
class TypedListener : public engine::Component {
public:
    std::vector<float> hp;
    int resets = 0;
    void OnHp(const Bar& b) { hp.push_back(b.now); }
    void OnReset() { ++resets; }
};
}  // namespace

TEST_F(EventManagerTest, TypedEventsTravelUnderTheirNamesWithTheirPayloads) {
    auto* l = scene->CreateObject("l")->AddComponent<TypedListener>();
    Listen(GameEvents::HP, l, &TypedListener::OnHp);
    Listen(GameEvents::Reset, l, &TypedListener::OnReset);
    // Typed and untyped sides meet on the same bus names.
    bus()->dispatch_event("HP", Bar{100, 40});
    Dispatch(GameEvents::HP, Bar{100, 30});
    // The payload is left out here, which has to match a typed event whose handler takes no
    // argument.
    bus()->dispatch_event("Reset");
    Dispatch(GameEvents::Reset);
    EXPECT_EQ(l->hp, (std::vector<float>{40, 30}));
    EXPECT_EQ(l->resets, 2);
    // A payload of the wrong type is a clear error, and a destroyed receiver is skipped.
    EXPECT_THROW(bus()->dispatch_event("HP", std::string("x")), std::invalid_argument);
    engine::SceneObject::Destroy(&l->sceneObject());
    scene->FlushDestroys();
    EXPECT_NO_THROW(Dispatch(GameEvents::HP, Bar{1, 1}));
}
