#pragma once

#include <vector>

namespace benchsupport {

// The middle value of the measurements (the upper one of the two middle values for an even count).
double median(std::vector<double> values);

}  // namespace benchsupport
