// Object lifetime, lookups, templates and callbacks.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Overlay.h"
#include "engine/scene/TriggerBox2D.h"
#include "platform/video/Renderer.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using skxtest::EngineFixture;
using skxtest::Probe;

namespace {

class SceneTest : public ::testing::Test, public EngineFixture {};

// Removes its own object in its first update.
class SelfRemover : public ComponentOf<SelfRemover> {
public:
    // The removal takes effect at the end of the frame, so the object is still there while its own
    // update returns.
    void update() override { scene().remove(object()); }
};

// Removal is in two stages: remove() leaves the object reachable by name, tag and weak reference,
// and the flush at the end of the frame ends all three together.
TEST_F(SceneTest, RemovedObjectIsFoundUntilItsFrameEndsAndGoneAfter) {
    Object& a = scene.create("A");
    a.setTag("Wall");
    ObjectRef ref = a.ref();
    scene.remove(a);
    EXPECT_EQ(scene.find("A"), &a);
    EXPECT_EQ(scene.findWithTag("Wall"), &a);
    EXPECT_TRUE(ref);
    frames(1);
    EXPECT_EQ(scene.find("A"), nullptr);
    EXPECT_EQ(scene.findWithTag("Wall"), nullptr);
    EXPECT_FALSE(ref) << "a weak reference reads empty once its object is flushed";
}

TEST_F(SceneTest, RemovedDuringUpdateStillFinishesThatFrameAndGetsNoMoreCallbacks) {
    auto log = std::make_shared<std::vector<std::string>>();
    Object& a = scene.create("A");
    // Added ahead of the probe so that the removal can come before the probe's update in the same
    // frame; the last check wants that update to happen all the same.
    a.add<SelfRemover>();
    a.add<Probe>(log);
    frames(1);  // starts, runs fixed steps/update, removes itself; destroy at frame end
    // Taken after the flush, so the destroy entry is already counted and any later callback would
    // make the log grow.
    std::size_t after = log->size();
    frames(3);
    EXPECT_EQ(log->size(), after);
    ASSERT_FALSE(log->empty());
    EXPECT_EQ(log->back(), "A:destroy");
    EXPECT_NE(std::find(log->begin(), log->end(), "A:update"), log->end()) << "the probe still updated in its last frame";
}

TEST_F(SceneTest, CopiesOfCopiesAreNamedCloneClone) {
    Object& proto = engine.templates().make("X");
    Object& first = scene.spawn(proto);
    // The source may be an object of the scene as well as a template. The suffix is added to the
    // source's current name, so a copy of "X(Clone)" carries it twice.
    Object& second = scene.spawn(first);
    EXPECT_EQ(first.name(), "X(Clone)");
    EXPECT_EQ(second.name(), "X(Clone)(Clone)");
    EXPECT_EQ(scene.find("X(Clone)(Clone)"), &second);
}

TEST_F(SceneTest, SpawnDeepCopiesTreeAndComponents) {
    auto log = std::make_shared<std::vector<std::string>>();
    Object& proto = engine.templates().make("Wave");
    Object& child = engine.templates().make("Seg", &proto);
    child.transform().setLocalPosition({1, 0, 0});
    child.setTag("Tail");
    child.add<Probe>(log);
    // The child's local offset (1, 0, 0) is kept and added to the root's place (10, 5, 0), which
    // gives the (11, 5, 0) expected below.
    Object& copy = scene.spawn(proto, {10, 5, 0}, 0);
    ASSERT_EQ(copy.children().size(), 1u);
    Object* seg = copy.children()[0];
    EXPECT_EQ(seg->name(), "Seg") << "only the root gets (Clone)";
    EXPECT_EQ(seg->position(), (Vec3{11, 5, 0}));
    EXPECT_EQ(scene.findWithTag("Tail"), seg) << "copies can be found at once";
    // The copied probe writes to the same shared log as its prototype. The exact match therefore
    // also shows that the prototype's own probe was never started.
    EXPECT_EQ(*log, (std::vector<std::string>{"Seg:start", "Seg:enable"})) << "started at spawn";
    // The copy must own a separate component, not point at the prototype's.
    EXPECT_TRUE(proto.children()[0]->get<Probe>() != seg->get<Probe>());
}

TEST_F(SceneTest, TagLookupReturnsFirstActiveInCreationOrder) {
    Object& a = scene.create("a");
    Object& b = scene.create("b");
    Object& c = scene.create("c");
    // Tagged in the order c, a, b, so a lookup that went by tagging order would answer c and fail
    // the next check.
    c.setTag("Head");
    a.setTag("Head");  // retagging an older object keeps creation order
    b.setTag("Head");
    EXPECT_EQ(scene.findWithTag("Head"), &a);
    a.setActive(false);
    EXPECT_EQ(scene.findWithTag("Head"), &b);
    std::vector<Object*> all;
    scene.findAllWithTag("Head", all);
    EXPECT_EQ(all, (std::vector<Object*>{&b, &c}));
    Object& parent = scene.create("p");
    Object& kid = scene.create("k", &parent);
    kid.setTag("Head");
    parent.setActive(false);
    // The vector still holds b and c from the call before. A size of 2 shows that the call
    // replaces the contents, as appending would give 4, and that the kid is left out, as counting
    // it would give 3.
    scene.findAllWithTag("Head", all);
    EXPECT_EQ(all.size(), 2u) << "a child of an inactive parent is inactive in the hierarchy";
}

// A lookup repeated between changes answers from what it found last; each change that can
// alter the answer is seen by the next lookup.
TEST_F(SceneTest, ARepeatedLookupFollowsEveryChangeOfTheScene) {
    // The decoy is made before the ship and so wins the "Player" lookup whenever it is active in
    // the hierarchy and carries the tag.
    Object& decoy = scene.create("decoy");
    decoy.setTag("Player");
    decoy.setActive(false);
    Object& closed = scene.create("closed");
    closed.setActive(false);
    Object& ship = scene.create("ship");
    ship.setTag("Player");
    struct Step {
        const char* change;
        std::function<void()> apply;
        Object* player;  // findWithTag("Player") after it
        Object* named;   // find("ship") after it
    };
    // Each step works on the state the one before it left, so the order of the rows matters. For
    // example, "the parent activated" brings the decoy back only because the previous row moved it
    // under that parent.
    const Step steps[] = {
        {"as made", [] {}, &ship, &ship},
        {"an older one activated", [&] { decoy.setActive(true); }, &decoy, &ship},
        {"moved under an inactive parent", [&] { decoy.setParent(&closed); }, &ship, &ship},
        {"the parent activated", [&] { closed.setActive(true); }, &decoy, &ship},
        {"moved out again", [&] { decoy.setParent(nullptr); }, &decoy, &ship},
        {"retagged", [&] { decoy.setTag("Other"); }, &ship, &ship},
        {"tagged again", [&] { decoy.setTag("Player"); }, &decoy, &ship},
        {"the ship renamed", [&] { ship.setName("hull"); }, &decoy, nullptr},
        {"another named ship", [&] { closed.setName("ship"); }, &decoy, &closed},
        {"removed, until the flush", [&] { scene.remove(decoy); }, &decoy, &closed},
        {"flushed", [&] { frames(1); }, &ship, &closed},
    };
    for (const Step& step : steps) {
        // This gives the scene an answer to remember just before the change. Without it, a stale
        // remembered answer could go unnoticed.
        EXPECT_NE(scene.findWithTag("Player"), nullptr);  // looked up before the change too
        step.apply();
        EXPECT_EQ(scene.findWithTag("Player"), step.player) << step.change;
        EXPECT_EQ(scene.find("ship"), step.named) << step.change;
    }
}

// An object made under a started parent waits for it; given no parent, it starts at the next frame.
TEST_F(SceneTest, AChildNeverStartedStartsOnceItHasNoParent) {
    auto log = std::make_shared<std::vector<std::string>>();
    Object& parent = scene.create("parent");
    // Starts the parent while it has no children, so the child made next misses that start.
    frames(1);
    Object& child = scene.create("child", &parent);
    child.add<Probe>(log);
    frames(2);
    EXPECT_TRUE(log->empty());
    child.setParent(nullptr);
    frames(1);
    // Stops the test before the indexing below if entries are lacking. More may follow the first
    // two, since the child also gets its ordinary callbacks in that frame.
    ASSERT_GE(log->size(), 2u);
    EXPECT_EQ((*log)[0], "child:start");
    EXPECT_EQ((*log)[1], "child:enable");
}

TEST_F(SceneTest, ObjectsMadeDuringAFrameFirstUpdateOnTheNext) {
    auto log = std::make_shared<std::vector<std::string>>();
    class Spawner : public ComponentOf<Spawner> {
    public:
        explicit Spawner(std::shared_ptr<std::vector<std::string>> l) : log(std::move(l)) {}
        void update() override {
            // Only the first update makes an object; otherwise the second frame would add another
            // one and its start entries to the log.
            if (done) return;
            done = true;
            Object& o = scene().create("New");
            o.add<Probe>(log);
            // Starting by hand gives the start and enable callbacks at once, in the middle of the
            // frame. The first update still waits for the next frame, so the log holds exactly two
            // entries after the first.
            scene().start(o);
        }
        std::shared_ptr<std::vector<std::string>> log;
        bool done = false;
    };
    scene.create("S").add<Spawner>(log);
    frames(1);
    EXPECT_EQ(*log, (std::vector<std::string>{"New:start", "New:enable"}));
    frames(1);
    EXPECT_EQ(log->back(), "New:update");
}

TEST_F(SceneTest, EnableDisableCallbacksFollowTheHierarchy) {
    auto log = std::make_shared<std::vector<std::string>>();
    Object& parent = scene.create("P");
    Object& kid = scene.create("K", &parent);
    kid.add<Probe>(log);
    // Starting the parent starts the kid with it, without running a frame, so no update entries
    // get in. The log is then cleared to drop the start callbacks.
    scene.start(parent);
    log->clear();
    parent.setActive(false);
    parent.setActive(true);
    kid.setActive(false);
    parent.setActive(false);  // kid already inactive: no second disable
    // Callbacks follow the kid's effective state, not each call: the parent going off and on gives
    // the first two entries, the kid's own switch the third, and the parent's last one changes
    // nothing for it.
    EXPECT_EQ(*log, (std::vector<std::string>{"K:disable", "K:enable", "K:disable"}));
}

TEST_F(SceneTest, WeakReferenceDoesNotResolveToAReusedSlot) {
    Object& a = scene.create("A");
    ObjectRef ref = a.ref();
    scene.remove(a);
    frames(1);
    Object& b = scene.create("B");
    // The test means something only if the new object takes the old slot. With equal indices, the
    // reference has to tell by more than the index that its object is gone.
    EXPECT_EQ(b.id().index, ref.id().index) << "slot reused";
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, TriggerStayIsReportedToBothObjectsAfterEachFixedStep) {
    auto log = std::make_shared<std::vector<std::string>>();
    Object& a = scene.create("A");
    a.add<TriggerBox2D>(Vec2{2, 2});
    a.add<Probe>(log);
    Object& b = scene.create("B");
    // The centres are 1.5 apart, less than the box size of 2, so A and B overlap. Far is 8.5 away
    // from B and touches neither.
    b.setPosition({1.5f, 0, 0});
    b.add<TriggerBox2D>(Vec2{2, 2});
    b.add<Probe>(log);
    Object& far = scene.create("Far");
    far.setPosition({10, 0, 0});
    far.add<TriggerBox2D>(Vec2{2, 2});
    // A frame of 0.02 s holds one fixed step, hence exactly one report for each side of the pair.
    frames(1, 0.02);
    EXPECT_EQ(std::count(log->begin(), log->end(), "A:trigger:B"), 1);
    EXPECT_EQ(std::count(log->begin(), log->end(), "B:trigger:A"), 1);
    EXPECT_EQ(std::count(log->begin(), log->end(), "A:trigger:Far"), 0);
}

// Counts the times the engine's render draws it.
class CountingOverlay : public ComponentOf<CountingOverlay>, public Overlay {
public:
    int drawn = 0;
    void drawOverlay(platform::Renderer&) override { ++drawn; }
};

TEST_F(SceneTest, OverlaysAreDrawnWhileEnabledAndActive) {
    Object& object = scene.create("Overlay");
    CountingOverlay& overlay = object.add<CountingOverlay>();
    auto renderer = platform::makeNullRenderer(540, 960);
    engine.render(*renderer);
    // The three renders take one condition at a time: all on, component disabled, object inactive.
    // Enabling the overlay again before the third leaves the inactive object as the only reason
    // not to draw, so the count stays at 1.
    overlay.setEnabled(false);
    engine.render(*renderer);
    overlay.setEnabled(true);
    object.setActive(false);
    engine.render(*renderer);
    EXPECT_EQ(overlay.drawn, 1);
}

}  // namespace

namespace {

// A small class tree for component look-ups: a base, a class derived from it, a class
// that also implements an interface which is not a component, and a tracked kind.
class Shape : public Component {
public:
    // Shape derives from Component directly so that Circle can derive from it, and has to supply
    // its own clone().
    std::unique_ptr<Component> clone() const override { return std::make_unique<Shape>(*this); }
};
class Circle : public Shape {
public:
    // Needed again here: the inherited version would copy a Circle as a plain Shape.
    std::unique_ptr<Component> clone() const override { return std::make_unique<Circle>(*this); }
};
// Not a Component, so it can be reached from one only by a cast across to the other base, which
// needs a polymorphic type.
class Named {
public:
    virtual ~Named() = default;
    virtual const char* label() const = 0;
};
class Badge : public ComponentOf<Badge>, public Named {
public:
    const char* label() const override { return "badge"; }
};
class Marker : public ComponentOf<Marker> {
public:
    // One static object serves the whole class, and its address is what every Marker gives as its
    // kind.
    static constexpr TrackedKind kind{"Marker"};
    const TrackedKind* trackedKind() const override { return &kind; }
};

// Keeps the order in which the scene lists the components, so the tests can check order and
// membership in one comparison.
std::vector<std::string> markedNames(const Scene& scene) {
    std::vector<std::string> names;
    for (Component* c : scene.tracked(Marker::kind)) names.push_back(c->object().name());
    return names;
}

}  // namespace

TEST_F(SceneTest, GetFindsTheFirstComponentOfATypeOrDerivedFromItOrCastAcross) {
    Object& o = scene.create("O");
    // The order of adding matters: Badge, then Circle, then Shape. A lookup for Shape has to pass
    // the Badge and stop at the Circle.
    Badge& badge = o.add<Badge>();
    Circle& circle = o.add<Circle>();
    Shape& shape = o.add<Shape>();
    // Asked twice: the second answer comes from what the first one learnt.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(o.get<Shape>(), &circle) << "a derived component ahead of an exact one is the first Shape";
        EXPECT_EQ(o.get<Circle>(), &circle);
        EXPECT_EQ(o.get<Badge>(), &badge);
        // The cast gives the address of the Named part, which can differ from the address of the
        // Badge itself.
        EXPECT_EQ(o.get<Named>(), static_cast<Named*>(&badge));
        EXPECT_EQ(o.get<Marker>(), nullptr);
    }
    // Asked after O has answered with its Circle: what was learnt there must not turn into an
    // answer for an object without components.
    EXPECT_EQ(scene.create("Plain").get<Shape>(), nullptr);
    (void)shape;
}

TEST_F(SceneTest, TrackedComponentsFollowObjectsInCreationOrderUntilTheirFlush) {
    Object& a = scene.create("A");
    Object& b = scene.create("B");
    b.add<Marker>();
    a.add<Marker>();  // added later to an older object: listed before B's
    Object& prototype = engine.templates().make("T");
    prototype.add<Marker>();
    EXPECT_EQ(markedNames(scene), (std::vector<std::string>{"A", "B"})) << "templates are not listed";
    scene.spawn(prototype);
    // Being inactive hides an object from tag lookups but not from this list, so B stays in its
    // place.
    b.setActive(false);
    EXPECT_EQ(markedNames(scene), (std::vector<std::string>{"A", "B", "T(Clone)"})) << "inactive objects stay listed";
    scene.remove(a);
    // A is removed but not yet flushed, so the list is unchanged; the frame that follows takes it
    // out.
    EXPECT_EQ(markedNames(scene), (std::vector<std::string>{"A", "B", "T(Clone)"}));
    frames(1);
    EXPECT_EQ(markedNames(scene), (std::vector<std::string>{"B", "T(Clone)"}));
}
