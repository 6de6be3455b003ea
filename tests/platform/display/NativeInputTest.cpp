/*
 * Drives a HeadlessStage with pointer, key and text input and checks where the events land. The
 * tests cover hit testing through scale, shapes and the mouse flags; the order from target through
 * parents to the stage; arrival on and departure from the stage; enter-frame delivery; typing into
 * a focused input field; context menus; and the hand cursor. Stage input calls are only queued
 * until processNativeEvents runs them, so each step ends with that call, often through click.
 * Listeners log lines in one format, so whole sequences compare as string vectors. DesktopDevice
 * switches to the desktop profile for cursor tests and puts the iphone one back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/ContextMenu.h"
#include "platform/display/ContextMenuItem.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFieldType.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/Keyboard.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Mouse.h"
#include "platform/system/MouseCursor.h"

namespace {

using platform::DisplayObject;
using platform::HeadlessStage;
using platform::NativeEvent;
using platform::NativeMouseEvent;
using platform::Sprite;
using platform::TextField;
using Listener = platform::NativeEventDispatcher::NativeListener;
using Log = std::vector<std::string>;

// The device for one test; the iPhone (no cursor) again afterwards.
class DesktopDevice {
public:
    // apply() changes the device profile beyond this object, so the destructor restores it, also
    // when an ASSERT ends the test early.
    DesktopDevice() { platform::DeviceProfile::named("desktop").apply(); }
    ~DesktopDevice() { platform::DeviceProfile::named("iphone").apply(); }
};

std::string nameOf(const platform::NativeEventDispatcher* dispatcher) {
    // Tested before DisplayObject, so the stage always logs as "stage"; any other dispatcher logs
    // as "?".
    if (dynamic_cast<const platform::Stage*>(dispatcher)) return "stage";
    const auto* object = dynamic_cast<const DisplayObject*>(dispatcher);
    return object ? object->name() : "?";
}

std::string number(double value) {
    // std::to_string writes six decimals; the trailing zeros and then a bare point are cut, so
    // 5.000000 becomes 5 and 2.500000 becomes 2.5.
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// Logs "<type> <current target>(<target>)", with the local position for mouse events.
Listener logger(Log& log) {
    // The log is held by reference, so it must outlive the last call of the listener.
    return Listener::of([&log](NativeEvent& event) {
        std::string line = event.type() + " " + nameOf(event.currentTarget()) + "(" + nameOf(event.target()) + ")";
        if (const auto* mouse = dynamic_cast<const NativeMouseEvent*>(&event)) {
            line += " " + number(mouse->localX()) + "," + number(mouse->localY());
        }
        log.push_back(line);
    });
}

std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double size) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setName(name);
    sprite->setX(x);
    sprite->setY(y);
    // The square, drawn from the sprite's own origin, is the figure that hits are tested against.
    sprite->graphics().beginFill(0x808080);
    sprite->graphics().drawRect(0, 0, size, size);
    sprite->graphics().endFill();
    return sprite;
}

void click(HeadlessStage& stage, double x, double y) {
    stage.mouseDown(x, y);
    stage.mouseUp(x, y);
    // The queued down and up reach listeners only inside processNativeEvents, in the order they
    // were queued.
    stage.processNativeEvents();
}

TEST(NativeInputTest, AClickOnANestedSpriteReachesItThenItsParentsWithPositionsInTheTarget) {
    HeadlessStage stage;
    auto outer = box("outer", 100, 200, 10);
    outer->setScaleX(2);
    outer->setScaleY(2);
    auto inner = box("inner", 10, 10, 50);
    outer->addChild(inner);
    stage.addChild(outer);
    Log log;
    // One Listener value is added to all three dispatchers for all three types, so each line shows
    // where the call came from.
    const Listener listener = logger(log);
    for (platform::NativeEventDispatcher* dispatcher :
         std::initializer_list<platform::NativeEventDispatcher*>{inner.get(), outer.get(), &stage}) {
        for (const char* type : {NativeMouseEvent::MOUSE_DOWN, NativeMouseEvent::MOUSE_UP, NativeMouseEvent::CLICK}) {
            dispatcher->addEventListener(type, listener);
        }
    }

    // Outer-local is ((130 - 100) / 2, (234 - 200) / 2) = (15, 17); inner sits at 10,10 in outer,
    // so inner-local is (5, 7), inside its 50-pixel square.
    click(stage, 130, 234);
    // Each event reaches the target first, then each parent, then the stage, and every listener
    // sees the position in the target's space, not its own.
    EXPECT_EQ(log, (Log{"mouseDown inner(inner) 5,7", "mouseDown outer(inner) 5,7", "mouseDown stage(inner) 5,7",
                        "mouseUp inner(inner) 5,7", "mouseUp outer(inner) 5,7", "mouseUp stage(inner) 5,7",
                        "click inner(inner) 5,7", "click outer(inner) 5,7", "click stage(inner) 5,7"}));
    EXPECT_DOUBLE_EQ(outer->mouseX(), 15);
    EXPECT_DOUBLE_EQ(outer->mouseY(), 17);
    EXPECT_DOUBLE_EQ(inner->mouseX(), 5);

    log.clear();
    click(stage, 20, 20);
    EXPECT_EQ(log, (Log{"mouseDown stage(stage) 20,20", "mouseUp stage(stage) 20,20", "click stage(stage) 20,20"}))
        << "the stage takes what hits nothing";

    log.clear();
    // mouseUp takes the object under the release, here the stage, as its own target.
    stage.mouseDown(130, 234);
    stage.mouseUp(20, 20);
    stage.processNativeEvents();
    EXPECT_EQ(log, (Log{"mouseDown inner(inner) 5,7", "mouseDown outer(inner) 5,7", "mouseDown stage(inner) 5,7",
                        "mouseUp stage(stage) 20,20"}))
        << "released elsewhere: no click";

    log.clear();
    // Added after the logger, so outer's logger still runs for this click and only the stage's is
    // skipped.
    outer->addEventListener(NativeMouseEvent::CLICK, Listener::of([](NativeEvent& event) { event.stopPropagation(); }));
    click(stage, 130, 234);
    EXPECT_EQ(log.back(), "click outer(inner) 5,7") << "stopPropagation keeps the click from the stage";
}

TEST(NativeInputTest, MouseFlagsShapesAndVisibilityDecideTheTarget) {
    const struct {
        const char* setting;
        std::function<void(Sprite& parent, Sprite& child, Sprite& top)> apply;
        // Each case sets flags on a fresh tree; a click at 20,20, covered by child (0..40) and top
        // (10..50), then names the target the stage listener sees.
        const char* target;
    } cases[] = {
        {"the topmost child", [](Sprite&, Sprite&, Sprite&) {}, "top"},
        {"children off: the parent for them", [](Sprite& parent, Sprite&, Sprite&) { parent.setMouseChildren(false); },
         "parent"},
        {"a mouse-disabled sprite lets the pointer through", [](Sprite&, Sprite&, Sprite& top) {
             top.setMouseEnabled(false);
         }, "child"},
        {"hidden: not hit", [](Sprite&, Sprite&, Sprite& top) { top.setVisible(false); }, "child"},
        {"a disabled parent still passes to its children", [](Sprite& parent, Sprite&, Sprite&) {
             parent.setMouseEnabled(false);
         }, "top"},
        {"disabled with children off: nothing, so the stage",
         [](Sprite& parent, Sprite&, Sprite&) {
             parent.setMouseEnabled(false);
             parent.setMouseChildren(false);
         },
         "stage"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.setting);
        HeadlessStage stage;
        auto parent = std::make_shared<Sprite>();
        parent->setName("parent");
        auto child = box("child", 0, 0, 40);
        // top is added last, so it lies above child where both cover 20,20.
        auto top = box("top", 10, 10, 40);
        parent->addChild(child);
        parent->addChild(top);
        stage.addChild(parent);
        example.apply(*parent, *child, *top);
        Log log;
        stage.addEventListener(NativeMouseEvent::CLICK, logger(log));
        click(stage, 20, 20);
        ASSERT_EQ(log.size(), 1u);
        // Only the part up to the first closing parenthesis is compared, which leaves out the
        // local position.
        EXPECT_EQ(log[0].substr(0, log[0].find(')') + 1), std::string("click stage(") + example.target + ")");
    }

    HeadlessStage stage;
    auto holder = std::make_shared<Sprite>();
    holder->setName("holder");
    auto drawing = std::make_shared<platform::Shape>();
    drawing->graphics().beginFill(0);
    drawing->graphics().drawCircle(50, 50, 10);
    holder->addChild(drawing);
    stage.addChild(holder);
    Log log;
    stage.addEventListener(NativeMouseEvent::CLICK, logger(log));
    // 50,45 is 5 from the circle's centre at 50,50, inside its radius of 10.
    click(stage, 50, 45);
    // 41,41 is about 12.7 from the centre: outside the circle but inside its box 40..60, so
    // nothing is hit.
    click(stage, 41, 41);
    EXPECT_EQ(log, (Log{"click stage(holder) 50,45", "click stage(stage) 41,41"}))
        << "a shape hit by its figure makes its sprite the target; its bounding box alone does not";
}

TEST(NativeInputTest, ObjectsHearWhenTheyReachAndLeaveTheStage) {
    HeadlessStage stage;
    auto parent = std::make_shared<Sprite>();
    parent->setName("parent");
    auto child = std::make_shared<Sprite>();
    child->setName("child");
    Log log;
    const Listener listener = logger(log);
    std::vector<bool> onStageWhenRemoved;
    for (const auto& object : {parent, child}) {
        object->addEventListener(DisplayObject::ADDED_TO_STAGE, listener);
        object->addEventListener(DisplayObject::REMOVED_FROM_STAGE, listener);
        // Reads stage() at the moment the removal event is dispatched.
        object->addEventListener(DisplayObject::REMOVED_FROM_STAGE, Listener::of([&, raw = object.get()] {
                                     onStageWhenRemoved.push_back(raw->stage() != nullptr);
                                 }));
    }
    parent->addChild(child);
    EXPECT_TRUE(log.empty()) << "not on a stage yet";
    stage.addChild(parent);
    // The second addChild finds parent already in the stage's list and only reorders it.
    stage.addChild(parent);
    EXPECT_EQ(log, (Log{"addedToStage parent(parent)", "addedToStage child(child)"}))
        << "a move within the stage's list is no new arrival";
    log.clear();
    stage.removeChild(parent.get());
    // Removal uses the same order, parent before child.
    EXPECT_EQ(log, (Log{"removedFromStage parent(parent)", "removedFromStage child(child)"}));
    EXPECT_EQ(onStageWhenRemoved, (std::vector<bool>{true, true})) << "raised while still on the stage";
}

TEST(NativeInputTest, EveryListeningSpriteHearsEnterFrameOnTheStageOrNot) {
    HeadlessStage stage;
    auto onStage = std::make_shared<Sprite>();
    auto offStage = std::make_shared<Sprite>();
    stage.addChild(onStage);
    Log log;
    auto late = std::make_shared<Sprite>();
    const Listener lateListener = Listener::of([&] { log.push_back("late"); });
    onStage->addEventListener(DisplayObject::ENTER_FRAME, Listener::of([&] {
                                  log.push_back("on");
                                  // Attaches a listener while the frame is being dispatched; the
                                  // check on late also covers the second frame, after late was
                                  // reset.
                                  if (late) late->addEventListener(DisplayObject::ENTER_FRAME, lateListener);
                              }));
    // Kept by name because removeEventListener is given the same Listener value that was added.
    const Listener offListener = Listener::of([&] { log.push_back("off"); });
    offStage->addEventListener(DisplayObject::ENTER_FRAME, offListener);
    stage.addEventListener(DisplayObject::ENTER_FRAME, Listener::of([&] { log.push_back("stage"); }));

    stage.dispatchEnterFrame();
    // offStage is on no stage yet still hears the frame, so enter-frame reaches listening sprites
    // whether or not they are displayed.
    EXPECT_EQ(log, (Log{"stage", "on", "off"})) << "one who starts listening meanwhile waits for the next frame";
    log.clear();
    offStage->removeEventListener(DisplayObject::ENTER_FRAME, offListener);
    // Destroys late before its listener ever ran, so the second frame must not reach it.
    late.reset();
    stage.dispatchEnterFrame();
    EXPECT_EQ(log, (Log{"stage", "on"})) << "nor removed listeners nor destroyed sprites";
}

TEST(NativeInputTest, AnInputFieldTakesTypedTextAndBackspaceAndRaisesChange) {
    HeadlessStage stage;
    auto field = std::make_shared<TextField>();
    field->setType(platform::TextFieldType::INPUT);
    field->setWidth(100);
    field->setHeight(20);
    field->setX(10);
    field->setY(10);
    auto label = std::make_shared<TextField>();
    label->setY(100);
    stage.addChild(field);
    stage.addChild(label);
    int changes = 0;
    Log bubbled;
    field->addEventListener(TextField::CHANGE, Listener::of([&] { ++changes; }));
    stage.addEventListener(TextField::CHANGE, logger(bubbled));

    stage.typeText("ignored");
    stage.processNativeEvents();
    EXPECT_EQ(field->text(), "") << "typing goes nowhere before the field has the focus";

    // 20,15 falls inside the field's box at 10,10, sized 100 × 20, which gives it the focus.
    click(stage, 20, 15);
    EXPECT_EQ(stage.focus(), field.get());
    // Trace: ab\nc gives abc with the caret at 3; the next call appends one three-byte character;
    // Backspace removes that character whole; Left moves the caret to 2; Backspace removes b; X
    // gives aXc with the caret at 2.
    stage.typeText("ab\nc");
    stage.typeText("\xE4\xB8\xAD");  // 中
    stage.keyDown({platform::Keyboard::BACKSPACE});
    stage.keyDown({platform::Keyboard::LEFT});
    stage.keyDown({platform::Keyboard::BACKSPACE});
    stage.typeText("X");
    stage.processNativeEvents();
    EXPECT_EQ(field->text(), "aXc") << "a single-line field drops line breaks; edits happen at the caret";
    EXPECT_EQ(field->caretIndex(), 2);
    // Each typeText call counts once however many characters it brings: three typings plus two
    // Backspaces make five.
    EXPECT_EQ(changes, 5) << "one change per edit, none for caret moves";
    EXPECT_EQ(bubbled.front(), "change stage(" + field->name() + ")") << "change bubbles";

    // 20,105 lands on the label, a dynamic field, which does not take the focus.
    click(stage, 20, 105);
    EXPECT_EQ(stage.focus(), nullptr) << "pressing elsewhere drops the focus";
    stage.typeText("more");
    stage.processNativeEvents();
    EXPECT_EQ(field->text(), "aXc");

    // Typing straight into the field skips the stage, yet a field that is not an input field still
    // ignores it.
    label->typeText("x");
    EXPECT_EQ(label->text(), "") << "a dynamic field takes no typing";
    EXPECT_THROW(label->setType("password"), platform::ArgumentError);
}

TEST(NativeInputTest, AContextMenuOpensOnRightClickWithACursorAndItsItemsCanBeChosen) {
    auto target = box("target", 0, 0, 100);
    auto menu = std::make_shared<platform::ContextMenu>();
    auto item = std::make_shared<platform::ContextMenuItem>("Show Profiler", true);
    menu->customItems().push_back(item);
    target->setContextMenu(menu);
    int chosen = 0;
    item->addEventListener(platform::ContextMenuItem::MENU_ITEM_SELECT, Listener::of([&] { ++chosen; }));

    {
        // This stage is built without a profile and acts as a touch device, where a right click
        // opens nothing.
        HeadlessStage phone;
        phone.addChild(target);
        phone.rightClick(50, 50);
        phone.processNativeEvents();
        EXPECT_EQ(phone.numChildren(), 1) << "no menu on a touch device";
        // Takes target off the phone stage before it joins the desktop one.
        phone.removeChild(target.get());
    }

    DesktopDevice desktop;
    // The stage gets the desktop profile as well as the one DesktopDevice applied.
    HeadlessStage stage{platform::DeviceProfile::named("desktop")};
    stage.addChild(target);
    stage.rightClick(50, 50);
    stage.processNativeEvents();
    ASSERT_EQ(stage.numChildren(), 2) << "the menu opens on top";
    // The menu's view sits at index 1, above target, with its left edge at the pointer's x.
    const DisplayObject& view = *stage.getChildAt(1);
    EXPECT_DOUBLE_EQ(view.x(), 50);

    // 700,1300 is far from both the menu opened at 50,50 and target, so it counts as a press
    // beside the menu.
    click(stage, 700, 1300);
    EXPECT_EQ(stage.numChildren(), 1) << "a press beside the menu closes it";
    EXPECT_EQ(chosen, 0);

    stage.rightClick(50, 50);
    stage.processNativeEvents();
    // 60,60 lies just inside the menu opened at 50,50, on its only item.
    click(stage, 60, 60);
    EXPECT_EQ(chosen, 1) << "clicking the item chooses it";
    EXPECT_EQ(stage.numChildren(), 1) << "and closes the menu";
}

TEST(NativeInputTest, TheCursorTurnsIntoAHandOverButtons) {
    DesktopDevice desktop;
    HeadlessStage stage{platform::DeviceProfile::named("desktop")};
    auto button = box("button", 0, 0, 50);
    button->setButtonMode(true);
    stage.addChild(button);
    Log shown;
    // setCursorHandler returns the handler it replaces, and that handler is put back before the
    // assertions.
    const auto previous = platform::Mouse::setCursorHandler([&](const std::string& cursor) { shown.push_back(cursor); });
    stage.mouseMove(10, 10);
    stage.mouseMove(20, 20);
    // 10,10 shows the button cursor; 20,20 stays over the button and reports nothing; 200,200
    // leaves it and reports auto.
    stage.mouseMove(200, 200);
    stage.processNativeEvents();
    button->setUseHandCursor(false);
    // With the hand cursor off, the button keeps the auto cursor, so no change is reported.
    stage.mouseMove(10, 10);
    stage.processNativeEvents();
    platform::Mouse::setCursorHandler(previous);
    EXPECT_EQ(shown, (Log{platform::MouseCursor::BUTTON, platform::MouseCursor::AUTO}));
}

}  // namespace
