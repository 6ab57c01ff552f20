// The front end's frame switches the fog off for the menus, but leaves it as it
// is while the fog is kept (locked) by whoever set it.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"

namespace frontendfogkeeptest {
namespace {

using fetest::FrontEndTest;

TEST_F(FrontEndTest, TheFrameSwitchesFogOffUnlessTheFogIsKept) {
    Enter();
    // Whether the fog was on: turning its shader feature on changes nothing then.
    const auto fogWasOn = [] { return !kwSetShaderFeatureBits(kKwFeatureFog, true); };
    KwFogSettings& fog = kwFogSettings();
    const KwFogSettings saved = fog;
    for (const bool kept : {false, true}) {
        fog.lock = kept ? 1 : 0;
        kwSetFog(1, 10.0f, 500.0f, 0xFF808080u);
        Frame();
        EXPECT_EQ(fogWasOn(), kept) << "kept " << kept;
    }
    fog = saved;
    kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
}

} // namespace
} // namespace frontendfogkeeptest
