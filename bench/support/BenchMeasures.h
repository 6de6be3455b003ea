#pragma once

#include <vector>

namespace benchsupport {

// The middle value of the measurements (the upper one of the two middle values for an even count).
double median(std::vector<double> values);

// Mesa's software driver leaves a small allocation behind when eglTerminate unloads it at exit,
// which LeakSanitizer reports without a usable stack. Kept mapped for the whole process, the
// driver keeps that allocation reachable; no suppression is needed that could hide a leak of ours.
void keepMesaDriverMapped();

}  // namespace benchsupport
