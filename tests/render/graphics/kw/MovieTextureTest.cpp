/*
 * Plays a generated red movie through a sound manager's movie player and reads one texel of the
 * resulting device texture back to check its byte order.
 */
#include <gtest/gtest.h>

#include "graphics/kw/KwMovieTexture.h"
#include "graphics/rendercore/RenderCore.h"
#include "platform/sound/MoviePlayer.h"
#include "platform/sound/SoundManager.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MovieTestUtil.h"
#include "tests/support/SoundTestUtil.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace {

using namespace Runix::Movie;

// A played movie's frames land in a device texture in the A8R8G8B8 layout:
// the red test movie reads back as red in the texture's B, G, R, A bytes.
TEST(MovieTexture, FramesOfAPlayingMovieReachADeviceTexture) {
    soundtest::ManualKit kit;
    odytest::GlTestContext gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    odytest::TempDir dir;
    const std::string movie = (dir.path() / "red.sfd").string();
    ASSERT_TRUE(movietest::WriteMpeg1Movie(movie, 8, 25, 64, 48, false));

    // The hooks are set apart from any player, so they go in before the player exists and are
    // emptied by hand at the end.
    kwInstallMovieTextureHooks();
    std::unique_ptr<Runix::Sound::SoundManager> mgr{Runix::Sound::CreateSoundManager()};
    mgr->Init(nullptr, nullptr);
    MoviePlayer* p = mgr->CreateMoviePlayer();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->OpenFile(movie, nullptr));
    ASSERT_TRUE(p->Play(0));
    ASSERT_TRUE(soundtest::PumpUntil([&] { return p->GetFrameTexture() != nullptr; }, [&] { mgr->Server(); }));

    Runix::RenderCore::Texture* texture = p->GetFrameTexture();
    Runix::RenderCore::TextureLock lock;
    ASSERT_TRUE(texture->Lock(0, &lock, 0));
    // Row 20, column 30 lies inside the 64 x 48 picture. Rows are stepped by the lock's pitch,
    // since a row may be longer than 64 * 4 bytes.
    const uint8_t* texel = static_cast<const uint8_t*>(lock.data) + 20 * lock.pitch + 30 * 4;
    // MPEG-1 is lossy, so the colours get bounds, not exact values.
    EXPECT_LT(texel[0], 90) << "blue";
    EXPECT_GT(texel[2], 150) << "red";
    EXPECT_EQ(texel[3], 255);
    texture->Unlock();

    p->Close();
    mgr->ReleaseMoviePlayer(p);
    mgr->Server();
    mgr->Finish();
    SetMovieTextureHooks({});
}

} // namespace
