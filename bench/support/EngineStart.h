#pragma once

#include "engine/core/Vovuvuzo.h"

namespace benchsupport {

// Runs the main loop until the engine has its context and root, then makes it the current engine.
// Throws when no context arrives, so a benchmark never times an engine that draws nothing.
void makeReadyAndCurrent(vovuvuzo::Vovuvuzo& engine);

}  // namespace benchsupport
