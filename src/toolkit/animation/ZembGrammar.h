#pragma once

namespace yolt {

// The toolkit's settings. `verbose` switches the toolkit's verbose traces (the animation
// controller's stop report, the board reader's entry markup); it is off unless someone turns it on.
class ZembGrammar {
public:
    ZembGrammar() = delete;

    static bool verbose() noexcept { return sVerbose; }
    static void setVerbose(bool value) noexcept { sVerbose = value; }

private:
    static inline bool sVerbose = false;
};

}  // namespace yolt
