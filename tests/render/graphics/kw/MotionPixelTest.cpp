// Pictures of posed chunk models on the GL device: a tool-built two-node tree
// (a blue hub and a red arm cube) read from chunk files with its "KMDM"
// motions, drawn through the motion draw at two frames of one motion and as a
// blend of two motions; and the constant material colour in place of a
// material chunk's colour.
#include <gtest/gtest.h>

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwMotion.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tools/chunk/ChunkBuild.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace motionpixeltest {
namespace {

namespace rc = Runix::RenderCore;
using odytest::GlTestContext;
using odytest::PixelText;
using odytest::Rgba;

// A cube of the chunk tool drawn unlit in one flat material colour (opaque ARGB).
chunkbuild::ModelDesc FlatCube(float half, std::uint32_t argb) {
    chunkbuild::ModelDesc desc = chunkbuild::CubeModel(half);
    std::vector<chunkbuild::StripDesc> strips(6);
    for (std::uint16_t f = 0; f < 6; ++f)
        for (std::uint16_t c = 0; c < 4; ++c) strips[f].vertices.push_back({static_cast<std::uint16_t>(f * 4 + c), 0, 0});
    // Material chunk colour bytes, low to high: data word 1 low (blue), word 0
    // high (green), word 0 low (red), word 1 high (alpha).
    const auto b = [&](int shift) { return static_cast<std::uint16_t>((argb >> shift) & 0xFFu); };
    desc.polygonWords = {17, 2, static_cast<std::uint16_t>((b(8) << 8) | b(16)), static_cast<std::uint16_t>((b(24) << 8) | b(0))};
    const auto s = chunkbuild::StripChunk(64, 1, strips);  // flag bit 0: unlit
    desc.polygonWords.insert(desc.polygonWords.end(), s.begin(), s.end());
    desc.polygonWords.push_back(0xFF);
    return desc;
}

void* ReadOneChunk(const std::string& stream) {
    std::size_t offset = 0;
    char tag[4];
    return kwReadChunk(stream.data(), stream.size(), &offset, tag);
}

// A rotation-about-Z motion of the two-node tree: the hub turns by the keys,
// the arm keeps its own values (no keys on its track).
std::string TurnMotion(const std::vector<std::pair<std::uint32_t, std::int32_t>>& keys) {
    chunkbuild::MotionDesc d;
    d.frameCount = 20;
    d.typeBits = kKwMotionAngles;
    d.trackWord = 1;
    std::vector<chunkbuild::MotionKeyDesc> hub;
    for (const auto& [frame, angle] : keys) hub.push_back({frame, {0.0f, 0.0f, static_cast<float>(angle), 0.0f}});
    d.tracks = {{hub}, {{}}};
    return chunkbuild::MotionChunk(d);
}

constexpr float kArmReach = 0.6f;

class MotionPixels : public ::testing::Test {
protected:
    MotionPixels() : ctx_(64, 64) {}
    void SetUp() override {
        if (!ctx_.ok()) GTEST_SKIP() << "no GL 3.3 context: " << ctx_.error();
        library_.emplace(ctx_);
        chunkbuild::TreeDesc tree;
        tree.models = {FlatCube(0.12f, 0xFF0000FFu), FlatCube(0.12f, 0xFFFF0000u)};
        chunkbuild::NodeDesc hub;
        hub.model = 0;
        hub.position = {0.0f, 0.0f, 0.5f};
        hub.child = 1;
        chunkbuild::NodeDesc arm;
        arm.model = 1;
        arm.position = {kArmReach, 0.0f, 0.0f};
        tree.nodes = {hub, arm};
        root_ = static_cast<KwObject*>(ReadOneChunk(chunkbuild::ObjectTreeChunk(tree)));
        turn_ = static_cast<KwMotion*>(ReadOneChunk(TurnMotion({{0, 0}, {10, 0x4000}})));
        still_ = static_cast<KwMotion*>(ReadOneChunk(TurnMotion({{0, 0}})));
        up_ = static_cast<KwMotion*>(ReadOneChunk(TurnMotion({{0, 0x4000}})));
        ASSERT_NE(root_, nullptr);
        ASSERT_NE(turn_, nullptr);
        ASSERT_NE(still_, nullptr);
        ASSERT_NE(up_, nullptr);
    }
    void TearDown() override {
        if (!ctx_.ok()) return;
        kwFreeChunk(root_);
        kwFreeChunk(turn_);
        kwFreeChunk(still_);
        kwFreeChunk(up_);
        kwDrawControlFlags = 0;
        kwInitMaterialDefaults();
        library_.reset();
    }
    void Clear() {
        ctx_.device()->Clear(rc::kClearTarget | rc::kClearDepth, 0xFF000000u, 1.0f, 0);
        kwResetMatrixStack();
        kwResetChunkDrawState();
    }
    // The pixel under clip-space (x, y).
    Rgba At(float x, float y) const {
        return ctx_.Pixel(static_cast<std::uint32_t>((x + 1.0f) * 32.0f), static_cast<std::uint32_t>((1.0f - y) * 32.0f));
    }
    // Where the arm's centre lies with the hub turned by `angle` about Z, by the
    // matrix library's own rotation.
    static KwVector ArmAt(Angle angle) {
        KwMatrix m;
        kwMakeRotationZMatrix(&m, angle);
        const KwVector arm{kArmReach, 0.0f, 0.0f};
        KwVector out{};
        kwTransformPoint(&m, &out, &arm, 1);
        return out;
    }
    static bool IsRed(const Rgba& p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; }
    static bool IsBlue(const Rgba& p) { return p[2] > 200 && p[0] < 40 && p[1] < 40; }
    static bool IsBlack(const Rgba& p) { return p[0] + p[1] + p[2] < 20; }
    // The hub in the middle, the arm where `angle` puts it and nowhere at the
    // other angles listed.
    void ExpectArmAt(Angle angle, const std::vector<Angle>& notAt, const char* what) {
        EXPECT_TRUE(IsBlue(At(0.0f, 0.0f))) << what << " hub " << PixelText(At(0.0f, 0.0f));
        const KwVector arm = ArmAt(angle);
        EXPECT_TRUE(IsRed(At(arm.x, arm.y))) << what << " arm at " << arm.x << ", " << arm.y << " "
                                              << PixelText(At(arm.x, arm.y));
        for (Angle other : notAt) {
            const KwVector away = ArmAt(other);
            EXPECT_TRUE(IsBlack(At(away.x, away.y)))
                << what << " nothing at angle " << other << ": " << PixelText(At(away.x, away.y));
        }
    }

    GlTestContext ctx_;
    std::optional<odytest::KwLibraryScope> library_;
    KwObject* root_ = nullptr;
    KwMotion* turn_ = nullptr;
    KwMotion* still_ = nullptr;
    KwMotion* up_ = nullptr;
};

TEST_F(MotionPixels, TwoFramesOfOneMotion) {
    // Frame 2.5 of a quarter turn over ten frames: a sixteenth of a turn
    // (0x1000); frame 10: the last key, a quarter turn.
    Clear();
    kwDrawMotion(turn_, root_, 2.5f);
    ExpectArmAt(0x1000, {0x0000 - 0x1000, 0x4000}, "frame 2.5");
    Clear();
    kwDrawMotion(turn_, root_, 10.0f);
    ExpectArmAt(0x4000, {0x0000, 0x2000}, "frame 10");
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
}

TEST_F(MotionPixels, BlendOfTwoMotions) {
    const KwMotionPair pair{still_, up_, 0.0f, 0.0f};
    const struct {
        float blend;
        Angle angle;
        std::vector<Angle> notAt;
    } cases[] = {
        {0.0f, 0x0000, {0x2000, 0x4000}},
        {0.5f, 0x2000, {0x0000, 0x4000}},
        {1.0f, 0x4000, {0x0000, 0x2000}},
    };
    for (const auto& c : cases) {
        Clear();
        kwDrawBlendedChunkMotion(&pair, root_, c.blend);
        ExpectArmAt(c.angle, c.notAt, ("blend " + std::to_string(c.blend)).c_str());
    }
}

TEST_F(MotionPixels, ConstantMaterialColourReplacesOrAddsToTheChunkColour) {
    const struct {
        std::uint32_t flags;
        float colour[4];  // alpha, red, green, blue
        bool red, green, blue;
    } cases[] = {
        {0x00, {1, 0, 1, 0}, false, false, true},   // off: the hub's own blue
        {0x10, {1, 0, 1, 0}, false, true, false},   // replaced: green
        {0x10, {1, 1, 0, 0}, true, false, false},   // replaced: red stays red
        {0x20, {0, 1, 0, 0}, true, false, true},    // added: blue + red
    };
    for (const auto& c : cases) {
        Clear();
        kwDrawControlFlags = c.flags;
        SetConstantMaterialColor(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        kwDrawMotion(still_, root_, 0.0f);
        kwDrawControlFlags = 0;
        const Rgba hub = At(0.0f, 0.0f);
        EXPECT_EQ(hub[0] > 200, c.red) << c.flags << " " << PixelText(hub);
        EXPECT_EQ(hub[1] > 200, c.green) << c.flags << " " << PixelText(hub);
        EXPECT_EQ(hub[2] > 200, c.blue) << c.flags << " " << PixelText(hub);
    }
    EXPECT_FLOAT_EQ(kwConstantMaterialColour[1], 1.0f);
    EXPECT_FLOAT_EQ(kwConstantMaterialColour[0], 0.0f);
}

} // namespace
} // namespace motionpixeltest
