// The contact rectangles and the effect of every pair of tags, one row per pair.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/render/SpriteRenderer.h"
#include "game/combat/CollisionGeometry.h"
#include "game/combat/PlayerShip.h"
#include "game/combat/Contacts.h"
#include "game/combat/Shot.h"
#include "game/playfield/CrawlerSegment.h"
#include "game/playfield/RemoveHedge.h"
#include "game/playfield/CrawlerWave.h"
#include "tests/game/combat/CombatFixture.h"

namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec3;
using game::Rect;

// A rectangle is written left, right, bottom, top, and two of them touch when a corner of one lies
// in the other, edges included. The plus sign marks the limit of that rule: both bars cover the
// middle, yet no corner of either is inside the other. A plain test of overlapping intervals would
// fail the first two rows.
TEST(ContactGeometry, CornersDecideAndThePlusSignDoesNotTouch) {
    struct Row {
        const char* what;
        Rect own;
        Rect other;
        bool touching;
    };
    const Row rows[] = {
        {"plus sign", {-2, 2, -0.5f, 0.5f}, {-0.5f, 0.5f, -2, 2}, false},
        {"plus sign, roles swapped", {-0.5f, 0.5f, -2, 2}, {-2, 2, -0.5f, 0.5f}, false},
        {"other over own's top-right", {0, 2, 0, 2}, {1, 3, 1, 3}, true},
        {"other over own's bottom-left", {0, 2, 0, 2}, {-1, 1, -1, 1}, true},
        {"other over own's top-left", {0, 2, 0, 2}, {-1, 1, 1, 3}, true},
        {"other over own's bottom-right", {0, 2, 0, 2}, {1, 3, -1, 1}, true},
        {"other inside own", {0, 4, 0, 4}, {1, 2, 1, 2}, true},
        {"edges just touching", {0, 1, 0, 1}, {1, 2, 1, 2}, true},
        {"apart", {0, 1, 0, 1}, {1.01f, 2, 0, 1}, false},
    };
    for (const Row& r : rows) EXPECT_EQ(game::cornersOverlap(r.own, r.other), r.touching) << r.what;

    // The tolerance is 0.05 either way. In float, 1 minus 0.95f comes out slightly above 0.05, so
    // rewriting the helper as an absolute difference compared with 0.05 could fail the second
    // check.
    EXPECT_TRUE(game::MargineOfError(1.05f, 1.0f));
    EXPECT_TRUE(game::MargineOfError(0.95f, 1.0f));
    EXPECT_FALSE(game::MargineOfError(0.94f, 1.0f));
    EXPECT_FALSE(game::MargineOfError(1.06f, 1.0f));
}

TEST(ContactGeometry, TheShipsRectangleIsShrunkByTheMoversMargin) {
    const Vec2 head{0.5f, 0.5f};
    const Vec2 ship{1.2f, 1.2f};
    const Vec2 margin{0.8f, 0.8f};
    struct Row {
        float dx;
        bool shipMoves;
        bool touching;
    };
    // Shrunk by 0.8 the ship is 0.4 wide each side: centres 0.9 apart touch, 0.95 do not.
    const Row rows[] = {{0.85f, false, true}, {0.95f, false, false}, {0.85f, true, true},
                        {0.95f, true, false}, {1.65f, false, false}};
    for (const Row& r : rows) {
        // The height difference of 0.3 leaves a corner of each rectangle inside the other at dx
        // 0.85: the ship's right edge is at 0.4 and the head's left edge at 0.35.
        bool touching = r.shipMoves ? game::contact({0, 0}, ship, true, {r.dx, 0.3f}, head, false, margin)
                                    : game::contact({r.dx, 0.3f}, head, false, {0, 0}, ship, true, margin);
        EXPECT_EQ(touching, r.touching) << "dx " << r.dx << (r.shipMoves ? " ship moving" : " head moving");
    }
    // Without a ship in the pair nothing is shrunk.
    EXPECT_TRUE(game::contact({1.65f, 0}, head, false, {0, 0}, ship, false, margin));
}

// The 2.5 wide sprite at scale 2 has a half width of 2.5 * 2 / 2 = 2.5, and at scale 0.5 a half
// height of 0.625. The margin scales the same way from 0.8, to 1.6 and 0.4. The scale is set
// before begin, and the fields are read after it.
TEST(ContactGeometry, HalfSizeAndMarginFollowTheOwnScale) {
    skxtest::CombatFixture f;
    Object& ship = f.actor("Ship(Clone)", "Player", {0, -11, 0}, 2.5f, 2.5f);
    ship.transform().setLocalScale({2, 0.5f, 1});
    auto& c = ship.add<game::Contacts>();
    f.begin(ship);
    EXPECT_FLOAT_EQ(c.ownHalfSize.x, 2.5f);
    EXPECT_FLOAT_EQ(c.ownHalfSize.y, 0.625f);
    EXPECT_FLOAT_EQ(c.shipMarginX, 1.6f);
    EXPECT_FLOAT_EQ(c.shipMarginY, 0.4f);
    // An object with no sprite has a half size of zero instead of being an error.
    Object& bare = f.scene.create("NoSprite");
    EXPECT_FLOAT_EQ(game::halfSizeOf(bare).x, 0);
}

// One scene per row: the mover is placed, started, moved by `step` and one frame runs.
class Interactions : public skxtest::CombatFixture {
public:
    // A row can start from a damaged hedge through hits. All four looks share one sprite, so the
    // contact size is 1 by 1 whichever scheme is picked.
    Object& hedge(Vec3 at, int hits = 0) {
        Object& o = actor("Hedge(Clone)", "Wall", at, 1, 1);
        auto& look = o.add<game::RemoveHedge>();
        look.hitCount = hits;
        look.head0 = look.head1 = look.head2 = look.head3 = unit();
        return begin(o);
    }
    // A lone head (no neighbour to its right), frozen so only the test moves it.
    Object& head(Vec3 at, const std::string& parentName = "") {
        Object* parent = parentName.empty() ? nullptr : &scene.create(parentName);
        Object& o = actor("Segment(Clone)", "Head", at, 1, 1);
        // The parent is attached before begin, so the head already belongs to it when it starts.
        if (parent != nullptr) o.setParent(parent);
        segment(o);
        begin(o);
        // Only the crawler's own movement is switched off. Contacts stays enabled, so rows can
        // still see drop, prot and left change.
        o.get<game::CrawlerSegment>()->setEnabled(false);
        return o;
    }
    // A body segment: the left one of a two-segment crawler.
    Object& body(Vec3 at) {
        // Both parts are attached to the wave and given their components before the single begin
        // on the wave. The left part is returned; its neighbour stands one unit to the right and
        // stays there when a test moves the returned one.
        Object& wave = scene.create("TheMachine(Clone)");
        wave.add<game::CrawlerWave>();
        Object* parts[2];
        for (int i = 0; i < 2; ++i) {
            parts[i] = &actor("Segment(Clone)", "Tail", {at.x + static_cast<float>(i), at.y, 0}, 1, 1);
            parts[i]->setParent(&wave);
            segment(*parts[i]);
        }
        begin(wave);
        for (Object* p : parts) p->get<game::CrawlerSegment>()->setEnabled(false);
        return *parts[0];
    }
    // Segments and hedges show their scheme's sprite; here all are one unit square.
    const engine::Sprite* unit() { return box("unit", 1, 1); }
    void segment(Object& o) {
        auto& crawler = o.add<game::CrawlerSegment>();
        crawler.head0 = crawler.head1 = crawler.head2 = crawler.head3 = unit();
        crawler.body0 = crawler.body1 = crawler.body2 = crawler.body3 = unit();
        // Shots are not in this list, so a shot meeting a segment is noticed from the shot's side.
        o.add<game::Contacts>().watchedTags = {"Wall", "Head", "Player"};
    }
    // The shot is 0.25 wide and 0.75 high, so its top is 0.375 above its position. "Player" is
    // left out of its tags, which is why it passes through the ship.
    Object& shot(Vec3 at) {
        Object& o = actor("Shot(Clone)", "Shot", at, 0.25f, 0.75f);
        o.add<game::Contacts>().watchedTags = {"Wall", "Head", "Tail", "evil"};
        return begin(o);
    }
    // The disruptor watches "Shot" while the shot watches "evil", so either can notice the
    // meeting, and a pair that both move must still score once.
    Object& disruptor(Vec3 at) {
        Object& o = actor("Disruptor(Clone)", "evil", at, 2, 1.1f);
        o.add<game::Contacts>().watchedTags = {"Shot", "Player"};
        return begin(o);
    }
    // The ship is given no Contacts here; the things that can hit it watch "Player" themselves.
    Object& ship(Vec3 at) {
        Object& o = actor("Ship(Clone)", "Player", at, 2.4f, 2.4f);
        o.add<game::PlayerShip>();
        return begin(o);
    }
    // This only changes the position. The contact is worked out in the next frame, over the way
    // moved since the last one.
    static void move(Object& o, Vec3 by) { o.setPosition(o.position() + by); }
    static game::CrawlerSegment& crawler(Object& o) { return *o.get<game::CrawlerSegment>(); }
    static int hits(Object& o) { return o.get<game::RemoveHedge>()->hitCount; }
};

// Each row gets a fresh scene and is judged on the score gained in one frame, then on its own
// check. That check runs after play has returned: scene objects may be captured by reference, but
// plain locals must be copied, and an object that may be gone is asked about through its
// ObjectRef.
TEST(InteractionTable, EachPairOfTagsHasItsEffect) {
    struct Row {
        const char* what;
        int points;
        // Builds the scene and moves; returns a check run after the frame.
        std::function<std::function<void()>(Interactions&)> play;
    };
    // From y -1 the shot's top is at -0.625, just under a hedge whose bottom is at -0.5. Moving up
    // 0.7 takes the top to 0.075, so the contact happens during the move and not at placement.
    const Vec3 up{0, 0.7f, 0};
    const Vec3 right{0.4f, 0, 0};
    const Row rows[] = {
        {"shot into a hedge: a hit, 50, shot used up", 50,
         [up](Interactions& t) {
             Object& h = t.hedge({0, 0, 0});
             Object& s = t.shot({0, -1, 0});
             t.move(s, up);
             return [&, r = s.ref()] {
                 EXPECT_EQ(t.hits(h), 1);
                 EXPECT_FALSE(r);
             };
         }},
        {"shot into a hedge hit once: its second hit removes it", 50,
         [up](Interactions& t) {
             Object& h = t.hedge({0, 0, 0}, 1);
             Object& s = t.shot({0, -1, 0});
             t.move(s, up);
             return [&, r = h.ref()] {
                 EXPECT_EQ(t.hits(h), 2);
                 // The count is read before this frame, because the hedge is gone after it.
                 t.frame();
                 EXPECT_FALSE(r);
             };
         }},
        {"shot meeting two hedges side by side at once: both hit, 100", 100,
         [up](Interactions& t) {
             // The hedges span -0.8 to 0.2 and -0.1 to 0.9, and the shot -0.125 to 0.125, so it
             // reaches both at the same point of its climb.
             Object& a = t.hedge({-0.3f, 0, 0});
             Object& b = t.hedge({0.4f, 0, 0});
             Object& s = t.shot({0, -1, 0});
             t.move(s, up);
             return [&] {
                 EXPECT_EQ(t.hits(a), 1);
                 EXPECT_EQ(t.hits(b), 1);
             };
         }},
        {"shot climbing past two hedges one above the other in a frame: the lower one only", 50,
         [](Interactions& t) {
             Object& lower = t.hedge({0, 0, 0});
             Object& upper = t.hedge({0, 0.6f, 0});
             Object& s = t.shot({0, -1, 0});
             // The shot ends at 0.225 to 0.975, touching both hedges. Its top meets the lower one
             // after 0.125 of the 1.6 units and the upper one after 0.725, so the earlier contact
             // wins.
             t.move(s, {0, 1.6f, 0});
             return [&] {
                 EXPECT_EQ(t.hits(lower), 1);
                 EXPECT_EQ(t.hits(upper), 0);
             };
         }},
        {"shot into a body segment: 150", 150,
         [up](Interactions& t) {
             Object& b = t.body({0, 0, 0});
             Object& s = t.shot({0, -1, 0});
             t.move(s, up);
             return [&, bodyRef = b.ref(), shotRef = s.ref()] {
                 EXPECT_FALSE(bodyRef);
                 EXPECT_FALSE(shotRef);
             };
         }},
        {"shot into a head: 200", 200,
         [up](Interactions& t) {
             Object& h = t.head({0, 0, 0});
             Object& s = t.shot({0, -1, 0});
             t.move(s, up);
             return [&, r = h.ref()] { EXPECT_FALSE(r); };
         }},
        {"shot into a head mid-drop: nothing, but the shot is used up", 0,
         [up](Interactions& t) {
             Object& h = t.head({0, 0, 0});
             t.crawler(h).inv = true;
             Object& s = t.shot({0, -1, 0});
             t.move(s, up);
             return [&, headRef = h.ref(), shotRef = s.ref()] {
                 EXPECT_TRUE(headRef);
                 EXPECT_FALSE(shotRef);
             };
         }},
        {"shot into the disruptor: 300, both gone", 300,
         [up](Interactions& t) {
             Object& d = t.disruptor({0, 0, 0});
             Object& s = t.shot({0, -1, 0});
             t.move(s, up);
             return [&, dRef = d.ref(), sRef = s.ref()] {
                 EXPECT_FALSE(dRef);
                 EXPECT_FALSE(sRef);
             };
         }},
        {"disruptor into a shot: 300, both gone", 300,
         [right](Interactions& t) {
             Object& s = t.shot({0, 0, 0});
             Object& d = t.disruptor({-1.4f, 0, 0});
             // The disruptor's right edge goes from -0.4 to 0, past the shot's left edge at
             // -0.125.
             t.move(d, right);
             return [&, dRef = d.ref(), sRef = s.ref()] {
                 EXPECT_FALSE(dRef);
                 EXPECT_FALSE(sRef);
             };
         }},
        {"disruptor and shot moving into each other in one frame: 300 once", 300,
         [up, right](Interactions& t) {
             Object& d = t.disruptor({-1.4f, 0, 0});
             Object& s = t.shot({0, -0.8f, 0});
             t.move(d, right);
             t.move(s, up);
             // The score alone decides this row: counting the meeting from both sides would give
             // 600.
             return [] {};
         }},
        {"two shots reaching the disruptor in one frame: 300 once, the second flies on", 300,
         [up](Interactions& t) {
             t.disruptor({0, 0, 0});
             Object& a = t.shot({-0.3f, -1, 0});
             Object& b = t.shot({0.3f, -1, 0});
             t.move(a, up);
             t.move(b, up);
             // The shot made first has to be the one that takes the disruptor; the other then
             // finds no target and survives.
             return [&, bRef = b.ref()] { EXPECT_TRUE(bRef); };
         }},
        {"shot resting on a hedge: it did not move, nothing happens", 0,
         [](Interactions& t) {
             Object& h = t.hedge({0, 0, 0});
             // The shot already overlaps the hedge where it is placed, but without a move there is
             // no way to test.
             t.shot({0, -0.3f, 0});
             return [&] { EXPECT_EQ(t.hits(h), 0); };
         }},
        {"shot through the ship: no effect", 0,
         [up](Interactions& t) {
             Object& p = t.ship({0, 0, 0});
             Object& s = t.shot({0, -1, 0});
             t.move(s, up);
             return [&, r = s.ref()] {
                 EXPECT_TRUE(p.get<game::PlayerShip>()->playing);
                 EXPECT_TRUE(r);
             };
         }},
        {"head into a hedge on its row: it drops, the hedge is unharmed", 0,
         [right](Interactions& t) {
             Object& h = t.hedge({1, 0, 0});
             // A height difference of 0.03 counts as the same row and the next row's 0.06 does
             // not, on either side of the 0.05 tolerance.
             Object& head = t.head({-0.3f, 0.03f, 0});
             t.move(head, right);
             return [&] {
                 EXPECT_TRUE(t.crawler(head).drop);
                 EXPECT_TRUE(t.crawler(head).prot);
                 EXPECT_EQ(t.hits(h), 0);
             };
         }},
        {"head past a hedge 0.06 lower: no turn", 0,
         [right](Interactions& t) {
             t.hedge({1, -0.06f, 0});
             Object& head = t.head({-0.3f, 0, 0});
             t.move(head, right);
             return [&] { EXPECT_FALSE(t.crawler(head).drop); };
         }},
        {"head already dropping meets a hedge: no second turn", 0,
         [right](Interactions& t) {
             t.hedge({1, 0, 0});
             Object& head = t.head({-0.3f, 0, 0});
             t.crawler(head).inv = true;
             t.move(head, right);
             return [&] { EXPECT_FALSE(t.crawler(head).drop); };
         }},
        {"head into a head on its row: it drops, the other reverses", 0,
         [right](Interactions& t) {
             Object& other = t.head({1, 0, 0});
             Object& head = t.head({-0.3f, 0, 0});
             const bool otherWasLeft = t.crawler(other).left;
             t.move(head, right);
             // The old direction is copied, since the local is gone by the time the check runs.
             return [&, otherWasLeft] {
                 EXPECT_TRUE(t.crawler(head).drop);
                 EXPECT_NE(t.crawler(other).left, otherWasLeft);
             };
         }},
        {"RoboNuke head through a column of hedges: worn away, no points", 0,
         [](Interactions& t) {
             Object& a = t.hedge({0, 1, 0});
             Object& b = t.hedge({0, 0.2f, 0});
             Object& head = t.head({0, 2, 0}, "RoboNuke(Clone)");
             // The head ends at 0.2 to 1.2, over both hedges. Unlike a shot it does not stop at
             // the first, and each hedge takes two hits in the one frame.
             t.move(head, {0, -1.3f, 0});
             return [&, aRef = a.ref(), bRef = b.ref()] {
                 EXPECT_EQ(t.hits(a), 2);
                 EXPECT_EQ(t.hits(b), 2);
                 t.frame();
                 EXPECT_FALSE(aRef);
                 EXPECT_FALSE(bRef);
             };
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Interactions t;
        t.frame();
        std::function<void()> check = r.play(t);
        // Read after play, so only points gained in the next frame count.
        const int before = t.gc->score;
        t.frame();
        EXPECT_EQ(t.gc->score - before, r.points);
        check();
    }
}

// A real shot climbing 60 units a second towards two thin hedges stacked 0.9 apart: at 30
// fps it climbs 2 units a frame and, tested only where frames leave it, would skip the
// lower hedge and hit the upper one. Tested along its way it hits the lower one at every
// rate, and at the same point of its climb.
TEST(ShotContacts, TheFirstTargetOnTheWayIsHitAtEveryFrameRate) {
    for (double fps : {30.0, 60.0, 144.0, 240.0}) {
        Interactions t;
        Object& lower = t.hedge({0, 5, 0});
        Object& upper = t.hedge({0, 5.9f, 0});
        // At a quarter height the lower hedge spans 4.875 to 5.125. At 30 fps the shot is at 4 and
        // then 6, where its bottom is already at 5.625, so no frame ends on that hedge.
        for (Object* h : {&lower, &upper}) h->transform().setLocalScale({1, 0.25f, 1});
        Object& s = t.actor("Shot(Clone)", "Shot", {0, 0, 0}, 0.25f, 0.75f);
        s.add<game::Shot>();
        s.add<game::Contacts>().watchedTags = {"Wall", "Head", "Tail", "evil"};
        t.begin(s);
        const engine::ObjectRef shotRef = s.ref();
        // The loop stops once the shot is gone, and the cap ends it if nothing is hit. From here
        // the shot may only be asked about through its ref.
        for (int i = 0; i < 200 && shotRef; ++i) t.engine.frame(1.0 / fps, {});
        EXPECT_FALSE(shotRef) << fps << " fps";
        EXPECT_EQ(t.hits(lower), 1) << fps << " fps";
        EXPECT_EQ(t.hits(upper), 0) << fps << " fps";
        EXPECT_EQ(t.gc->score, 50) << fps << " fps";
    }
}

// The stretch of the way a shot climbs in the frame that takes it past the top is tested too.
TEST(ShotContacts, TheLastStretchBelowTheTopIsTested) {
    for (double fps : {30.0, 144.0}) {
        Interactions t;
        // The hedge's bottom is at 19.775 and the shot's top starts at 18.975, so contact comes
        // after 0.8 units: in the first frame's climb of 2 at 30 fps, in the second of about 0.42
        // at 144.
        Object& h = t.hedge({0, 19.9f, 0});
        h.transform().setLocalScale({1, 0.25f, 1});
        Object& s = t.actor("Shot(Clone)", "Shot", {0, 18.6f, 0}, 0.25f, 0.75f);
        s.add<game::Shot>();
        s.add<game::Contacts>().watchedTags = {"Wall"};
        t.begin(s);
        for (int i = 0; i < 20; ++i) t.engine.frame(1.0 / fps, {});
        EXPECT_EQ(t.hits(h), 1) << fps << " fps";
    }
}

// The result is the fraction of the travel done at first contact, or nothing. In the first row the
// top edge goes from 1 to 2 of a 4 unit climb, giving 0.25; the thin box is met at 4 / 10 although
// the way ends beyond it. With no travel only the corner rule is left, so the plus sign still does
// not count.
TEST(ContactGeometry, FirstContactAlongAWay) {
    struct Row {
        const char* what;
        Rect own;
        Vec2 travel;
        Rect other;
        std::optional<float> along;
    };
    const Row rows[] = {
        {"climbing into a box: met a quarter of the way", {-0.1f, 0.1f, 0, 1}, {0, 4}, {-1, 1, 2, 3}, 0.25f},
        {"passing right through a thin box", {-0.1f, 0.1f, 0, 1}, {0, 10}, {-1, 1, 5, 5.2f}, 0.4f},
        {"touching at the start", {-0.1f, 0.1f, 0, 1}, {0, 4}, {-1, 1, 0.5f, 3}, 0.0f},
        {"short of the box", {-0.1f, 0.1f, 0, 1}, {0, 0.9f}, {-1, 1, 2, 3}, std::nullopt},
        {"beside the way", {-0.1f, 0.1f, 0, 1}, {0, 10}, {0.2f, 1, 2, 3}, std::nullopt},
        {"moving sideways into a box", {0, 1, 0, 1}, {3, 0}, {2, 3, 0.2f, 0.8f}, 1.0f / 3},
        {"crossing like a plus sign only in the middle of the way", {-2, 2, -0.5f, 0.5f}, {0, 0}, {-0.5f, 0.5f, -2, 2},
         std::nullopt},
    };
    for (const Row& r : rows) {
        const std::optional<float> got = game::firstContactAlong(r.own, r.travel, r.other);
        // Stopping here on a mismatch keeps the comparison below from reading an empty expected
        // value.
        ASSERT_EQ(got.has_value(), r.along.has_value()) << r.what;
        if (got) {
            EXPECT_NEAR(*got, *r.along, 1e-5) << r.what;
        }
    }
}

TEST(InteractionTable, ContactWithTheShipCostsOneLifeOncePerShip) {
    struct Row {
        const char* what;
        std::function<Object&(Interactions&)> make;
    };
    const Row rows[] = {{"head", [](Interactions& t) -> Object& { return t.head({-2, -11, 0}); }},
                        {"body", [](Interactions& t) -> Object& { return t.body({-2, -11, 0}); }},
                        {"disruptor", [](Interactions& t) -> Object& { return t.disruptor({-2.6f, -11, 0}); }}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Interactions t;
        Object& ship = t.ship({0, -11, 0});
        Object& mover = r.make(t);
        t.frame();
        // The head's right edge is now at -0.5: inside the ship's full left edge at -1.2, but
        // short of the shrunk one at -0.4. The next 0.5 takes it to 0 and costs the life.
        t.move(mover, {1.0f, 0, 0});  // not yet inside the shrunk ship
        t.frame();
        EXPECT_EQ(t.gc->hit, 0);
        t.move(mover, {0.5f, 0, 0});
        t.frame();
        EXPECT_EQ(t.gc->hit, 1);
        EXPECT_FALSE(ship.get<game::PlayerShip>()->goodToMove);
        // The mover goes on moving inside the ship, so a contact is there to be found again and
        // must be ignored.
        t.move(mover, {0.3f, 0, 0});
        t.frame();
        EXPECT_EQ(t.gc->hit, 1) << "one life per ship";
    }
}

}  // namespace
