#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Context3D;

// Where a Stage3D gets its contexts: called inside requestContext3D with the render mode and the
// profile. It may throw (the request then throws); a null result means no context is available
// (the Stage3D reports error 3702 on a later turn).
using Context3DProvider =
    std::function<std::shared_ptr<Context3D>(const std::string& renderMode, const std::string& profile)>;

}  // namespace platform
