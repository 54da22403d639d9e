/*
 * Forwards an open request to whichever hook is stored in one atomic pointer.
 */
#include "javax/microedition/io/HttpConnectionImpl.h"

#include <atomic>

#include "java/lang/String.h"

namespace javax::microedition::io {

namespace {
std::atomic<HttpConnectionImpl::OpenHook> openHook{nullptr};
}

JavaPtr<Connection> HttpConnectionImpl::openConnection(const JavaPtr<java::lang::String>& url,
                                                       int32_t mode, bool timeouts) {
    // Read into a local so that the null test and the call use the same hook even if another
    // thread swaps it.
    OpenHook hook = openHook.load(std::memory_order_acquire);
    return hook == nullptr ? JavaPtr<Connection>() : hook(url, mode, timeouts);
}

HttpConnectionImpl::OpenHook HttpConnectionImpl::setOpenHook(OpenHook hook) {
    return openHook.exchange(hook, std::memory_order_acq_rel);
}

}  // namespace javax::microedition::io
