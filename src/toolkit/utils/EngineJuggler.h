#pragma once

namespace vovuvuzo {
class Juggler;
}  // namespace vovuvuzo

namespace yolt {

// The running engine's juggler, on which every toolkit effect runs. Without a current engine it
// raises platform::TypeError, as the runtime does for a null reference.
vovuvuzo::Juggler& engineJuggler();

}  // namespace yolt
