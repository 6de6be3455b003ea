/*
 * Sorts a copy and takes index size / 2, so {4, 1, 3, 2} gives 3.
 */
#include "support/BenchMeasures.h"

#include <algorithm>

namespace benchsupport {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace benchsupport
