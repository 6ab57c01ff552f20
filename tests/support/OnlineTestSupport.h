/*
 * Gives each test its own data folder, a zeroed save block and a freshly started service. The
 * folder is in the environment before set-up runs, and the block is bound before the service
 * starts. Teardown goes the other way: the singletons first, then the block's binding, then the
 * service. The helpers write straight into the bound block, so a test can prepare the bytes the
 * service code reads.
 */
#pragma once
// A scratch user data folder and a started online service for each test; the
// service's singletons are torn down between tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/steam/Achievements.h"
#include "platform/steam/Leaderboards.h"
#include "platform/steam/OnlineSaveBlock.h"
#include "platform/steam/SteamApi.h"
#include "platform/steam/SteamClient.h"
#include "platform/steam/SteamLocalStore.h"
#include "tests/support/TestSupport.h"

namespace onlinetest {

// Sets an environment variable for the object's lifetime. An empty optional means it was not set
// before, so it is removed again instead of being left as an empty string.
class OnlineScopedEnv {
public:
    OnlineScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~OnlineScopedEnv() {
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    OnlineScopedEnv(const OnlineScopedEnv&) = delete;
    OnlineScopedEnv& operator=(const OnlineScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a literal does.
    const char* name_;
    std::optional<std::string> previous_;
};

inline void OnlineTearDownObjects() {
    VKCLB::DestroyInstance();
    VKCWAchievement::DestroyInstance();
    TavikSteamClient::DestroyInstance();
}

class OnlineTest : public ::testing::Test {
protected:
    OnlineTest() : data_("XDG_DATA_HOME", dir_.path().string()) {}
    void SetUp() override {
        block.assign(kSaveBlockSize, 0);
        OnlineSaveBlockBind(block.data(), block.size());
        ASSERT_TRUE(SteamStartup(TavikSteamClient::GetInstance()));
    }
    void TearDown() override {
        OnlineTearDownObjects();
        OnlineSaveBlockBind(nullptr, 0);
        SteamAPI_Shutdown();
        SteamAccountId = 0;
    }
    // What a new run of the game sees: every object and the store start afresh.
    void Restart() {
        OnlineTearDownObjects();
        SteamAPI_Shutdown();
        ASSERT_TRUE(SteamStartup(TavikSteamClient::GetInstance()));
    }
    uint64_t LocalUser() const { return SteamUser()->GetSteamID().ConvertToUint64(); }

    // Save-block fields, written little-endian at their byte offsets.
    void PutU32(size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void PutTime(size_t offset, int minutes, int seconds, int hundredths) {
        block[offset] = static_cast<uint8_t>(minutes);
        block[offset + 1] = static_cast<uint8_t>(seconds);
        block[offset + 2] = static_cast<uint8_t>(hundredths);
    }
    void SetOwner(uint32_t owner) { PutU32(13472, owner); }
    // Records are 196 bytes apart from byte 56: stage 2 starts at 448, with its score at 468 to
    // 471 and its time at 472 to 474. A negative score is stored as its two's complement bits.
    void SetStage(int stage, int32_t score, int minutes, int seconds, int hundredths) {
        const size_t record = 56 + 196 * static_cast<size_t>(stage);
        PutU32(record + 20, static_cast<uint32_t>(score));
        PutTime(record + 24, minutes, seconds, hundredths);
    }

    // Declared before the variable's guard, which needs its path; destruction runs in reverse, so
    // the variable is restored before the folder object goes.
    odytest::TempDir dir_;
    OnlineScopedEnv data_;
    std::vector<uint8_t> block;
};

} // namespace onlinetest
