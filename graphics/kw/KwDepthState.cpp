/*
 * Switches the device between three depth set-ups and remembers the last one, so that asking for
 * the current one again costs nothing. Each switch looks at the lock and the remembered state
 * first, sends its own states and then records itself; kwReapplyDepthState forgets the record and
 * runs the matching switch again.
 */
#include "graphics/kw/KwDepthState.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/rendercore/RenderDevice.h"

namespace rc = Runix::RenderCore;

// Matches none of the three switches, so the first unlocked call sends its states.
std::int32_t kwDepthState = kKwDepthResend;
std::uint8_t kwDepthStateLock = 0;

namespace {

void kwDepthSetAlphaTest(bool on) {
    rc::RenderDevice* d = kwDrawDevice();
    if (!d) return;
    d->SetRenderState(rc::kRsAlphaTestEnable, on ? 1u : 0u);
    if (on) {
        d->SetRenderState(rc::kRsAlphaFunc, kwCompareFromCode(4));
        d->SetRenderState(rc::kRsAlphaRef, 64u);
    }
}

} // namespace

int kwSetOpaqueDepthState() {
    if (kwDepthStateLock == 1 || kwDepthState == kKwDepthOpaque) return 0;
    kwSetDepthState(1, 1);
    kwSetDepthFunc(1);
    kwDepthState = kKwDepthOpaque;
    return 0;
}

void kwSetAlphaTestDepthState() {
    if (kwDepthStateLock == 1 || kwDepthState == kKwDepthAlphaTest) return;
    kwDepthSetAlphaTest(true);
    kwSetDepthState(1, 1);
    kwSetDepthFunc(1);
    kwDepthState = kKwDepthAlphaTest;
}

void kwSetTranslucentDepthState() {
    if (kwDepthStateLock == 1 || kwDepthState == kKwDepthTranslucent) return;
    kwDepthSetAlphaTest(false);
    kwSetDepthState(1, 0);
    kwSetDepthFunc(3);
    kwDepthState = kKwDepthTranslucent;
}

void kwReapplyDepthState() {
    if (kwDepthStateLock == 1) return;
    const std::int32_t previous = kwDepthState;
    // Without this the switch called below would find itself already current and return before
    // sending.
    kwDepthState = kKwDepthResend;
    switch (previous) {
    case kKwDepthOpaque: kwSetOpaqueDepthState(); break;
    case kKwDepthAlphaTest: kwSetAlphaTestDepthState(); break;
    case kKwDepthTranslucent: kwSetTranslucentDepthState(); break;
    default: break;
    }
}
