/*
 * Checks that the depth switches write their render states to the device, skip the write when the
 * cached state already matches, and do nothing while the lock is set. The fixture resets the
 * shared lock and cache before each test, and the tests compare kwDepthState with what the device
 * holds.
 */
#include "graphics/kw/KwDepthState.h"
#include "tests/support/DrawStateFixture.h"

namespace drawstatetest {
namespace {

class KwDepthStateSwitches : public NullLibrary {
protected:
    void SetUp() override {
        NullLibrary::SetUp();
        kwDepthStateLock = 0;
        // Makes the first switch of a test reach the device, whatever state an earlier test left
        // cached.
        kwDepthState = kKwDepthResend;
    }
    void TearDown() override {
        kwDepthStateLock = 0;
        NullLibrary::TearDown();
    }
};

TEST_F(KwDepthStateSwitches, EachSwitchSetsItsDeviceStates) {
    kwSetAlphaTestDepthState();
    EXPECT_EQ(State(rc::kRsAlphaTestEnable), 1u);
    EXPECT_EQ(State(rc::kRsAlphaFunc), kwCompareFromCode(4));
    EXPECT_EQ(State(rc::kRsAlphaRef), 64u);
    EXPECT_EQ(State(rc::kRsZWriteEnable), 1u);
    EXPECT_EQ(State(rc::kRsZFunc), kwCompareFromCode(1));

    // Follows the alpha test switch, so the 0 in kRsAlphaTestEnable shows that this one turns the
    // test off again.
    kwSetTranslucentDepthState();
    EXPECT_EQ(kwDepthState, kKwDepthTranslucent);
    EXPECT_EQ(State(rc::kRsAlphaTestEnable), 0u);
    EXPECT_EQ(State(rc::kRsZEnable), 1u);
    EXPECT_EQ(State(rc::kRsZWriteEnable), 0u);
    EXPECT_EQ(State(rc::kRsZFunc), kwCompareFromCode(3));

    kwSetOpaqueDepthState();
    EXPECT_EQ(kwDepthState, kKwDepthOpaque);
    EXPECT_EQ(State(rc::kRsZWriteEnable), 1u);
    EXPECT_EQ(State(rc::kRsZFunc), kwCompareFromCode(1));
}

TEST_F(KwDepthStateSwitches, CachedStateSkipsTheDeviceAndReapplyResendsIt) {
    kwSetOpaqueDepthState();
    device_->SetRenderState(rc::kRsZWriteEnable, 0);  // someone touched the device directly
    kwSetOpaqueDepthState();
    EXPECT_EQ(State(rc::kRsZWriteEnable), 0u) << "an unchanged state is not sent again";
    kwReapplyDepthState();
    EXPECT_EQ(kwDepthState, kKwDepthOpaque);
    EXPECT_EQ(State(rc::kRsZWriteEnable), 1u);
}

TEST_F(KwDepthStateSwitches, LockFreezesEverySwitch) {
    kwSetOpaqueDepthState();
    // From here the cache and the device must both keep the opaque values; even the reapply, which
    // otherwise resends, is blocked.
    kwDepthStateLock = 1;
    kwSetTranslucentDepthState();
    kwSetAlphaTestDepthState();
    kwReapplyDepthState();
    EXPECT_EQ(kwDepthState, kKwDepthOpaque);
    EXPECT_EQ(State(rc::kRsZWriteEnable), 1u);
    EXPECT_EQ(State(rc::kRsAlphaTestEnable), 0u);
}

} // namespace
} // namespace drawstatetest
