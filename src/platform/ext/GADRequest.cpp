/*
 * Holds the one process-wide flag that decides whether loads started from now fail.
 */
#include "platform/ext/GADRequest.h"

namespace platform {

namespace {
bool failing = false;
}  // namespace

void GADRequest::setLoadsFail(bool fail) noexcept { failing = fail; }

bool GADRequest::loadsFail() noexcept { return failing; }

}  // namespace platform
