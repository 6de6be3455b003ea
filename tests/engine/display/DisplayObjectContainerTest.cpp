/*
 * Tests for the container half of the display tree. They cover child-list operations with their
 * index rules and events, refusal of cycles, stable sorting, lookup by name, bounds, hit testing,
 * rendering, broadcasts, lifetime and disposal. containerOf builds a container from a string of
 * one-letter leaves, and childNames reads the order back as a string, so most checks compare
 * strings such as "abc". Tests that need a stage create a CurrentEngine first. Many tests change
 * the tree from inside a listener, hook or comparator, to check that the running operation keeps
 * to the list's real length and keeps objects alive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"
#include "engine/events/Event.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"

namespace displayobjectcontainertest {

using namespace displaytest;
using platform::Point;
using platform::Rectangle;
using vovuvuzo::DisplayObject;
using vovuvuzo::DisplayObjectContainer;
using vovuvuzo::Event;
using vovuvuzo::EventListener;
using vovuvuzo::Sprite;

namespace {

// Joins the children's names in index order, so one-letter leaves read as their order (for example
// "bca"); an empty container gives "".
std::string childNames(const DisplayObjectContainer& container) {
    std::string names;
    for (int i = 0; i < container.numChildren(); ++i) names += nameOf(container.getChildAt(i).get());
    return names;
}

// A container of leaves named by the letters, in that order.
std::shared_ptr<Sprite> containerOf(const std::string& letters, const std::string& name = "box") {
    // The default name "box" is what appears in the event logs as "box(box)".
    auto container = sprite(name);
    // Each character becomes its own leaf, so child i is named letters[i].
    for (char letter : letters) container->addChild(leaf(std::string(1, letter)));
    return container;
}

// A leaf whose hit test first runs an action (which may change the tree).
class ActingLeaf : public TestLeaf {
public:
    using TestLeaf::TestLeaf;
    // Empty by default, in which case the leaf behaves as a plain TestLeaf.
    std::function<void()> onHitTest;
    DisplayObject* hitTest(const Point& localPoint, bool forTouch) override {
        // Runs before the base test, so the tree may already differ when the leaf reports its own
        // hit.
        if (onHitTest) onHitTest();
        return TestLeaf::hitTest(localPoint, forTouch);
    }
};

}  // namespace

// The log entries read as the event type, the listening object and, in parentheses, the target.
// ADDED is raised only on the added box and bubbles to parent. ADDED_TO_STAGE then reaches box and
// each descendant in child order.
TEST(ContainerEvents, AddingToAContainerOnTheStageRaisesAddedThenAddedToStageThroughTheSubtree) {
    CurrentEngine env;
    const auto parent = sprite("parent");
    env.stage().addChild(parent);
    const auto box = containerOf("cd");
    Log log;
    parent->addEventListener(Event::ADDED, logEvents(log));
    // The cast gives the initializer list a single element type alongside the getChildAt results.
    for (const auto& object : {std::static_pointer_cast<DisplayObject>(box), box->getChildAt(0), box->getChildAt(1)}) {
        object->addEventListener(Event::ADDED, logEvents(log));
        object->addEventListener(Event::ADDED_TO_STAGE, logEvents(log));
    }
    parent->addChild(box);
    EXPECT_EQ(log, (Log{"added box(box)", "added parent(box)", "addedToStage box(box)", "addedToStage c(c)",
                        "addedToStage d(d)"}));

    // The second half adds to a container that is not on the stage.
    log.clear();
    const auto offStage = sprite("offStage");
    const auto item = leaf("item");
    item->addEventListener(Event::ADDED, logEvents(log));
    item->addEventListener(Event::ADDED_TO_STAGE, logEvents(log));
    offStage->addChild(item);
    EXPECT_EQ(log, Log{"added item(item)"}) << "off the stage only \"added\" is raised";
}

// The listener records whether the removed child still reported a stage while REMOVED_FROM_STAGE
// ran, which shows the events are raised before the link to the stage is cut.
TEST(ContainerEvents, RemovalEventsComeBeforeTheParentLinkIsCleared) {
    CurrentEngine env;
    const auto box = containerOf("c");
    env.stage().addChild(box);
    Log log;
    bool onStageWhileRemoved = false;
    box->addEventListener(Event::REMOVED, logEvents(log));
    box->addEventListener(Event::REMOVED_FROM_STAGE, logEvents(log));
    box->getChildAt(0)->addEventListener(Event::REMOVED_FROM_STAGE, logEvents(log));
    box->getChildAt(0)->addEventListener(Event::REMOVED_FROM_STAGE, EventListener::of([&](Event& event) {
        // The target is cast so that stage() can be read.
        onStageWhileRemoved = dynamic_cast<DisplayObject*>(event.target())->stage() != nullptr;
    }));
    env.stage().removeChild(box);
    EXPECT_EQ(log, (Log{"removed box(box)", "removedFromStage box(box)", "removedFromStage c(c)"}));
    EXPECT_TRUE(onStageWhileRemoved);
    EXPECT_EQ(box->parent(), nullptr);
}

// Table-driven: each case builds a fresh container from its letters, runs its action and compares
// the resulting order. A thrown platform::Error must carry the message in error, and a case with a
// null error must not throw.
TEST(ContainerIndexes, OperationsOnTheChildList) {
    using Action = std::function<void(DisplayObjectContainer& box, std::map<char, std::shared_ptr<DisplayObject>>& kids)>;
    struct Case {
        const char* name;
        const char* children;
        Action action;
        const char* expected;
        const char* error;  // the message of the expected failure, or null
        // When false, the loop requires that no ADDED or REMOVED event reached any original child.
        bool raisesEvents = false;
    };
    // One outsider serves all cases. After a successful add it belongs to that case's box, so for
    // later cases it is still not a child of their own fresh box.
    const auto outsider = leaf("x");
    // Index rules traced on "abc". addChildAt accepts 0..3, so 4 and -1 fail. removeChildAt
    // accepts 0..2. removeChildren(1, 2) removes indexes 1 through 2 of "abcde", giving "ade", and
    // a reversed range removes nothing. setChildIndex(c, -1) counts in "ab", the list without c,
    // so -1 is index 1 and gives "acb". swapChildrenAt accepts -3..2, where -1 is index 2.
    const Case cases[] = {
        {"addChild appends", "abc", [&](auto& box, auto&) { box.addChild(outsider); }, "abcx", nullptr, true},
        {"addChildAt inserts", "abc", [&](auto& box, auto&) { box.addChildAt(outsider, 1); }, "axbc", nullptr, true},
        {"addChildAt(n + 1) fails", "abc", [&](auto& box, auto&) { box.addChildAt(outsider, 4); }, "abc",
         "Invalid child index"},
        {"addChildAt below 0 fails", "abc", [&](auto& box, auto&) { box.addChildAt(outsider, -1); }, "abc",
         "Invalid child index"},
        {"addChild of an own child moves it to the top", "abc", [](auto& box, auto& kids) { box.addChild(kids['a']); },
         "bca", nullptr},
        {"removeChildAt(-1) fails", "abc", [](auto& box, auto&) { box.removeChildAt(-1); }, "abc",
         "Invalid child index"},
        {"removeChildAt(n) fails", "abc", [](auto& box, auto&) { box.removeChildAt(3); }, "abc", "Invalid child index"},
        {"removeChild of a non-child does nothing", "abc", [&](auto& box, auto&) { box.removeChild(outsider); }, "abc",
         nullptr},
        {"removeChildren() removes all", "abcde", [](auto& box, auto&) { box.removeChildren(); }, "", nullptr, true},
        {"removeChildren(1, 2)", "abcde", [](auto& box, auto&) { box.removeChildren(1, 2); }, "ade", nullptr, true},
        {"removeChildren(3, 1) removes nothing", "abcde", [](auto& box, auto&) { box.removeChildren(3, 1); }, "abcde",
         nullptr},
        {"setChildIndex(a, 100) appends", "abc", [](auto& box, auto& kids) { box.setChildIndex(*kids['a'], 100); },
         "bca", nullptr},
        {"setChildIndex(c, -1) counts from the end without c", "abc",
         [](auto& box, auto& kids) { box.setChildIndex(*kids['c'], -1); }, "acb", nullptr},
        {"setChildIndex of a non-child fails", "abc", [&](auto& box, auto&) { box.setChildIndex(*outsider, 0); }, "abc",
         "Not a child of this container"},
        {"swapChildren", "abc", [](auto& box, auto& kids) { box.swapChildren(*kids['a'], *kids['c']); }, "cba",
         nullptr},
        {"swapChildren with a non-child fails", "abc",
         [&](auto& box, auto& kids) { box.swapChildren(*kids['a'], *outsider); }, "abc", "Not a child of this container"},
        {"swapChildrenAt counts negative indexes from the end", "abc", [](auto& box, auto&) { box.swapChildrenAt(0, -1); },
         "cba", nullptr},
        {"swapChildrenAt(0, n) fails", "abc", [](auto& box, auto&) { box.swapChildrenAt(0, 3); }, "abc",
         "Invalid child index"},
        {"swapChildrenAt(-n - 1, 0) fails", "abc", [](auto& box, auto&) { box.swapChildrenAt(-4, 0); }, "abc",
         "Invalid child index"},
    };
    // Each case starts from its own container, so no case sees another's changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto box = containerOf(c.children);
        std::map<char, std::shared_ptr<DisplayObject>> kids;
        // Maps each letter to its child before the action runs, so actions can name children even
        // after the order changes.
        for (int i = 0; i < box->numChildren(); ++i) kids[c.children[i]] = box->getChildAt(i);
        Log events;
        for (auto& [letter, kid] : kids) {
            kid->addEventListener(Event::ADDED, logEvents(events));
            kid->addEventListener(Event::REMOVED, logEvents(events));
        }
        try {
            c.action(*box, kids);
            EXPECT_EQ(c.error, nullptr) << "expected the failure \"" << (c.error ? c.error : "") << "\"";
        } catch (const platform::Error& error) {
            // When no failure was expected, the message is compared with "(no failure)", so the
            // report shows the unexpected message.
            EXPECT_STREQ(error.what(), c.error ? c.error : "(no failure)");
        }
        // Failing cases must leave the original order untouched.
        EXPECT_EQ(childNames(*box), c.expected);
        if (!c.raisesEvents) {
            EXPECT_EQ(events, Log{}) << "failures and moves within the container raise no events";
        }
    }
}

// With three children, valid indexes are -3..2; -4 and 3 both throw RangeError.
TEST(ContainerIndexes, GetChildAtCountsNegativeIndexesFromTheEnd) {
    const auto box = containerOf("abc");
    EXPECT_EQ(nameOf(box->getChildAt(-1).get()), "c");
    EXPECT_EQ(nameOf(box->getChildAt(-3).get()), "a");
    EXPECT_THROW(box->getChildAt(-4), platform::RangeError);
    EXPECT_THROW(box->getChildAt(3), platform::RangeError);
}

// Two refused adds: middle into itself, and top into its grandchild bottom. Both must fail with
// the same ArgumentError message and leave the tree as it was.
TEST(ContainerIndexes, AFailedCycleCheckLeavesEveryObjectWhereItWas) {
    const auto top = sprite("top");
    const auto middle = sprite("middle");
    const auto bottom = sprite("bottom");
    top->addChild(middle);
    middle->addChild(bottom);
    const char* message =
        "An object cannot be added as a child to itself or one of its children (or children's children, etc.)";
    for (const auto& [name, child] : {std::pair{"itself", middle}, std::pair{"its ancestor", top}}) {
        SCOPED_TRACE(name);
        // The "itself" case adds middle to middle; the "its ancestor" case adds top to bottom.
        const auto target = child == middle ? middle : bottom;
        try {
            target->addChild(child);
            ADD_FAILURE() << "a cycle is refused";
        } catch (const platform::ArgumentError& error) {
            EXPECT_STREQ(error.what(), message);
        }
        // In the "itself" case this shows middle was not taken out of top before the cycle check
        // refused it.
        EXPECT_EQ(middle->parent(), top.get()) << "the refused child keeps its former parent";
        EXPECT_EQ(childNames(*top), "middle");
        EXPECT_EQ(childNames(*middle), "bottom");
    }
}

// REMOVED is raised while item is still first's child, so the listener's second->addChild takes
// item from first a second time. The moved flag stops that nested removal from re-entering. The
// outer removeChild must then leave the new parent link alone.
TEST(ContainerIndexes, AChildMovedByAListenerDuringItsRemovalKeepsItsNewParent) {
    const auto first = sprite("first");
    const auto second = sprite("second");
    const auto item = leaf("item");
    first->addChild(item);
    bool moved = false;
    item->addEventListener(Event::REMOVED, EventListener::of([&] {
        if (moved) return;
        moved = true;
        second->addChild(item);
    }));
    first->removeChild(item);
    EXPECT_EQ(item->parent(), second.get());
    EXPECT_EQ(childNames(*second), "item");
    EXPECT_EQ(childNames(*first), "");
}

// addChildAt(item, 2) is valid for the two children of target. Taking item from former bubbles
// REMOVED to former, whose listener removes "b". Index 2 is then past the end of the one-child
// list, and item is appended, giving "a" + "item".
TEST(ContainerIndexes, AnIndexBeyondAListShortenedByRemovalListenersAppends) {
    const auto target = containerOf("ab", "target");
    const auto former = sprite("former");
    const auto item = leaf("item");
    former->addChild(item);
    former->addEventListener(Event::REMOVED, EventListener::of([&] { target->removeChildAt(1); }));
    target->addChildAt(item, 2);
    EXPECT_EQ(childNames(*target), "aitem");
}

// The comparator returns a signed difference, where negative puts first before second. The values
// are a=2, b=1, c=2, d=1, so the stable result keeps b before d and a before c: "bdac".
TEST(ContainerSort, SortChildrenIsStable) {
    const auto box = containerOf("abcd");
    const std::map<std::string, double> value{{"a", 2}, {"b", 1}, {"c", 2}, {"d", 1}};
    box->sortChildren([&](const DisplayObject& first, const DisplayObject& second) {
        return value.at(*first.name()) - value.at(*second.name());
    });
    EXPECT_EQ(childNames(*box), "bdac");
    box->sortChildren([](const DisplayObject&, const DisplayObject&) { return 0.0; });
    EXPECT_EQ(childNames(*box), "bdac") << "equal elements keep their order";
    box->sortChildren([](const DisplayObject&, const DisplayObject&) { return std::numeric_limits<double>::quiet_NaN(); });
    // A NaN result from every comparison turns "bdac" into its reverse "cadb".
    EXPECT_EQ(childNames(*box), "cadb") << "NaN counts as greater than 0";
}

// On its first call the comparator appends x. The final list is "abcx", the list as that addChild
// left it, although a comparator that always answers greater reorders children in the previous
// test.
TEST(ContainerSort, AComparatorThatChangesTheListLeavesItAsTheComparatorLeftIt) {
    const auto box = containerOf("abc");
    const auto extra = leaf("x");
    box->sortChildren([&](const DisplayObject&, const DisplayObject&) {
        if (!extra->parent()) box->addChild(extra);
        return 1.0;
    });
    EXPECT_EQ(childNames(*box), "abcx");
    EXPECT_EQ(extra->parent(), box.get());
}

// The twin named "a" is added after the original "a". Lookup must return the earlier child.
TEST(ContainerLookup, ByNameAndContainment) {
    const auto box = containerOf("ab");
    const auto twin = leaf("a");
    // Built directly rather than through leaf(), so this child has no name.
    const auto unnamed = std::make_shared<TestLeaf>(Rectangle(0, 0, 1, 1));
    box->addChild(twin);
    box->addChild(unnamed);
    EXPECT_EQ(box->getChildByName("a"), box->getChildAt(0)) << "the first of two children with the name";
    EXPECT_EQ(box->getChildByName(std::nullopt).get(), unnamed.get()) << "an absent name finds the unnamed child";
    EXPECT_EQ(box->getChildByName("z"), nullptr);

    const auto inner = sprite("inner");
    const auto deep = leaf("deep");
    box->addChild(inner);
    inner->addChild(deep);
    // contains answers true for the container itself and for any descendant, and false for a
    // sibling's child or an unattached object.
    EXPECT_TRUE(box->contains(*box));
    EXPECT_TRUE(box->contains(*deep));
    EXPECT_FALSE(inner->contains(*twin));
    EXPECT_FALSE(box->contains(*leaf("stranger")));
}

// A container with no children reports zero size at its own position in the parent: (10, 20, 0,
// 0).
TEST(ContainerBounds, UnionOfTheChildrenOrTheOriginWithoutChildren) {
    const auto parent = sprite("parent");
    const auto empty = sprite("empty");
    parent->addChild(empty);
    empty->setX(10);
    empty->setY(20);
    expectNear(empty->bounds(), Rectangle(10, 20, 0, 0));

    const auto box = sprite("box");
    box->addChild(leaf("a", {0, 0, 10, 10}));
    const auto hidden = leaf("hidden", {0, 0, 10, 10});
    hidden->setX(20);
    hidden->setY(5);
    hidden->setVisible(false);
    box->addChild(hidden);
    // getBounds writes into this rectangle, here in box's own space.
    Rectangle result;
    SCOPED_TRACE("invisible children count");
    // Visible a covers 0..10 on both axes. Hidden covers x 20..30 and y 5..15. Their union is (0,
    // 0, 30, 15), so the invisible child still counts.
    expectNear(box->getBounds(box.get(), result), Rectangle(0, 0, 30, 15));
}

// Lower covers 0..20, upper covers 10..30, and maskChild covers 0..100 while serving as lower's
// mask. At (15, 15) both leaves are hit and the later child wins. At (50, 50) only the mask
// contains the point, and a mask is never reported.
TEST(ContainerHitTest, TheTopmostChildWinsMasksAreSkippedAndTouchGroupsAnswerForTheirChildren) {
    const auto box = sprite("box");
    const auto lower = leaf("lower", {0, 0, 20, 20});
    const auto upper = leaf("upper", {10, 10, 20, 20});
    const auto maskChild = leaf("maskChild", {0, 0, 100, 100});
    box->addChild(lower);
    box->addChild(upper);
    box->addChild(maskChild);
    lower->setMask(maskChild);
    struct Case {
        const char* name;
        Point point;
        bool touchGroup;
        bool forTouch;
        const char* expected;
    };
    const Case cases[] = {
        {"overlap: the later child", {15, 15}, false, false, "upper"},
        {"only the lower child", {5, 5}, false, false, "lower"},
        {"the mask child is not hit itself", {50, 50}, false, false, "null"},
        {"touch group, touch test", {5, 5}, true, true, "box"},
        {"touch group, plain test", {5, 5}, true, false, "lower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the flag itself, so one case's setting cannot leak into the next.
        box->setTouchGroup(c.touchGroup);
        EXPECT_EQ(nameOf(box->hitTest(c.point, c.forTouch)), c.expected);
    }
}

// The acting leaf removes every child while it is hit-tested, and the point lies outside all
// children. The container must answer null and read no entry past the shrunken list.
TEST(ContainerHitTest, StaysInBoundsWhenAChildEmptiesTheListMeanwhile) {
    const auto box = containerOf("ab");
    const auto acting = std::make_shared<ActingLeaf>(Rectangle(0, 0, 10, 10));
    acting->setName("acting");
    box->addChild(acting);
    acting->onHitTest = [&] { box->removeChildren(); };
    EXPECT_EQ(box->hitTest({50, 50}), nullptr);
    EXPECT_EQ(box->numChildren(), 0);
}

// Hidden, clear (alpha 0), flat (scaleX 0) and maskChild (a mask) must not be drawn. Each drawn
// child gets alpha 1 × box 0.5 × parent 0.8 = 0.4.
TEST(ContainerRender, DrawsVisibleChildrenWithAccumulatedAlphaBlendModeMaskAndFilter) {
    const auto box = sprite("box");
    box->setAlpha(0.5);
    const auto a = leaf("a");
    const auto hidden = leaf("hidden");
    const auto clear = leaf("clear");
    const auto flat = leaf("flat");
    const auto maskChild = leaf("maskChild");
    const auto b = leaf("b");
    const auto c = leaf("c");
    for (const auto& child : {a, hidden, clear, flat, maskChild, b, c}) box->addChild(child);
    hidden->setVisible(false);
    clear->setAlpha(0);
    flat->setScaleX(0);
    a->setMask(maskChild);
    b->setBlendMode("add");
    const auto filter = std::make_shared<RecordingFilter>();
    c->setFilter(filter);

    // RecordingSupport logs each render-support call in order, so the expected log fixes the
    // sequence as well as the set of calls.
    RecordingSupport support;
    box->render(support, 0.8);
    EXPECT_EQ(support.log, (Log{"pushMatrix", "transform a", "pushMask maskChild", "draw a alpha=0.4 blend=normal",
                                "popMask", "blend normal", "transform b", "blend add", "draw b alpha=0.4 blend=add",
                                "blend normal", "transform c", "blend normal", "popMatrix"}))
        << "the blend mode in force is restored after a mask or a filter, which set modes of their own; the "
           "container's matrix is pushed once and each child placed from it";
    // The filter receives the same accumulated alpha, 0.4, that a direct draw would use.
    EXPECT_EQ(filter->log, Log{"filter c alpha=0.4"});
    for (const auto& skipped : {hidden, clear, flat, maskChild}) {
        EXPECT_EQ(skipped->renderCount, 0) << nameOf(skipped.get()) << " has no visible area";
    }
    EXPECT_EQ(c->renderCount, 0) << "a filtered child is drawn by its filter";
}

// While a is drawn, it empties the container. The walk must draw nothing more, keep a alive for
// the rest of the walk, and still pop every matrix it pushed.
TEST(ContainerRender, StaysInBoundsAndKeepsRemovedChildrenAliveWhileDrawing) {
    const auto box = containerOf("abc");
    // The cast relies on containerOf's children being TestLeaf objects made by leaf().
    auto* first = static_cast<TestLeaf*>(box->getChildAt(0).get());
    first->onRender = [&] {
        box->removeChildren();
        first->setName("removed while drawing");  // still alive until the walk ends
    };
    RecordingSupport support;
    box->render(support, 1.0);
    EXPECT_EQ(support.only({"draw"}), Log{"draw a alpha=1 blend=normal"});
    EXPECT_EQ(support.only({"pushMatrix"}).size(), support.only({"popMatrix"}).size());
}

// inner is inserted at index 1, before b, which has no listener. The expected order is depth-first
// with each parent before its children: box, a, inner, c.
TEST(ContainerBroadcast, ReachesEachListeningObjectOnceParentFirst) {
    const auto box = containerOf("ab");
    const auto inner = containerOf("c", "inner");
    box->addChildAt(inner, 1);
    Log log;
    for (DisplayObject* object : {static_cast<DisplayObject*>(box.get()), box->getChildAt(0).get(),
                                  static_cast<DisplayObject*>(inner.get()), inner->getChildAt(0).get()}) {
        object->addEventListener("ping", logEvents(log));
    }
    box->broadcastEventWith("ping");
    EXPECT_EQ(log, (Log{"ping box(box)", "ping a(a)", "ping inner(inner)", "ping c(c)"}));

    // The second argument marks the event as bubbling, which broadcastEvent refuses.
    Event bubbling("ping", true);
    EXPECT_THROW(
        try { box->broadcastEvent(bubbling); } catch (const platform::ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Broadcast of bubbling events is prohibited");
            throw;
        },
        platform::ArgumentError);
}

// a's first "outer" listener starts a nested "inner" broadcast before a's logging listener runs.
// So both inner entries come first. The outer broadcast must then still reach b, not a receiver
// list the nested broadcast replaced.
TEST(ContainerBroadcast, NestedBroadcastsShareTheListSafely) {
    const auto box = containerOf("ab");
    Log log;
    box->getChildAt(0)->addEventListener("outer", EventListener::of([&] { box->broadcastEventWith("inner"); }));
    for (int i = 0; i < 2; ++i) {
        box->getChildAt(i)->addEventListener("outer", logEvents(log));
        box->getChildAt(i)->addEventListener("inner", logEvents(log));
    }
    box->broadcastEventWith("outer");
    EXPECT_EQ(log, (Log{"inner a(a)", "inner b(b)", "outer a(a)", "outer b(b)"}));
}

// a's listener throws, so the broadcast stops at a and the exception escapes. A later "pong"
// broadcast must reach only b. Once box is destroyed, b must be freed, showing the failed
// broadcast kept no reference to it.
TEST(ContainerBroadcast, AThrowingListenerLeavesNoReceiverHeldByTheBroadcast) {
    std::weak_ptr<DisplayObject> watched;
    {
        const auto box = containerOf("ab");
        // A weak pointer, so watching b does not itself keep b alive.
        watched = box->getChildAt(1);
        box->getChildAt(0)->addEventListener("ping", EventListener::of([] { throw std::runtime_error("listener failed"); }));
        box->getChildAt(1)->addEventListener("ping", EventListener::of([] {}));
        EXPECT_THROW(box->broadcastEventWith("ping"), std::runtime_error);
        Log log;
        box->getChildAt(1)->addEventListener("pong", logEvents(log));
        box->broadcastEventWith("pong");
        EXPECT_EQ(log, Log{"pong b(b)"}) << "later broadcasts reach their own receivers only";
    }
    EXPECT_TRUE(watched.expired()) << "the failed broadcast's receivers were released";
}

// The container is destroyed at the end of the block while its child lives on through survivor.
// Destroying the container must clear the child's parent link.
TEST(ContainerLifetime, ChildrenOutlivingTheirContainerHaveNoParent) {
    std::shared_ptr<DisplayObject> survivor;
    {
        const auto box = containerOf("a");
        survivor = box->getChildAt(0);
    }
    EXPECT_EQ(survivor->parent(), nullptr);
}

// The ADDED listener drops the only reference to box while box->addChild is still running. The
// call must finish without using a freed container.
TEST(ContainerLifetime, AContainerReleasedByAListenerDuringAddChildLivesUntilTheCallEnds) {
    auto box = sprite("box");
    const auto item = leaf("item");
    item->addEventListener(Event::ADDED, EventListener::of([&] { box.reset(); }));
    box->addChild(item);
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(item->parent(), nullptr) << "the released container cleared its child's parent link";
}

// Each child gets a filter whose dispose records the child's name, so the order log shows which
// child was disposed when.
TEST(ContainerDispose, DisposesChildrenLastToFirstAndKeepsThem) {
    struct OrderFilter : RecordingFilter {
        Log* order = nullptr;
        std::string name;
        // Overrides the recording dispose so that it appends this filter's child name to the
        // shared order log.
        void dispose() override { order->push_back(name); }
    };
    const auto box = containerOf("abc");
    Log order;
    for (int i = 0; i < 3; ++i) {
        auto filter = std::make_shared<OrderFilter>();
        filter->order = &order;
        filter->name = nameOf(box->getChildAt(i).get());
        box->getChildAt(i)->setFilter(filter);
        // Gives each child a listener that dispose is expected to remove.
        box->getChildAt(i)->addEventListener("unused", EventListener::of([] {}));
    }
    box->dispose();
    EXPECT_EQ(order, (Log{"c", "b", "a"}));
    // Disposing does not remove the children from the list.
    EXPECT_EQ(childNames(*box), "abc");
    EXPECT_FALSE(box->getChildAt(0)->hasEventListener("unused"));
}

}  // namespace displayobjectcontainertest
