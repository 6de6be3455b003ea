/*
 * Keeps one process-wide shared pointer to the installed services in a function-local static;
 * current() throws until install has set a non-null one.
 */
#include "game/app/GameServices.h"

#include <utility>

#include "platform/util/Error.h"

namespace game {

namespace {

std::shared_ptr<GameServices>& installed() {
    static std::shared_ptr<GameServices> services;
    return services;
}

}  // namespace

GameServices& GameServices::current() {
    if (!installed()) throw platform::IllegalOperationError("[GameServices] do first: GameServices.install(*)");
    return *installed();
}

void GameServices::install(std::shared_ptr<GameServices> services) noexcept { installed() = std::move(services); }

}  // namespace game
