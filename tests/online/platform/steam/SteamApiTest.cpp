#include <gtest/gtest.h>

#include "platform/steam/SteamApi.h"
#include "tests/support/OnlineTestSupport.h"

namespace {

struct StatsReceivedForTest {
    static constexpr int k_iCallback = 1101;
    uint64_t gameId;
    int32_t result;
};

class SteamListener {
public:
    SteamListener() : connected_(this, &SteamListener::OnConnected), overlay_(this, &SteamListener::OnOverlay) {}
    void OnConnected(SteamServersConnected_t*) { ++connected; }
    void OnOverlay(GameOverlayActivated_t* notice) { lastOverlay = notice->active; ++overlays; }
    void OnStats(StatsReceivedForTest* result, bool ioFailure) {
        ++results;
        lastResult = result->result;
        lastIoFailure = ioFailure;
    }
    int connected = 0, overlays = 0, results = 0, lastOverlay = -1, lastResult = 0;
    bool lastIoFailure = false;
    CCallResult<SteamListener, StatsReceivedForTest> statsCall;

private:
    CCallback<SteamListener, SteamServersConnected_t> connected_;
    CCallback<SteamListener, GameOverlayActivated_t> overlay_;
};

class SteamLocalTest : public ::testing::Test {
protected:
    // Names of other users come from the store: keep it in a scratch folder.
    odytest::TempDir dataDir_;
    onlinetest::OnlineScopedEnv data_{"XDG_DATA_HOME", dataDir_.path().string()};

    void SetUp() override { ASSERT_TRUE(SteamAPI_Init()); }
    void TearDown() override { SteamAPI_Shutdown(); }
};

TEST_F(SteamLocalTest, LocalUserIsLoggedOnWithAStableId) {
    EXPECT_TRUE(SteamUser()->BLoggedOn());
    const CSteamID id = SteamUser()->GetSteamID();
    EXPECT_NE(id.GetAccountID(), 0u);
    EXPECT_EQ(id.GetAccountID(), static_cast<uint32_t>(id.ConvertToUint64()));
    EXPECT_EQ(SteamUser()->GetSteamID(), id);
    EXPECT_STRNE(SteamFriends()->GetPersonaName(), "");
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(id), SteamFriends()->GetPersonaName());
    EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(CSteamID(42)), "");
    EXPECT_EQ(SteamLocal_AccountIdFor("alice"), SteamLocal_AccountIdFor("alice"));
    EXPECT_NE(SteamLocal_AccountIdFor("alice"), SteamLocal_AccountIdFor("bob"));
}

TEST_F(SteamLocalTest, NoticesArriveOnlyInsideRunCallbacksAndStopAfterUnregistering) {
    int before = 0;
    {
        SteamListener listener;
        SteamServersConnected_t connected{};
        SteamLocal_PostCallback(k_iSteamServersConnected, &connected, sizeof connected);
        GameOverlayActivated_t overlay{1};
        SteamLocal_PostCallback(k_iGameOverlayActivated, &overlay, sizeof overlay);
        EXPECT_EQ(listener.connected, 0);
        SteamAPI_RunCallbacks();
        EXPECT_EQ(listener.connected, 1);
        EXPECT_EQ(listener.overlays, 1);
        EXPECT_EQ(listener.lastOverlay, 1);
        SteamAPI_RunCallbacks();
        EXPECT_EQ(listener.connected, 1);

        // A payload of the wrong size is dropped, not read.
        uint8_t shortPayload = 0;
        SteamLocal_PostCallback(k_iSteamServerConnectFailure, &shortPayload, 1);
        SteamLocal_PostCallback(k_iGameOverlayActivated, &shortPayload, 0);
        SteamAPI_RunCallbacks();
        EXPECT_EQ(listener.overlays, 1);
        before = listener.connected;
    }
    // The listener is gone; a notice for it must not reach freed memory.
    SteamServersConnected_t connected{};
    SteamLocal_PostCallback(k_iSteamServersConnected, &connected, sizeof connected);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(before, 1);
}

TEST_F(SteamLocalTest, CallResultRunsOnceForItsOwnCall) {
    SteamListener listener;
    const SteamAPICall_t call = SteamLocal_NewCall();
    const SteamAPICall_t other = SteamLocal_NewCall();
    EXPECT_NE(call, other);
    listener.statsCall.Set(call, &listener, &SteamListener::OnStats);
    EXPECT_TRUE(listener.statsCall.IsActive());

    StatsReceivedForTest payload{1, 7};
    SteamLocal_PostCallResult(other, StatsReceivedForTest::k_iCallback, &payload, sizeof payload, false);
    SteamLocal_PostCallResult(call, StatsReceivedForTest::k_iCallback, &payload, sizeof payload, true);
    SteamLocal_PostCallResult(call, StatsReceivedForTest::k_iCallback, &payload, sizeof payload, false);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.results, 1);
    EXPECT_EQ(listener.lastResult, 7);
    EXPECT_TRUE(listener.lastIoFailure);
    EXPECT_FALSE(listener.statsCall.IsActive());
}

TEST_F(SteamLocalTest, NothingIsDeliveredAfterShutdown) {
    SteamListener listener;
    SteamServersConnected_t connected{};
    SteamLocal_PostCallback(k_iSteamServersConnected, &connected, sizeof connected);
    SteamAPI_Shutdown();
    SteamAPI_RunCallbacks();
    ASSERT_TRUE(SteamAPI_Init());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(listener.connected, 0);
}

} // namespace
