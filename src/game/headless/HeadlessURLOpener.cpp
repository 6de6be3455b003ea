/*
 * Keeps each requested URL in order instead of opening it; takeOpened returns and empties that
 * list.
 */
#include "game/headless/HeadlessURLOpener.h"

#include <utility>

namespace game {

void HeadlessURLOpener::open(const std::string& url, Failure /*onFailure*/) { mOpened.push_back(url); }

std::vector<std::string> HeadlessURLOpener::takeOpened() { return std::exchange(mOpened, {}); }

}  // namespace game
