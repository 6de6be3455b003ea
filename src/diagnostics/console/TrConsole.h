#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/console/TrConsoleCore.h"
#include "platform/geom/Rectangle.h"

namespace platform {
class DisplayObjectContainer;
class Stage;
class Timer;
}  // namespace platform

namespace diagnostics {

// The process's log console: the window of TrConsoleCore installed once on the native display
// list, attached to the logger as its console field, its log buttons bound to the logger (Clear
// empties the logs, [ All ] shows the whole log, [- A -], [- B -], [- C -] one user's), and opened
// by taps in the stage's corners. Each stage click in a corner zone (an eighth of the stage's
// width and height, fixed at the first click) adds the zone's number (0 top-left, 1 top-right,
// 2 bottom-left, 3 bottom-right) to a sequence; 500 ms after the last corner tap the sequence's
// code (the numbers joined by ",") calls the function bound to it, if any. It also keeps a
// launch counter per name in a local shared object. Main thread only.
class TrConsole : public TrConsoleCore {
public:
    static constexpr const char* G1 = "0,0";
    static constexpr const char* G2 = "1,1";
    static constexpr const char* G3 = "2,2";
    static constexpr double RESET_DELAY = 500;

    // The console; Error ">>> TrConsole not INIT" before install.
    static TrConsole& getInstance();
    // Makes the console (stage width x 0.8 by stage height x 0.6, times scale) at the stage's top
    // right, adds it on top of the container collapsed to its tab, and watches the stage's clicks.
    // Stage and container are not kept alive by the console.
    static void install(const std::shared_ptr<platform::Stage>& stage,
                        const std::shared_ptr<platform::DisplayObjectContainer>& container, double scale = 1);
    // True: the console becomes the container's top child; false: it leaves its parent. Nothing
    // before install.
    static void show(bool visible = true);
    // Binds the function to a sequence code, replacing an earlier one; Error before install.
    static void regFn(const std::string& code, std::function<void()> function);
    // The launch counter kept under the name: 1 on the first call, one more on every later one,
    // also across runs (the local shared object name + ".TrConsole", key "buildNO"); a stored
    // value that is not an int counts as 0.
    static int getBuildNO(const std::string& name);

    explicit TrConsole(int width = 600, int height = 200);
    ~TrConsole() override;

    void init(const std::shared_ptr<platform::Stage>& stage);
    // The zone numbers tapped so far; writing ends the current sequence.
    const std::vector<int>& noArr() const noexcept { return mNoArr; }
    void setNoArr(std::vector<int> numbers);
    // The corner zones, made at the first click.
    const std::optional<std::array<platform::Rectangle, 4>>& zoneArr() const noexcept { return mZoneArr; }

protected:
    void mouseEventHandler(platform::NativeEvent& event) override;

private:
    static std::shared_ptr<TrConsole>& instance();
    static std::weak_ptr<platform::DisplayObjectContainer>& container();

    void refresh();
    void onReset();
    void handle_touch(platform::NativeEvent& event);

    std::weak_ptr<platform::Stage> mStg;
    std::map<std::string, std::function<void()>> mCodeFnArr;
    std::vector<int> mNoArr;
    std::unique_ptr<platform::Timer> mResetTimer;
    std::optional<std::array<platform::Rectangle, 4>> mZoneArr;
};

}  // namespace diagnostics
