/*
 * Names the calling thread through pthread_setname_np.
 */
#include "platform/app/ThreadName.h"

#include <pthread.h>

namespace platform {

void ThreadName::set(std::string_view name) noexcept {
    // Zeroed, so the copied bytes, cut to MAX_BYTES, always end with a terminator.
    char kept[MAX_BYTES + 1] = {};
    name.copy(kept, MAX_BYTES);
    pthread_setname_np(pthread_self(), kept);
}

}  // namespace platform
