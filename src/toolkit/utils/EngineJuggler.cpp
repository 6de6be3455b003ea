/*
 * Hands toolkit code the running engine's juggler as a reference, turning a missing current
 * juggler into platform::TypeError 1009.
 */
#include "toolkit/utils/EngineJuggler.h"

#include "engine/animation/Juggler.h"
#include "engine/core/Vovuvuzo.h"
#include "platform/util/Error.h"

namespace yolt {

vovuvuzo::Juggler& engineJuggler() {
    vovuvuzo::Juggler* juggler = vovuvuzo::Vovuvuzo::currentJuggler();
    if (!juggler) throw platform::TypeError("Cannot access a property or method of a null object reference.", 1009);
    return *juggler;
}

}  // namespace yolt
