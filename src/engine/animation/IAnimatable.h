#pragma once

namespace vovuvuzo {

// Anything that changes with time: a juggler advances the objects it holds by the seconds passed.
class IAnimatable {
public:
    IAnimatable() = default;
    IAnimatable(const IAnimatable&) = default;
    IAnimatable& operator=(const IAnimatable&) = default;
    virtual ~IAnimatable() = default;

    virtual void advanceTime(double time) = 0;
};

}  // namespace vovuvuzo
