// The motion machine on tool-built model and motion files: the play modes,
// the cross-fade and its capture, chaining, carry frames, release, and the
// motions that have no frames or no data.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using namespace playertest;

// Motion numbers of the fixture.
enum : std::uint16_t { TenFrames = 0, TenMore = 1, OneFrame = 2, Twenty = 4, NoFrames = 5, Wide = 6, Unwrap = 8 };
// Model numbers.
enum : std::int16_t { Body = 0, Cube = 40, Chain = 41 };

// Rows: {motion, model, mode, next, zero, blend step, speed}.
const MotionLinkRow Rows[] = {
    {TenFrames, Body, 3, 0, 0, 1.0f, 1.0f},   // 0 loop
    {TenMore, Body, 4, 0, 0, 1.0f, 2.0f},     // 1 once, then row 0
    {OneFrame, Body, 3, 2, 0, 1.0f, 1.0f},    // 2 a one-frame loop
    {3, Body, 10, 3, 0, 1.0f, 1.0f},          // 3 no motion in the slot
    {TenFrames, Body, 11, 4, 0, 0.25f, 1.0f}, // 4 running cycle
    {Twenty, Body, 11, 5, 0, 0.25f, 1.0f},    // 5 faster running cycle
    {TenFrames, Body, 6, 6, 0, 1.0f, 4.0f},   // 6 once and hold
    {TenFrames, Body, 7, 0, 0, 1.0f, 1.0f},   // 7 backwards, then row 0
    {TenFrames, Body, 8, 8, 0, 1.0f, 1.0f},   // 8 backwards and hold
    {TenFrames, Body, 9, 0, 0, 1.0f, 4.0f},   // 9 once, then the stored next row
    {TenFrames, Body, 5, 4, 0, 1.0f, 4.0f},   // 10 once, then blend into row 4
    {TenFrames, Body, 12, 0, 0, 1.0f, 9.0f},  // 11 once at the motion speed
    {TenFrames, Body, 13, 12, 0, 1.0f, 0.0f}, // 12 frame from outside
    {TenMore, Cube, 3, 13, 0, 0.5f, 1.0f},    // 13 another model
    {NoFrames, Body, 11, 14, 0, 0.5f, 1.0f},  // 14 a motion without frames
    {TenFrames, Body, 5, 13, 0, 1.0f, 4.0f},  // 15 once, then a row of another model
    {Wide, Chain, 3, 16, 0, 1.0f, 1.0f},      // 16 a motion of 112 nodes
    {Wide, Chain, 3, 17, 0, 0.5f, 1.0f},      // 17 the same, blended into
    {Unwrap, Cube, 3, 18, 0, 0.5f, 1.0f},     // 18 angles across the wrap
    {TenFrames, Body, 10, 19, 0, 1.0f, 1.0f}, // 19 loop at the character's speed
};
constexpr std::uint32_t RowCount = sizeof Rows / sizeof Rows[0];

chunkbuild::MotionDesc AngleMotion(std::int32_t from, std::int32_t to) {
    chunkbuild::MotionDesc m;
    m.frameCount = 10;
    m.typeBits = 0x2;
    m.trackWord = 1;
    m.tracks = {{{{0, {0, 0, static_cast<float>(from), 0}}, {9, {0, 0, static_cast<float>(to), 0}}}}};
    return m;
}

class PlayerMotionTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        playerbuild::ModelFileDesc models = playerbuild::SampleLeadModels();
        models.entries.resize(1);
        playerbuild::ModelFileDesc cube;
        cube.tree = chunkbuild::CubeTree(1.0f);
        cube.entries = {{Cube, 0, 0}};
        playerbuild::ModelFileDesc chain;
        for (int i = 0; i < 112; ++i) {
            chunkbuild::NodeDesc node;
            node.child = i + 1 < 112 ? i + 1 : -1;
            chain.tree.nodes.push_back(node);
        }
        chain.entries = {{Chain, 0, 0}};
        playerbuild::MotionFileDesc motions;
        motions.motions = {
            playerbuild::TurningMotion(10, 31, 900.0f),  playerbuild::TurningMotion(10, 31, -900.0f),
            playerbuild::TurningMotion(1, 31, 0.0f),     playerbuild::TurningMotion(20, 31, 1900.0f),
            playerbuild::TurningMotion(0, 31, 0.0f),     playerbuild::TurningMotion(10, 112, 100.0f),
            AngleMotion(0xFF00, 0xFF00),
        };
        motions.entries = {{TenFrames, 31, 0, 0}, {TenMore, 31, 1, 0}, {OneFrame, 31, 2, 0}, {Twenty, 31, 3, 0},
                           {NoFrames, 31, 4, 0},  {Wide, 112, 5, 0},  {Unwrap, 1, 6, 0}};
        for (const auto& desc : {models, cube, chain}) Register(DecodeModels(desc));
        Register(DecodeMotions(motions));
        // The new motion of the wrap row: 0x0100 about z, 0x200 units on from 0xFF00.
        playerbuild::MotionFileDesc wrap;
        wrap.motions = {AngleMotion(0x0100, 0x0100)};
        wrap.entries = {{9, 1, 0, 0}};
        Register(DecodeMotions(wrap));
    }
    void TearDown() override {
        PlayerMotionUpdateRelease();
        for (PlayerFile* f : files_) FreeFile(f);
        PlayerTest::TearDown();
    }
    void Register(PlayerFile* file) {
        ASSERT_NE(file, nullptr);
        files_.push_back(file);
        for (std::uint32_t i = 0; i < file->entryCount; ++i) {
            const PlayerFileEntry& e = file->entries[i];
            if (file->kind == PlayerFileModels) {
                PlayerModelTable[e.number].model = static_cast<KwObject*>(e.object);
            } else {
                PlayerMotionTable[e.number] = {static_cast<std::uint16_t>(e.number),
                                               static_cast<std::uint16_t>(e.nodeCount),
                                               static_cast<KwMotion*>(e.object)};
            }
        }
    }
    // A started state playing `row` at `frame`.
    void Start(int row, float frame = 0.0f) {
        PlayerMotionUpdateRelease();
        s_ = {};
        s_.linkTable = Rows;
        s_.linkRowCount = RowCount;
        s_.speedScaleA = &speedA_;
        s_.speedScaleB = &speedB_;
        s_.requestedRow = static_cast<std::uint16_t>(row);
        PlayerMotionUpdate(&s_);  // the loader's update: allocation
        ASSERT_NE(s_.blend, nullptr);
        // Enters the row, through a cross-fade from its own first pose when it has a blend step.
        for (int i = 0; i < 8 && s_.playState <= 2; ++i) PlayerMotionUpdate(&s_);
        ASSERT_EQ(s_.playState, s_.linkTable[row].playMode);
        s_.frame = frame;
    }
    void PlayerMotionUpdateRelease() {
        if (!s_.blend) return;
        s_.playState = 15;
        PlayerMotionUpdate(&s_);
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) PlayerMotionUpdate(&s_);
    }
    // The rotation keys of a blend node.
    const KwAngleKey* BlendAngles(std::uint32_t node) const {
        return static_cast<const KwAngleKey*>(kwMotionNodeKeys(&s_.blend->motion, node)[1]);
    }

    PlayerMotionState s_{};
    float speedA_ = 1.0f;
    float speedB_ = 1.0f;
    std::vector<PlayerFile*> files_;
};

TEST_F(PlayerMotionTest, TheStartAllocatesTheBlendAndTheNextUpdateEntersTheRow) {
    s_ = {};
    s_.linkTable = Rows;
    s_.linkRowCount = RowCount;
    s_.requestedRow = 6;
    PlayerMotionUpdate(&s_);
    EXPECT_EQ(s_.playState, 1);
    EXPECT_EQ(s_.currentRow, 6);
    ASSERT_NE(s_.blend, nullptr);
    EXPECT_EQ(s_.blend->motion.frameCount, 2u);
    PlayerMotionUpdate(&s_);
    EXPECT_EQ(s_.playState, 6);
    EXPECT_FLOAT_EQ(s_.frame, 0.0f);
    EXPECT_EQ(s_.framesInRow, 0);
}

TEST_F(PlayerMotionTest, EachPlayModeStepsAndWrapsAsItsRowSays) {
    struct Case {
        const char* what;
        int row;
        float frame;
        float speedA, speedB;
        int steps;
        float frameAfter;
        int stateAfter;
        int rowAfter;
        std::uint16_t flagsAfter;
    };
    const Case cases[] = {
        {"loop wraps forward by the last frame", 0, 8.0f, 1, 1, 1, 0.0f, 3, 0, 0},
        {"loop keeps going", 0, 2.5f, 1, 1, 2, 4.5f, 3, 0, 0},
        {"once: one update before the end", 1, 5.0f, 1, 1, 1, 7.0f, 4, 1, PlayerMotionEndsNext},
        {"once: on to the next row", 1, 5.0f, 1, 1, 2, 0.0f, 3, 0, PlayerMotionEnded},
        {"hold at the last frame", 6, 4.0f, 1, 1, 2, 9.0f, 6, 6, PlayerMotionEnded},
        {"backwards, then the next row", 7, 0.5f, 1, 1, 1, 0.0f, 3, 0, PlayerMotionEnded},
        {"backwards and hold", 8, 0.5f, 1, 1, 1, 0.0f, 8, 8, PlayerMotionEnded},
        {"character's speed wraps by the frame count", 19, 9.0f, 2, 1, 1, 1.0f, 10, 19, 0},
        {"motion speed", 4, 9.5f, 1, 0.75f, 1, 0.25f, 11, 4, 0},
        {"motion speed, not times the row's", 11, 2.0f, 1, 3, 2, 8.0f, 12, 11, 0},
        {"frame from outside is only wrapped", 12, 25.0f, 1, 1, 1, 5.0f, 13, 12, 0},
        {"one frame: a still pose", 2, 0.0f, 1, 1, 5, 0.0f, 3, 2, 0},
        {"no motion: a still pose", 3, 0.0f, 1, 1, 5, 0.0f, 10, 3, 0},
        {"no frames: a still pose", 14, 0.0f, 1, 1, 5, 0.0f, 11, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        speedA_ = c.speedA;
        speedB_ = c.speedB;
        Start(c.row, c.frame);
        Step(c.steps);
        EXPECT_FLOAT_EQ(s_.frame, c.frameAfter);
        EXPECT_EQ(s_.playState, c.stateAfter);
        EXPECT_EQ(s_.currentRow, c.rowAfter);
        EXPECT_EQ(s_.motionFlags, c.flagsAfter);
        PlayerMotionUpdateRelease();
    }
}

TEST_F(PlayerMotionTest, TheLoopWrapsBackwardsByTheWholeFrameCount) {
    const MotionLinkRow backwards[] = {{TenFrames, Body, 3, 0, 0, 1.0f, -1.0f}};
    s_ = {};
    s_.linkTable = backwards;
    s_.linkRowCount = 1;
    Step(2);
    s_.frame = 0.5f;
    Step();
    EXPECT_FLOAT_EQ(s_.frame, 9.5f);
    PlayerMotionUpdateRelease();
}

TEST_F(PlayerMotionTest, AChangeCrossFadesFromThePoseAtTheFrameToTheNewMotionsFirstPose) {
    Start(0, 4.5f);
    s_.requestedRow = 4;
    Step();
    // Captured at the change: a blend over the body's 31 nodes, position and rotation.
    ASSERT_EQ(s_.playState, 2);
    EXPECT_EQ(s_.currentRow, 4);
    EXPECT_FLOAT_EQ(s_.frame, 0.25f);
    EXPECT_EQ(s_.framesInRow, 0);
    const KwMotion& blend = s_.blend->motion;
    EXPECT_EQ(blend.nodeCount, 31u);
    EXPECT_EQ(blend.typeBits, kKwMotionPosition | kKwMotionAngles);
    EXPECT_EQ(kwMotionTrackCount(blend.trackWord), 2u);
    // Node 5 turns 900 over frames 0..9: half of it at 4.5; the new motion starts at 0.
    const KwAngleKey* turn = BlendAngles(5);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn[0].frame, 0u);
    EXPECT_EQ(turn[1].frame, 1u);
    EXPECT_EQ(turn[0].z, 450);
    EXPECT_EQ(turn[1].z, 0);
    // Only node 0 has position keys; the others have none in either motion.
    EXPECT_NE(kwMotionNodeKeys(&blend, 0)[0], nullptr);
    EXPECT_EQ(kwMotionNodeKeys(&blend, 5)[0], nullptr);
    float frame = 0.0f;
    EXPECT_EQ(PlayerMotionToDraw(&s_, &frame), &blend);

    // A request while blending waits for the blend's end.
    s_.requestedRow = 0;
    Step(2);
    EXPECT_EQ(s_.playState, 2);
    EXPECT_FLOAT_EQ(s_.frame, 0.75f);
    Step();
    EXPECT_EQ(s_.playState, 11);
    EXPECT_EQ(s_.blend->capturedNodes, 0u);
    EXPECT_EQ(kwMotionNodeKeys(&s_.blend->motion, 5)[1], nullptr);
    EXPECT_EQ(PlayerMotionToDraw(&s_, &frame), PlayerMotionTable[TenFrames].motion);
    // Row 0 has no blend step: it starts in the update that asks for it.
    Step();
    EXPECT_EQ(s_.playState, 3);
    EXPECT_EQ(s_.currentRow, 0);
}

TEST_F(PlayerMotionTest, ChangesWithoutACrossFade) {
    struct Case {
        const char* what;
        int from, to;
        bool skip;
    };
    const Case cases[] = {
        {"blend step 1", 4, 0, false},
        {"the caller's skip bit", 0, 4, true},
        {"another model", 0, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.from, 3.0f);
        s_.requestedRow = static_cast<std::uint16_t>(c.to);
        if (c.skip) s_.motionFlags |= PlayerMotionNoBlend;
        Step();
        EXPECT_EQ(s_.playState, Rows[c.to].playMode) << "started in the update of the change";
        EXPECT_EQ(s_.currentRow, c.to);
        EXPECT_EQ(s_.blend->capturedNodes, 0u);
        PlayerMotionUpdateRelease();
    }
}

TEST_F(PlayerMotionTest, TwoRunningCyclesCarryTheFrameInProportion) {
    Start(4, 3.0f);
    s_.requestedRow = 5;
    Step();
    // 0.1 x 20 + 20 x (10 - 3) / 10
    EXPECT_FLOAT_EQ(s_.carryFrame, 16.0f);
    Step(3);
    EXPECT_EQ(s_.playState, 11);
    EXPECT_FLOAT_EQ(s_.frame, 16.0f);
    EXPECT_FLOAT_EQ(s_.carryFrame, 0.0f);
    // The blend's second key was taken at the carried frame: 1900 x 16 / 19.
    // (The row after it plays on from there.)
    Step();
    EXPECT_FLOAT_EQ(s_.frame, 17.0f);
    // From a cycle whose motion has no frames the carry stays finite.
    Start(14);
    s_.requestedRow = 4;
    Step();
    EXPECT_TRUE(std::isfinite(s_.carryFrame));
}

TEST_F(PlayerMotionTest, ChainedRowsBlendIntoTheirNextRowOrEnterItDirectly) {
    // Mode 5 into a row of the same model: a cross-fade.
    Start(10, 4.0f);
    Step(2);
    EXPECT_EQ(s_.currentRow, 4);
    EXPECT_EQ(s_.requestedRow, 4);
    EXPECT_EQ(s_.playState, 2);
    EXPECT_FLOAT_EQ(s_.frame, 0.25f);
    EXPECT_EQ(s_.nextRow, 4);
    // Mode 5 into a row of another model: entered at once.
    Start(15, 4.0f);
    Step(2);
    EXPECT_EQ(s_.currentRow, 13);
    EXPECT_EQ(s_.playState, 3);
    EXPECT_EQ(s_.motionFlags, PlayerMotionEnded);
    // Mode 9 follows the next row the caller stored while it played.
    Start(9, 4.0f);
    s_.nextRow = 6;
    Step(2);
    EXPECT_EQ(s_.currentRow, 6);
    EXPECT_EQ(s_.playState, 6);
    EXPECT_EQ(s_.motionFlags & PlayerMotionEnded, PlayerMotionEnded);
}

TEST_F(PlayerMotionTest, ABlendOfMoreThan111NodesKeepsTheFirst111AndFreesWhatItMade) {
    Start(16);
    const unsigned before = DiagnosticCount();
    s_.requestedRow = 17;
    Step();
    EXPECT_GT(DiagnosticCount(), before);
    ASSERT_EQ(s_.playState, 2);
    EXPECT_EQ(s_.blend->capturedNodes, static_cast<std::uint32_t>(PlayerBlendNodeLimit));
    EXPECT_NE(BlendAngles(110), nullptr);
    // The row changes its motion while the blend runs: the free still releases
    // every array the capture made.
    PlayerMotionTable[Wide].nodeCount = 3;
    Step();
    ASSERT_EQ(s_.playState, 3);
    for (int n = 0; n < PlayerBlendNodeLimit; ++n) EXPECT_EQ(BlendAngles(static_cast<std::uint32_t>(n)), nullptr) << n;
}

TEST_F(PlayerMotionTest, RotationKeysTakeTheShortWayAcrossTheWrap) {
    MotionLinkRow rows[] = {{Unwrap, Cube, 3, 0, 0, 1.0f, 1.0f}, {9, Cube, 3, 1, 0, 0.5f, 1.0f}};
    s_ = {};
    s_.linkTable = rows;
    s_.linkRowCount = 2;
    Step(2);
    s_.requestedRow = 1;
    Step();
    const KwAngleKey* turn = BlendAngles(0);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn[0].z, 0xFF00);
    EXPECT_EQ(turn[1].z, 0x10100);  // 0x200 on, not 0xFE00 back
    PlayerMotionUpdateRelease();
}

TEST_F(PlayerMotionTest, ReleaseFreesTheBlendAndEndBlendJumpsToTheRow) {
    Start(0, 2.0f);
    s_.requestedRow = 4;
    Step();
    ASSERT_EQ(s_.playState, 2);
    PlayerMotionEndBlend(&s_);
    EXPECT_EQ(s_.playState, 11);
    EXPECT_EQ(s_.blend->capturedNodes, 0u);
    s_.playState = 15;
    Step();
    EXPECT_EQ(s_.blend, nullptr);
    // A row outside the table is refused: the current row plays on.
    Start(0, 1.0f);
    const unsigned before = DiagnosticCount();
    s_.requestedRow = 500;
    Step();
    EXPECT_GT(DiagnosticCount(), before);
    EXPECT_EQ(s_.currentRow, 0);
    EXPECT_EQ(s_.playState, 3);
}

TEST_F(PlayerMotionTest, TeardownReleasesThePlayersBlend) {
    Task* task = MakePlayer(0, 0, 0);
    ASSERT_NE(task, nullptr);
    CharacterWork* cw = CharacterWorkOf(task);
    cw->motion.linkTable = Rows;
    cw->motion.linkRowCount = RowCount;
    PlayerMotionUpdate(&cw->motion);
    ASSERT_NE(cw->motion.blend, nullptr);
    PlayerTeardown(0);
    EXPECT_EQ(cw->motion.blend, nullptr);
    EXPECT_EQ(cw->motion.playState, 15);
}

} // namespace
