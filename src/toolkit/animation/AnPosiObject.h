#pragma once

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/animation/MoveObject.h"

namespace yolt {

// One position of an animation controller: its origin (the object's resting place) and, per kind
// of animation, the settings of that kind. A kind without settings is not animated here.
class AnPosiObject {
public:
    double originPointX = std::numeric_limits<double>::quiet_NaN();
    double originPointY = std::numeric_limits<double>::quiet_NaN();

    // The settings of the kind; missing ones are made (and kept) when `create` is true, else null.
    MoveObject* getMove(std::string_view kind, bool create = true);

    // Each of these four makes the kind's settings when missing and, while their timing was never
    // set, gives them 0.2 s without delay, "linear".
    void setSpot(std::string_view kind, double x, double y);
    void setFade(std::string_view kind, int fade = -1);
    void setScale(std::string_view kind, double scaleX, double scaleY);
    void setPop(std::string_view kind, double factor = 2.0);
    void setAdvanced(std::string_view kind, double time = 0.2, double delay = 0.0, std::string_view transition = "linear");

    // A deep copy: the origin and a copy of every kind's settings.
    std::shared_ptr<AnPosiObject> clone() const;

private:
    MoveObject& settingsWithTiming(std::string_view kind);

    std::map<std::string, MoveObject, std::less<>> mMove;
};

}  // namespace yolt
