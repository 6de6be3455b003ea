/*
 * Implements the console singleton and its corner-tap trigger. install must run first: it keeps
 * the container weakly, registers the instance, and init wires the stage clicks and the one-shot
 * reset timer. handle_touch appends zone numbers and restarts the timer. When the timer fires,
 * onReset calls setNoArr, which runs the function bound to the finished sequence's code and starts
 * an empty sequence.
 */
#include "diagnostics/console/TrConsole.h"

#include "diagnostics/console/go.h"
#include "platform/app/Timer.h"
#include "platform/app/TimerEvent.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/fs/SharedObject.h"
#include "platform/stage/NativeMouseEvent.h"
#include "platform/stage/Stage.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace diagnostics {

namespace {

using Listener = platform::NativeEventDispatcher::NativeListener;

constexpr const char* NOT_INSTALLED = ">>> TrConsole not INIT";
constexpr const char* BUILD_NUMBER_KEY = "buildNO";

// Joins with commas and no spaces, e.g. {0,0} gives "0,0", the form of G1; an empty list gives an
// empty string.
std::string codeOf(const std::vector<int>& numbers) {
    std::string code;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) code += ",";
        code += std::to_string(numbers[i]);
    }
    return code;
}

// The stored counter as an int; anything else counts as 0.
double storedCount(const platform::Value& stored) {
    // An int is taken as is; a number counts only if it equals its int32 conversion, e.g. 3.0
    // counts as 3 but 2.5 as 0.
    if (stored.isInt()) return stored.toInt();
    if (stored.isNumber() && stored.toNumber() == platform::toInt32(stored.toNumber())) return stored.toNumber();
    return 0;
}

}  // namespace

std::shared_ptr<TrConsole>& TrConsole::instance() {
    static std::shared_ptr<TrConsole> console;
    return console;
}

std::weak_ptr<platform::DisplayObjectContainer>& TrConsole::container() {
    static std::weak_ptr<platform::DisplayObjectContainer> holder;
    return holder;
}

TrConsole& TrConsole::getInstance() {
    if (!instance()) throw platform::Error(NOT_INSTALLED);
    return *instance();
}

void TrConsole::install(const std::shared_ptr<platform::Stage>& stage,
                        const std::shared_ptr<platform::DisplayObjectContainer>& holder, double scale) {
    container() = holder;
    // Truncated to whole pixels, e.g. a 1000 x 800 stage at scale 1 gives an 800 x 480 console.
    const int width = static_cast<int>(stage->stageWidth() * scale * 0.8);
    const int height = static_cast<int>(stage->stageHeight() * scale * 0.6);
    auto console = std::make_shared<TrConsole>(width, height);
    instance() = console;
    console->init(stage);
    console->setX(stage->stageWidth() - console->width() - 80);
    console->setY(10);
    holder->addChild(console);
    console->hide();
}

void TrConsole::show(bool visible) {
    const std::shared_ptr<TrConsole>& console = instance();
    if (!console) return;
    if (visible) {
        if (const auto holder = container().lock()) holder->addChild(console);
    } else if (console->parent()) {
        console->parent()->removeChild(console.get());
    }
}

void TrConsole::regFn(const std::string& code, std::function<void()> function) {
    getInstance().mCodeFnArr[code] = std::move(function);
}

int TrConsole::getBuildNO(const std::string& name) {
    const auto shared = platform::SharedObject::getLocal(name + ".TrConsole");
    const platform::Value& stored = shared->data().get(BUILD_NUMBER_KEY);
    // A missing or false-testing stored value restarts at 1; otherwise the stored count plus one
    // is saved and returned, e.g. 4 becomes 5.
    const int counter = stored.toBoolean() ? platform::toInt32(storedCount(stored) + 1) : 1;
    shared->data().set(BUILD_NUMBER_KEY, counter);
    return counter;
}

TrConsole::TrConsole(int width, int height)
    : TrConsoleCore(width, height), mResetTimer(std::make_unique<platform::Timer>(RESET_DELAY, 1)) {
    go::setConsole(textfield());
}

TrConsole::~TrConsole() = default;

void TrConsole::init(const std::shared_ptr<platform::Stage>& stage) {
    mStg = stage;
    mResetTimer->addEventListener(platform::TimerEvent::TIMER_COMPLETE, Listener::member(this, &TrConsole::onReset));
    stage->addEventListener(platform::NativeMouseEvent::CLICK, Listener::member(this, &TrConsole::handle_touch));
    onReset();
}

void TrConsole::setNoArr(std::vector<int> numbers) {
    // The outgoing sequence's code is looked up before it is replaced; an unbound code or an empty
    // function is skipped.
    if (!mNoArr.empty()) {
        const auto bound = mCodeFnArr.find(codeOf(mNoArr));
        if (bound != mCodeFnArr.end() && bound->second) bound->second();
    }
    mNoArr = std::move(numbers);
}

void TrConsole::refresh() {
    const auto stage = mStg.lock();
    if (!stage) return;
    // Truncated to whole pixels, e.g. on a 375 x 667 stage each zone is 46 x 83, placed at x 0 or
    // 322 and y 0 or 581.
    const double zoneWidth = static_cast<int>(stage->stageWidth() * 0.125);
    const double zoneHeight = static_cast<int>(stage->stageHeight() * 0.125);
    mZoneArr = std::array<platform::Rectangle, 4>{
        platform::Rectangle(0, 0, zoneWidth, zoneHeight),
        platform::Rectangle(7 * zoneWidth, 0, zoneWidth, zoneHeight),
        platform::Rectangle(0, 7 * zoneHeight, zoneWidth, zoneHeight),
        platform::Rectangle(7 * zoneWidth, 7 * zoneHeight, zoneWidth, zoneHeight),
    };
}

void TrConsole::onReset() { setNoArr({}); }

void TrConsole::handle_touch(platform::NativeEvent& event) {
    const auto* click = dynamic_cast<const platform::NativeMouseEvent*>(&event);
    if (!click) return;
    // Zones are built on the first click and are not rebuilt here, so they keep the stage size of
    // that moment.
    if (!mZoneArr) refresh();
    if (!mZoneArr) return;
    for (std::size_t zone = 0; zone < mZoneArr->size(); ++zone) {
        if (!(*mZoneArr)[zone].contains(click->stageX(), click->stageY())) continue;
        mNoArr.push_back(static_cast<int>(zone));
        // Each corner tap restarts the 500 ms countdown, so a sequence ends only after a pause;
        // taps outside the zones neither extend it nor end it.
        mResetTimer->reset();
        mResetTimer->start();
        return;
    }
}

void TrConsole::mouseEventHandler(platform::NativeEvent& event) {
    // The base handler runs first; the log buttons then act on the logger by the clicked button's
    // name, and other names do nothing here.
    TrConsoleCore::mouseEventHandler(event);
    const auto* button = dynamic_cast<const TrButton*>(event.currentTarget());
    if (!button) return;
    const std::string& name = button->name();
    if (name == "clearButton") go::clearLog();
    if (name == "sortAll") go::showLog();
    if (name == "sortA") go::showLog("a");
    if (name == "sortB") go::showLog("b");
    if (name == "sortC") go::showLog("c");
}

}  // namespace diagnostics
