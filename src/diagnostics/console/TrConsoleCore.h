#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/console/ConsoleFunction.h"
#include "diagnostics/console/TrButton.h"
#include "diagnostics/console/TrTextField.h"
#include "platform/display/Sprite.h"

namespace platform {
class NativeEvent;
class Stage;
}  // namespace platform

namespace diagnostics {

// The log console window on the native display list, in stage pixels: a white rounded panel that
// can be dragged (by the panel) and resized (by the grip at its bottom right, never below
// MINIMUM_WIDTH x MINIMUM_HEIGHT), holding the log text field, a row of buttons at the top right
// (Cmd, [ All ], [- A -], [- B -], [- C -], Clear, Close, Show / Hide), and a function panel that
// Cmd opens, with one row per registered developer function: a "# name" button and its input
// fields. Show / Hide collapses the window to a tab around its own label and back; Close takes the
// window off its parent, keeping its state. A function runs when its button is clicked and the
// number of its edited inputs equals the number of parameters it declares; otherwise "input
// params num not match!" is logged. Sizes are ints where they are drawn. Main thread only.
class TrConsoleCore : public platform::Sprite {
public:
    static constexpr int MINIMUM_WIDTH = 380;
    static constexpr int MINIMUM_HEIGHT = 200;

    explicit TrConsoleCore(int width = 600, int height = 200);

    // Adds a row to the function panel: a "# name" button on #884400 and paramCount input fields;
    // a second registration of a name replaces its function (and adds another row).
    void setupFN(const std::string& name, int paramCount, ConsoleFunction function);
    // Collapses the window to its tab; expands it from its tab.
    void hide();
    void expand();
    // Redraws the panel at (x, y), width x height; lays the children out when asked.
    void drawBackground(int width, int height, int x, int y, bool relayout = true);

    bool showing() const noexcept { return mShowing; }
    const std::shared_ptr<TrTextField>& textfield() const noexcept { return mTextfield; }
    void setTextfield(std::shared_ptr<TrTextField> field) { mTextfield = std::move(field); }
    // While on, the text field scrolls to its last line whenever text is appended.
    bool autoscroll() const noexcept { return mAutoscroll; }
    void setAutoscroll(bool enabled);
    void setBackgroundColour(std::uint32_t colour);
    void setStrokeColour(std::uint32_t colour);
    void setWidth(double value) override;
    void setHeight(double value) override;

    const std::shared_ptr<platform::Sprite>& background() const noexcept { return mBackground; }
    const std::shared_ptr<TrButton>& clearButton() const noexcept { return mClearButton; }
    const std::shared_ptr<TrButton>& minimizeButton() const noexcept { return mMinimizeButton; }
    const std::shared_ptr<TrButton>& closeButton() const noexcept { return mCloseButton; }
    const std::shared_ptr<TrButton>& sortAll() const noexcept { return mSortAll; }
    const std::shared_ptr<TrButton>& sortA() const noexcept { return mSortA; }
    const std::shared_ptr<TrButton>& sortB() const noexcept { return mSortB; }
    const std::shared_ptr<TrButton>& sortC() const noexcept { return mSortC; }
    const std::shared_ptr<TrButton>& cmdButton() const noexcept { return mCmdButton; }
    const std::shared_ptr<TrButton>& resizeButton() const noexcept { return mResizeButton; }
    const std::shared_ptr<platform::Sprite>& fnSP() const noexcept { return mFnSP; }
    // The buttons that hide with the window: Clear, Close, [ All ], [- A -], [- B -], [- C -], Cmd.
    const std::vector<std::shared_ptr<TrButton>>& btnArr() const noexcept { return mBtnArr; }

protected:
    // The window's button commands and the function dispatch, for every click on one of its
    // buttons or function buttons.
    virtual void mouseEventHandler(platform::NativeEvent& event);

    static constexpr int spacing = 10;

private:
    void setupUI();
    std::shared_ptr<TrButton> makeButton(const std::string& name, const std::string& label);
    void resizeHandler();
    void added();
    void removed();
    void resizeAndRepositionMouseEventHandler(platform::NativeEvent& event);
    void mouseLeaveEventHandler();
    void stopDragging();
    void textfieldChangeEventHandler();
    void showfnSP();
    void hidefnSP();
    void redrawExpanded();
    void listenForPresses(bool listen);

    std::shared_ptr<platform::Sprite> mBackground;
    std::shared_ptr<TrTextField> mTextfield;
    std::uint32_t mBackgroundColour = 0xFFFFFF;
    std::uint32_t mStrokeColour = 0xBBBBBB;
    bool mAutoscroll = true;
    bool mShowing = true;
    std::shared_ptr<TrButton> mClearButton;
    std::shared_ptr<TrButton> mMinimizeButton;
    std::shared_ptr<TrButton> mCloseButton;
    std::shared_ptr<TrButton> mSortAll;
    std::shared_ptr<TrButton> mSortA;
    std::shared_ptr<TrButton> mSortB;
    std::shared_ptr<TrButton> mSortC;
    std::shared_ptr<TrButton> mCmdButton;
    std::shared_ptr<TrButton> mResizeButton;
    std::shared_ptr<platform::Sprite> mFnSP;
    int mMousePositionDiffX = 0;
    int mMousePositionDiffY = 0;
    bool mResizing = false;
    // The stage a drag listens on, held without owning it.
    platform::Stage* mDragStage = nullptr;
    std::weak_ptr<const void> mDragStageLifetime;
    std::vector<std::shared_ptr<TrButton>> mBtnArr;
    std::map<std::string, ConsoleFunction> mFnArr;
};

}  // namespace diagnostics
