/*
 * Pumps pending main-loop work for up to ten turns until the engine has a root, throws if it still
 * has none, then makes the engine current.
 */
#include "support/EngineStart.h"

#include <stdexcept>

#include "platform/app/MainLoop.h"

namespace benchsupport {

void makeReadyAndCurrent(vovuvuzo::Vovuvuzo& engine) {
    for (int turn = 0; turn < 10 && !engine.root(); ++turn) platform::MainLoop::runPending();
    if (!engine.root()) throw std::runtime_error("the engine got no context");
    engine.makeCurrent();
}

}  // namespace benchsupport
