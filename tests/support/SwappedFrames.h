#pragma once

#include <SDL_rect.h>

#include <vector>

// Every frame swapped to a window of this process: the replacement of SDL_GL_SwapWindow in
// SwappedFrames.cpp notes, before it swaps as SDL does, the size of the window drawn into as its
// window system has it then (windowSystemGeometry; on X11 the window that a stage's window holds
// for drawing). Linked only into the programs that ask for it, never through
// the test support library.
namespace testsupport {

// The window sizes of the frames swapped since the last call, oldest first.
std::vector<SDL_Point> takeSwappedFrames();

}  // namespace testsupport
