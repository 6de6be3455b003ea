/*
 * Accepts only the exact strings GET and POST, compared case-sensitively; a rejected method leaves
 * the current one unchanged.
 */
#include "platform/net/URLRequest.h"

#include "platform/net/URLRequestMethod.h"
#include "platform/util/Error.h"

namespace platform {

void URLRequest::setMethod(std::string_view method) {
    if (method != URLRequestMethod::GET && method != URLRequestMethod::POST) {
        throw ArgumentError("Error #2008: Parameter method must be one of the accepted values.", 2008);
    }
    mMethod = method;
}

}  // namespace platform
