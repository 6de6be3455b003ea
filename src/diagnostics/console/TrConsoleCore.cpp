/*
 * Builds and runs the log console window: the constructor draws the panel and creates the text
 * field, buttons, grip and function panel, then waits to be put on a stage. Being added wires the
 * click, press and change listeners, and being removed unwires them, so the window can be taken
 * off and put back. A press on the panel or grip starts a drag that listens on the stage until
 * mouse up or mouse leave, either moving the window or resizing it through drawBackground. Each
 * redraw with relayout goes through resizeHandler, which places the children against the panel's
 * drawn size and closes the function panel.
 */
#include "diagnostics/console/TrConsoleCore.h"

#include <algorithm>

#include "diagnostics/console/go.h"
#include "platform/display/TextFieldType.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/Stage.h"

namespace diagnostics {

namespace {

using platform::NativeEvent;
using platform::NativeMouseEvent;
using Listener = platform::NativeEventDispatcher::NativeListener;

// Colours are 0xRRGGBB: the 2-pixel rule at the top of the function panel, the function buttons'
// text, their input fields' background and the grip's strokes.
constexpr std::uint32_t FUNCTION_PANEL_RULE = 0xEEEEEE;
constexpr std::uint32_t FUNCTION_BUTTON_COLOUR = 0x884400;
constexpr std::uint32_t INPUT_BACKGROUND = 0xBBBBBB;
constexpr std::uint32_t GRIP_LINE = 0xBBBBBB;
// Width in pixels of each function input field.
constexpr int INPUT_WIDTH = 60;

// Drops the fraction toward zero, as static_cast does: 12.9 gives 12 and -0.5 gives 0; drawn sizes
// and positions pass through it.
int truncated(double value) { return static_cast<int>(value); }

}  // namespace

// This first drawBackground lays nothing out, because resizeHandler returns while the buttons do
// not exist yet; setupUI lays them out afterwards. A requested 300 x 150 is raised to 380 x 200.
TrConsoleCore::TrConsoleCore(int width, int height) : mBackground(std::make_shared<platform::Sprite>()) {
    mBackground->setName("background");
    addChild(mBackground);
    drawBackground(std::max(width, MINIMUM_WIDTH), std::max(height, MINIMUM_HEIGHT), 0, 0);
    setupUI();
    addEventListener(ADDED_TO_STAGE, Listener::member(this, &TrConsoleCore::added));
}

// Each top-row button is given spacing as its third argument; the grip is given 0.
std::shared_ptr<TrButton> TrConsoleCore::makeButton(const std::string& name, const std::string& label) {
    return std::make_shared<TrButton>(name, label, spacing);
}

void TrConsoleCore::setupUI() {
    mTextfield = std::make_shared<TrTextField>();
    mTextfield->setX(spacing);
    // The text field starts 40 pixels down, below the button row, and 10 in from the left.
    mTextfield->setY(4 * spacing);
    addChild(mTextfield);

    mClearButton = makeButton("clearButton", "Clear");
    mSortAll = makeButton("sortAll", "[ All ]");
    mSortA = makeButton("sortA", "[- A -]");
    mSortB = makeButton("sortB", "[- B -]");
    mSortC = makeButton("sortC", "[- C -]");
    mCmdButton = makeButton("cmdButton", "Cmd");
    mMinimizeButton = makeButton("minimizeButton", "Show / Hide");
    mCloseButton = makeButton("closeButton", "Close");

    // The function panel is built here but only added to the window by showfnSP.
    mFnSP = std::make_shared<platform::Sprite>();
    mFnSP->graphics().beginFill(FUNCTION_PANEL_RULE);
    mFnSP->graphics().drawRect(0, 0, 4 * spacing, 2);
    mFnSP->graphics().endFill();

    mResizeButton = std::make_shared<TrButton>("resizeButton", "", 0);
    mResizeButton->setUseHandCursor(true);
    platform::Graphics& grip = mResizeButton->graphics();
    grip.beginFill(0xFFFFFF);
    grip.drawRect(0, 0, spacing, spacing);
    grip.endFill();
    grip.lineStyle(1, GRIP_LINE, 1, true, "normal", "", "", 3);
    // Three diagonal strokes across the 10 x 10 grip, from (0,10), (4,10) and (8,10) up to (10,0),
    // (10,4) and (10,8).
    for (const int start : {0, spacing * 4 / 10, spacing * 8 / 10}) {
        grip.moveTo(start, spacing);
        grip.lineTo(spacing, start);
    }

    for (const auto& child : {mClearButton, mMinimizeButton, mCloseButton, mResizeButton, mSortA, mSortB, mSortC,
                              mSortAll, mCmdButton}) {
        addChild(child);
    }
    // Show / Hide and the grip are left out: Show / Hide stays visible as the tab when collapsed,
    // and hide and expand set the grip's visibility themselves.
    mBtnArr = {mClearButton, mCloseButton, mSortAll, mSortA, mSortB, mSortC, mCmdButton};
    resizeHandler();
}

void TrConsoleCore::drawBackground(int width, int height, int x, int y, bool relayout) {
    platform::Graphics& panel = mBackground->graphics();
    // Clearing first makes each call replace the panel instead of stacking shapes on the old one.
    panel.clear();
    panel.lineStyle(1, mStrokeColour, 1, true, "normal", "", "", 3);
    panel.beginFill(mBackgroundColour, 1);
    panel.drawRoundRect(x, y, width, height, 10);
    panel.endFill();
    if (relayout) resizeHandler();
}

void TrConsoleCore::resizeHandler() {
    // Guards the constructor's first drawBackground, made before setupUI creates the children.
    if (!mMinimizeButton) return;
    // The children follow the panel just drawn (at the origin, outline included), not the window's
    // former extent, which children laid out for a larger panel would still stretch.
    const double w = mBackground->width();
    const double h = mBackground->height();
    int edge = truncated(w);
    // Buttons are placed right to left, each 10 pixels left of the one before: with a 600-wide
    // panel and a 70-wide Show / Hide it sits at 520, and a 40-wide Close then sits at 470.
    for (const auto& button :
         {mMinimizeButton, mCloseButton, mClearButton, mSortC, mSortB, mSortA, mSortAll, mCmdButton}) {
        button->setX(edge - spacing - button->width());
        edge = truncated(button->x());
    }
    mTextfield->setWidth(w - 2 * spacing);
    mTextfield->setHeight(h - mTextfield->y() - spacing);
    // The grip keeps 5 pixels from the panel's bottom right corner; redrawExpanded and resizing
    // read the panel's size back from this position.
    mResizeButton->setX(w - spacing * 0.5 - mResizeButton->width());
    mResizeButton->setY(h - spacing * 0.5 - mResizeButton->height());
    // The function panel is closed because its place was computed from the Cmd button's old
    // position.
    hidefnSP();
}

void TrConsoleCore::expand() {
    mTextfield->setVisible(true);
    mResizeButton->setVisible(true);
    mShowing = true;
    for (const auto& button : mBtnArr) button->setVisible(true);
    redrawExpanded();
}

void TrConsoleCore::redrawExpanded() {
    // The height comes from the grip, which keeps its place while the window is collapsed, so
    // expanding restores the last expanded height; one pixel is taken off width(), which includes
    // the outline.
    drawBackground(truncated(width() - 1),
                   truncated(mResizeButton->y() + spacing * 0.5 + mResizeButton->height()), 0, 0);
}

void TrConsoleCore::hide() {
    hidefnSP();
    mTextfield->setVisible(false);
    mResizeButton->setVisible(false);
    mShowing = false;
    for (const auto& button : mBtnArr) button->setVisible(false);
    const double tabWidth = mMinimizeButton->width();
    // The tab is drawn around Show / Hide without relayout, so the children keep their expanded
    // places for expand: with width() 600 and a 70-wide label it starts at x 520 and is 90 wide
    // and 40 high.
    drawBackground(truncated(tabWidth + 2 * spacing), 4 * spacing, truncated(width() - tabWidth - spacing), 0, false);
}

void TrConsoleCore::setAutoscroll(bool enabled) {
    mAutoscroll = enabled;
    const auto listener = Listener::member(this, &TrConsoleCore::textfieldChangeEventHandler);
    // This is the same change listener that added and removed manage, so turning autoscroll off
    // also stops it while on stage.
    if (enabled) {
        mTextfield->addEventListener(platform::TextField::CHANGE, listener);
    } else {
        mTextfield->removeEventListener(platform::TextField::CHANGE, listener);
    }
}

void TrConsoleCore::setBackgroundColour(std::uint32_t colour) {
    mBackgroundColour = colour;
    redrawExpanded();
}

void TrConsoleCore::setStrokeColour(std::uint32_t colour) {
    mStrokeColour = colour;
    redrawExpanded();
}

// Both setters redraw the panel at the new size and lay the children out instead of passing the
// size to Sprite; the other dimension keeps its current value.
void TrConsoleCore::setWidth(double value) { drawBackground(truncated(value), truncated(height()), 0, 0); }

void TrConsoleCore::setHeight(double value) { drawBackground(truncated(width()), truncated(value), 0, 0); }

void TrConsoleCore::added() {
    // Swapping its own listener for the removal one makes the listeners wired on each stage entry
    // and unwired on each exit; function buttons got their click listener in setupFN and keep it.
    removeEventListener(ADDED_TO_STAGE, Listener::member(this, &TrConsoleCore::added));
    addEventListener(REMOVED_FROM_STAGE, Listener::member(this, &TrConsoleCore::removed));
    const auto click = Listener::member(this, &TrConsoleCore::mouseEventHandler);
    mMinimizeButton->addEventListener(NativeMouseEvent::CLICK, click);
    for (const auto& button : mBtnArr) button->addEventListener(NativeMouseEvent::CLICK, click);
    listenForPresses(true);
    if (mAutoscroll) {
        mTextfield->addEventListener(platform::TextField::CHANGE,
                                     Listener::member(this, &TrConsoleCore::textfieldChangeEventHandler));
    }
}

void TrConsoleCore::removed() {
    removeEventListener(REMOVED_FROM_STAGE, Listener::member(this, &TrConsoleCore::removed));
    addEventListener(ADDED_TO_STAGE, Listener::member(this, &TrConsoleCore::added));
    // Removal is given a freshly made Listener::member for the same object and method as the one
    // added.
    const auto click = Listener::member(this, &TrConsoleCore::mouseEventHandler);
    mMinimizeButton->removeEventListener(NativeMouseEvent::CLICK, click);
    for (const auto& button : mBtnArr) button->removeEventListener(NativeMouseEvent::CLICK, click);
    listenForPresses(false);
    mTextfield->removeEventListener(platform::TextField::CHANGE,
                                    Listener::member(this, &TrConsoleCore::textfieldChangeEventHandler));
}

void TrConsoleCore::listenForPresses(bool listen) {
    const auto press = Listener::member(this, &TrConsoleCore::resizeAndRepositionMouseEventHandler);
    // The grip is upcast to Sprite so it and the panel share one loop; presses on the buttons or
    // text field start no drag.
    for (platform::Sprite* pressed : {static_cast<platform::Sprite*>(mResizeButton.get()), mBackground.get()}) {
        if (listen) {
            pressed->addEventListener(NativeMouseEvent::MOUSE_DOWN, press);
        } else {
            pressed->removeEventListener(NativeMouseEvent::MOUSE_DOWN, press);
        }
    }
}

void TrConsoleCore::resizeAndRepositionMouseEventHandler(NativeEvent& event) {
    const std::string& type = event.type();
    if (type == NativeMouseEvent::MOUSE_DOWN) {
        platform::Stage* on = stage();
        if (!on) return;
        // The offset is measured inside the grip when resizing and inside the whole window when
        // moving, so the grabbed point stays under the pointer.
        mResizing = event.currentTarget() == mResizeButton.get();
        const platform::DisplayObject& measured =
            mResizing ? static_cast<const platform::DisplayObject&>(*mResizeButton) : *this;
        mMousePositionDiffX = truncated(measured.mouseX());
        mMousePositionDiffY = truncated(measured.mouseY());
        // Presses stay off for the whole drag and are turned back on in stopDragging.
        listenForPresses(false);
        mDragStage = on;
        // The lifetime token lets stopDragging tell whether the stage still exists before
        // unregistering from it.
        mDragStageLifetime = on->lifetimeToken();
        const auto drag = Listener::member(this, &TrConsoleCore::resizeAndRepositionMouseEventHandler);
        on->addEventListener(NativeMouseEvent::MOUSE_MOVE, drag);
        on->addEventListener(NativeMouseEvent::MOUSE_UP, drag);
        on->addEventListener(platform::Stage::MOUSE_LEAVE, Listener::member(this, &TrConsoleCore::mouseLeaveEventHandler));
    } else if (type == NativeMouseEvent::MOUSE_MOVE && mResizing) {
        // The grip cannot pass the point that gives the minimum size: with a 10-wide grip, gripX
        // is at least 380 - 10 - 5 = 365, making the panel 365 + 5 + 10 = 380 wide.
        const double gripX = std::max(MINIMUM_WIDTH - mResizeButton->width() - spacing * 0.5,
                                      mouseX() - mMousePositionDiffX);
        const double gripY = std::max(MINIMUM_HEIGHT - mResizeButton->height() - spacing * 0.5,
                                      mouseY() - mMousePositionDiffY);
        mResizeButton->setX(gripX);
        mResizeButton->setY(gripY);
        drawBackground(truncated(gripX + spacing * 0.5 + mResizeButton->width()),
                       truncated(gripY + spacing * 0.5 + mResizeButton->height()), 0, 0);
    } else if (type == NativeMouseEvent::MOUSE_MOVE) {
        // Moving uses the stage's pointer, since the window's own mouse coordinates shift as the
        // window moves.
        const platform::Point pointer = mDragStage->pointerPosition();
        setX(pointer.x - mMousePositionDiffX);
        setY(pointer.y - mMousePositionDiffY);
    } else if (type == NativeMouseEvent::MOUSE_UP) {
        stopDragging();
    }
}

void TrConsoleCore::mouseLeaveEventHandler() { stopDragging(); }

void TrConsoleCore::stopDragging() {
    // Listeners are removed only while the stage is still alive; the pointer is cleared and
    // presses restored either way.
    if (mDragStage && !mDragStageLifetime.expired()) {
        const auto drag = Listener::member(this, &TrConsoleCore::resizeAndRepositionMouseEventHandler);
        mDragStage->removeEventListener(NativeMouseEvent::MOUSE_MOVE, drag);
        mDragStage->removeEventListener(NativeMouseEvent::MOUSE_UP, drag);
        mDragStage->removeEventListener(platform::Stage::MOUSE_LEAVE,
                                        Listener::member(this, &TrConsoleCore::mouseLeaveEventHandler));
    }
    mDragStage = nullptr;
    listenForPresses(true);
}

void TrConsoleCore::textfieldChangeEventHandler() { mTextfield->setScrollV(mTextfield->numLines()); }

void TrConsoleCore::mouseEventHandler(NativeEvent& event) {
    // Only clicks whose target is a TrButton are handled.
    auto* button = dynamic_cast<TrButton*>(event.currentTarget());
    if (!button) return;
    const std::string& name = button->name();
    if (name == "minimizeButton") {
        if (mShowing) {
            hide();
        } else {
            expand();
        }
    } else if (name == "cmdButton") {
        if (mFnSP->parent()) {
            hidefnSP();
        } else {
            showfnSP();
        }
    } else if (name == "closeButton") {
        if (parent()) parent()->removeChild(this);
    }
    // After the built-in commands, a button whose name is registered runs its function, and only
    // when the function's length() equals the size of the button's inputArr().
    const auto registered = mFnArr.find(name);
    if (registered == mFnArr.end()) return;
    const ConsoleFunction& function = registered->second;
    if (static_cast<std::size_t>(function.length()) == button->inputArr().size()) {
        function(button->inputArr());
    } else {
        go::l("input params num not match!");
    }
}

void TrConsoleCore::setupFN(const std::string& name, int paramCount, ConsoleFunction function) {
    // A repeated name replaces the function but still adds a new row; the button's third argument
    // is the panel's height plus spacing, taken before this row is added.
    mFnArr[name] = std::move(function);
    auto button = std::make_shared<TrButton>(name, "# " + name, mFnSP->height() + spacing);
    button->setColor(FUNCTION_BUTTON_COLOUR);
    button->addEventListener(NativeMouseEvent::CLICK, Listener::member(this, &TrConsoleCore::mouseEventHandler));
    mFnSP->addChild(button);
    double x = button->width() + spacing;
    // Fields go left to right after the button, each 60 wide with 10 between: an 80-wide button
    // puts them at 90, 160 and 230.
    for (int index = 0; index < paramCount; ++index) {
        auto field = std::make_shared<platform::TextField>();
        field->setX(truncated(x));
        field->setY(button->y());
        field->setWidth(INPUT_WIDTH);
        // Each field is twice its default font size high, e.g. 24 for a size of 12.
        field->setHeight(truncated(*field->defaultTextFormat().size * 2));
        field->setBackground(true);
        field->setBackgroundColor(INPUT_BACKGROUND);
        field->setMultiline(false);
        field->setType(platform::TextFieldType::INPUT);
        mFnSP->addChild(field);
        button->setInputTF(index, field);
        x += field->width() + spacing;
    }
}

void TrConsoleCore::showfnSP() {
    // Added last, the panel is drawn above the other children; it sits 10 pixels below Cmd,
    // aligned with its left edge.
    addChild(mFnSP);
    mFnSP->setX(mCmdButton->x());
    mFnSP->setY(mCmdButton->y() + mCmdButton->height() + spacing);
}

void TrConsoleCore::hidefnSP() {
    // Nothing happens when the panel is not shown.
    if (mFnSP->parent()) mFnSP->parent()->removeChild(mFnSP.get());
}

}  // namespace diagnostics
