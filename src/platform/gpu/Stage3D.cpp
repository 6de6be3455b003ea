/*
 * Asks the provider for contexts and announces each result on a later main-loop turn, guarded by a
 * lifetime token so a destroyed stage sees nothing. Announcing stores the new context, disposes a
 * replaced one, and installs a recreate request on it that calls recreateContext, which delivers
 * the next context the same way.
 */
#include "platform/gpu/Stage3D.h"

#include "platform/app/MainLoop.h"
#include "platform/gpu/GpuNames.h"
#include "platform/util/Error.h"
#include "platform/util/ErrorEvent.h"

namespace platform {

Stage3D::Stage3D(Context3DProvider provider) : mProvider(std::move(provider)) {}

Stage3D::~Stage3D() = default;

void Stage3D::requestContext3D(const std::string& renderMode, const std::string& profile) {
    GpuNames::requireRenderMode(renderMode, "context3DRenderMode");
    GpuNames::requireProfile(profile, "profile");
    mRenderMode = renderMode;
    mProfile = profile;
    // Names are checked and stored even for a failed request, so a later recreation uses them.
    if (mFailingRequests > 0) {
        --mFailingRequests;
        deliverLater(nullptr);
        return;
    }
    deliverLater(mProvider ? mProvider(renderMode, profile) : nullptr);
}

void Stage3D::deliverLater(std::shared_ptr<Context3D> context) {
    MainLoop::post([this, alive = lifetimeToken(), context = std::move(context)] {
        if (!alive.expired()) announce(context);
    });
}

void Stage3D::announce(const std::shared_ptr<Context3D>& context) {
    if (!context) {
        ErrorEvent error(ErrorEvent::ERROR, "Error #3702: Context3D not available.", CONTEXT_UNAVAILABLE_ID);
        dispatchEvent(error);
        return;
    }
    // The old context's recreate request is removed before disposal, so it can no longer call back
    // into this stage. Announcing the same context again keeps it.
    if (mContext && mContext != context) {
        mContext->setRecreateRequest(nullptr);
        mContext->dispose(false);
    }
    mContext = context;
    mContext->setRecreateRequest([this, alive = lifetimeToken()] {
        if (!alive.expired()) recreateContext();
    });
    NativeEvent created(CONTEXT3D_CREATE);
    dispatchEvent(created);
}

void Stage3D::simulateContextLoss() {
    if (mContext) mContext->loseContext();
    // Runs even without a current context, so a stage that never got one still gets a new
    // announcement.
    recreateContext();
}

void Stage3D::recreateContext() {
    std::shared_ptr<Context3D> context;
    try {
        if (mProvider) context = mProvider(mRenderMode, mProfile);
    } catch (const Error&) {
        // Nobody asked for this context, so there is no caller to throw to: report it as unavailable.
    }
    deliverLater(std::move(context));
}

}  // namespace platform
