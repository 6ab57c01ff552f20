// The pet on screen: the body blend, type changes, springs, parts, model
// edits, the garden drawer's colour kinds and fade, and the face.
#include "src/Lumo/Lumo.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/gcmodel/GcModelBuild.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace lumotest {
namespace {

constexpr float BodyAt[3] = {0.0f, 0.0f, 0.0f};

// A body tree table of 40-node trees: a root with a chain of 39 nodes; nodes 1,
// 18, 21 and 27 carry a model of `vertices` code-41 vertices (x = the variant's
// value), node 2 is placed at x = the variant's value. Variant v of the own
// sets holds 10 v; the alternative child sets (entries 6 to 17) 1,000 + 10 v.
struct BodyTable {
    struct Model {
        std::vector<std::uint32_t> vertices;
        std::vector<std::uint16_t> polygons;
        KwModel model{};
    };
    std::vector<Model> models;
    std::vector<KwObject> nodes;
    std::vector<KwObject*> table;

    float ValueOf(int entry) const {
        const int v = entry % 6;
        return (entry >= 6 && entry < 18 ? 1000.0f : 0.0f) + 10.0f * static_cast<float>(v);
    }
    explicit BodyTable(int nodeCount = 40, int vertices = 2, int oddEntry = -1, int oddVertices = 0) {
        models.resize(ShapeTableEntries * 4);
        nodes.resize(ShapeTableEntries * nodeCount);
        for (int e = 0; e < ShapeTableEntries; ++e) {
            KwObject* tree = &nodes[e * nodeCount];
            int m = 0;
            for (int i = 0; i < nodeCount; ++i) {
                KwObject& n = tree[i];
                n = KwObject{0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
                if (i + 1 < nodeCount) n.child = &tree[i + 1];
                if (i == 2) n.position.x = ValueOf(e);
                if (i == 1 || i == 18 || i == 21 || i == 27) {
                    Model& model = models[e * 4 + m++];
                    const int count = e == oddEntry && i == 1 ? oddVertices : vertices;
                    model.vertices = {41u | ((1u + 6u * count) << 16), static_cast<std::uint32_t>(count) << 16};
                    for (int k = 0; k < count; ++k) {
                        const float p[6] = {ValueOf(e), 0, 0, 0, 1, 0};
                        for (float f : p) {
                            std::uint32_t w;
                            std::memcpy(&w, &f, 4);
                            model.vertices.push_back(w);
                        }
                    }
                    model.vertices.push_back(255);
                    model.polygons = {17, 2, 0xFFFF, 0xFFFF, 8, 7, 8, 9, 255};
                    model.model = {model.vertices.data(), model.polygons.data(), {0, 0, 0}, 0.0f,
                                   static_cast<std::uint32_t>(model.vertices.size()),
                                   static_cast<std::uint32_t>(model.polygons.size())};
                    n.model = &model.model;
                }
            }
            table.push_back(tree);
        }
    }
};

class PetBody : public Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_SaveNewGarden();
        GardenCurrentArea = AreaNeut;
    }
    void TearDown() override {
        Garden::TearDown();
        AL_ShapeTableSet(nullptr);
    }
    Task* MakePet(const BodyTable& body, int type, float axisA, float axisB, float growth, float childSet = 0.0f) {
        AL_ShapeTableSet(body.table.data());
        std::uint8_t* record = AL_PetRecord(0, slot_++);
        record[PetOff::Type] = static_cast<std::uint8_t>(type);
        record[PetOff::Genes] = 1;
        PetPutF(record, PetOff::AxisA, axisA);
        PetPutF(record, PetOff::AxisB, axisB);
        PetPutF(record, PetOff::Growth, growth);
        PetPutF(record, PetOff::AlignmentValue, childSet);
        return CreateLumo(record, 0, nullptr, BodyAt, 0);
    }
    int slot_ = 0;
};

// The second axis (record 168) picks variant 4/5, the first (172) 2/3, the
// weight g blends from variant 0: x0 = 0, x1 = 10, x2..x5 = 20..50.
TEST_F(PetBody, TheBlendOfTheVariants) {
    const BodyTable body;
    struct Case {
        int type;
        float a, b, g, expected;
    };
    const Case cases[] = {
        {5, 0.0f, 0.0f, 1.0f, 10.0f},  // both axes 0: 1e-6 each, the centre variant
        {5, -1.0f, 0.0f, 1.0f, 40.0f}, // negative: variant 4 with the magnitude
        {5, 1.0f, 0.0f, 1.0f, 50.0f},
        {5, 0.0f, -1.0f, 1.0f, 20.0f},
        {5, 0.5f, 0.5f, 1.0f, 25.0f},  // (20 + 30) / 2
        {5, 0.5f, 0.5f, 0.0f, 0.0f},   // weight 0: the base variant
        {2, 0.5f, 0.5f, 1.0f, 25.0f},  // a child with child set 0 stays with its own set
    };
    for (const Case& c : cases) {
        Task* task = MakePet(body, c.type, c.a, c.b, c.g);
        PetWork* pet = AL_PetWorkOf(task);
        ASSERT_NE(pet, nullptr);
        ASSERT_NE(pet->shape.root, nullptr) << c.type;
        const ShapeModel* model = pet->shape.nodes[1]->model;
        ASSERT_NE(model, nullptr);
        EXPECT_NEAR(model->savedPositions[0], c.expected, 1e-3) << c.a << " " << c.b << " " << c.g;
        EXPECT_NEAR(model->vertexData[0], c.expected, 1e-3) << "restored into the live vertices";
        EXPECT_NEAR(pet->shape.nodes[2]->position.x, c.expected, 1e-3) << "a node without model, flag bit 1";
    }
    // A child leaning on the second child set by half.
    Task* child = MakePet(body, 2, 0.0f, 0.0f, 1.0f, -0.5f);
    EXPECT_NEAR(AL_PetWorkOf(child)->shape.nodes[2]->position.x, 510.0f, 1e-2);
}

TEST_F(PetBody, TypeChangesAndRefusedTrees) {
    const BodyTable body;
    Task* task = MakePet(body, 5, 0, 0, 1);
    PetWork* pet = AL_PetWorkOf(task);
    for (int refused : {0, 1, 3, 4, 26}) {
        EXPECT_EQ(AL_ShapeChangeType(task, refused), 0) << refused;
        EXPECT_EQ(pet->record[PetOff::Type], 5);
    }
    for (int accepted : {2, 6, 25}) {
        EXPECT_EQ(AL_ShapeChangeType(task, accepted), 1) << accepted;
        EXPECT_EQ(pet->record[PetOff::Type], accepted);
        EXPECT_NE(pet->shape.root, nullptr);
        EXPECT_EQ(pet->face.eyeNodes[0], pet->shape.nodes[18]);
    }
    // Trees past 40 nodes and variants whose vertex counts differ are refused whole.
    const BodyTable longer(41);
    const BodyTable uneven(40, 2, 7, 3);
    for (const BodyTable* bad : {&longer, &uneven}) {
        const char* why = nullptr;
        EXPECT_FALSE(AL_ShapeTableCheck(bad->table.data(), ShapeTableEntries, &why));
        EXPECT_NE(why, nullptr);
        Task* refused = MakePet(*bad, 5, 0, 0, 1);
        ASSERT_NE(refused, nullptr) << "the pet lives on without a body";
        EXPECT_EQ(AL_PetWorkOf(refused)->shape.root, nullptr);
        LUMO(refused);
    }
}

// Damping computed above 0.999 is stored as 0.999 before the final mapping; a
// vertex at its row's reference point gets the base weight; a sudden move
// drags a vertex by at most its weight x 0.6 per axis.
TEST_F(PetBody, SpringsAreClamped) {
    BodyTable body;
    for (int e = 0; e < ShapeTableEntries; ++e) {
        float far = 100.0f;
        std::memcpy(&body.models[e * 4].vertices[2], &far, 4);
        float zero = 0.0f;
        std::memcpy(&body.models[e * 4].vertices[8], &zero, 4); // vertex 1 at x 0
        float y = 0.2f, z = 0.2f;                               // row 0's reference point
        std::memcpy(&body.models[e * 4].vertices[9], &y, 4);
        std::memcpy(&body.models[e * 4].vertices[10], &z, 4);
    }
    Task* task = MakePet(body, 5, 0, 0, 0);
    PetWork* pet = AL_PetWorkOf(task);
    ShapeModel* model = pet->shape.nodes[1]->model;
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->springs[0].damping, 1.0f - (1.0f - 0.999f) * 0.6f);
    EXPECT_FLOAT_EQ(model->springs[1].weight, AL_ShapeNodeParams[0].base);

    pet->flags |= PetFlagOnScreen | PetFlagSoftBody;
    AL_ShapeExec(task);
    const float before = model->vertexData[0];
    pet->head.position.x += 50.0f;
    AL_ShapeExec(task);
    EXPECT_LE(std::fabs(model->vertexData[0] - before), model->springs[0].weight * 0.6f + 1e-3f);
}

TEST_F(PetBody, PartSlotsAndTextureIds) {
    const BodyTable body;
    Task* task = MakePet(body, 5, 0, 0, 1);
    PetWork* pet = AL_PetWorkOf(task);
    AL_PartSet(task, 6, 5);
    EXPECT_EQ(pet->record[PetOff::Parts + 6], 5);
    EXPECT_NE(pet->shape.nodes[37]->partModel, nullptr);
    AL_PartSet(task, 6, 255);
    EXPECT_EQ(pet->record[PetOff::Parts + 6], 255);
    EXPECT_EQ(pet->shape.nodes[37]->partModel, nullptr);
    for (int id : {15, 16, 17}) {
        AL_PartSet(task, 6, id);
        EXPECT_EQ(pet->record[PetOff::Parts + 6], id) << "the record keeps the id";
        EXPECT_EQ(pet->shape.nodes[37]->partModel, nullptr);
    }
    AL_PartSet(task, 6, 21);
    EXPECT_EQ(pet->record[PetOff::Parts + 6], 255);

    // The first call saves the source ids; the second finds the slots taken.
    ShapeModel* eye = pet->shape.nodes[27]->model;
    const int source = eye->model.polygonList[5] & 0x1FFF;
    AL_SetModelTexId(eye, 3);
    const std::int16_t saved = eye->savedTex[0];
    EXPECT_EQ(saved, source);
    AL_SetModelTexId(eye, 4);
    EXPECT_EQ(eye->savedTex[0], saved);
    EXPECT_EQ(eye->model.polygonList[5] & 0x1FFF, 4);
    EXPECT_EQ(eye->model.polygonList[5] & 0xC000, 0) << "bits 14 and 15 kept";
}

TEST_F(PetBody, ScrollOffsetsWrap) {
    EXPECT_FLOAT_EQ(AL_ScrollWrap(256.0f), 256.0f);
    EXPECT_FLOAT_EQ(AL_ScrollWrap(256.5f), 0.5f);
    EXPECT_FLOAT_EQ(AL_ScrollWrap(-0.5f), 255.5f);
}

TEST_F(PetBody, ColourKindsAndFade) {
    AL_DrawState = {};
    AL_DrawState.modeFlags = 6;
    AL_DrawState.colourMode = 1;
    AL_SetColorKind(0, nullptr);
    EXPECT_EQ(AL_DrawState.colourMode, 0u);
    EXPECT_EQ(AL_DrawState.modeFlags, 6u) << "kind 0 leaves the flags";
    const GardenDrawState before = AL_DrawState;
    AL_SetColorKind(69, nullptr);
    EXPECT_EQ(std::memcmp(&before, &AL_DrawState, sizeof before), 0) << "kind 69 changes nothing";
    AL_SetColorKind(3, nullptr);
    EXPECT_EQ(AL_DrawState.modeFlags, 9u);
    EXPECT_EQ(AL_DrawState.overrideColour, AL_ColorTable[3]);
    AL_DrawState = {};

    EXPECT_EQ(AL_FadeAlpha(200, -1.0f), 0u);
    EXPECT_EQ(AL_FadeAlpha(0, 1.0f), 255u);
    EXPECT_EQ(AL_FadeAlpha(128, 0.0f), 128u);
}

// The angle keys at or after the last key stand at the last key's angles.
TEST_F(PetBody, AngleKeysPastTheLastKey) {
    const PetAngleKey keys[2] = {{0, 0, 0, 0}, {10, 1000, 2000, static_cast<std::uint16_t>(-1000)}};
    Angle out[3] = {};
    AL_MotionAngleHook(keys, 2, 5.0f, out);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[2], -500) << "signed keys, no wrap-around";
    AL_MotionAngleHook(keys, 2, 12.0f, out);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 2000);
    const PetPositionKey positions[3] = {{0, 0, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}};
    EXPECT_EQ(AL_ShapeFindKey(positions, 3, 100.0f), 2u) << "the search stops at the last key";
}

// The body takes its pose from the pet's motion controller: the row's
// motion, and while the controller changes rows the incoming motion blended
// in by its ratio; a row whose motion has no node entries leaves the idle
// motion playing, and the pose reaches the body's nodes.
TEST_F(PetBody, TheBodyTakesItsPoseFromTheMotionController) {
    const BodyTable body;
    Task* task = MakePet(body, 5, 0, 0, 1);
    PetWork* pet = AL_PetWorkOf(task);
    ASSERT_NE(pet, nullptr);
    // Two motions that put node 1 at heights 5 and 9; a row without entries.
    const PetPositionKey low[2] = {{0, 0, 5, 0}, {9, 0, 5, 0}}, high[2] = {{0, 0, 9, 0}, {9, 0, 9, 0}};
    PetMotionNode lowNodes[ShapeNodeCount] = {}, highNodes[ShapeNodeCount] = {};
    lowNodes[1] = {low, nullptr, 2, 0};
    highNodes[1] = {high, nullptr, 2, 0};
    KwMotion lowMotion{lowNodes, 10, 0, 0, ShapeNodeCount}, highMotion{highNodes, 10, 0, 0, ShapeNodeCount};
    KwMotion bare{nullptr, 10, 0, 0, 0};
    const MotionTableRow rows[3] = {{&lowMotion, 0, 0, -1, 10, 0.0f, 9.0f, 0.0f},
                                    {&highMotion, 0, 0, -1, 10, 0.0f, 9.0f, 0.0f},
                                    {&bare, 0, 0, -1, 10, 0.0f, 9.0f, 0.0f}};
    pet->flags &= ~PetFlagSoftBody;
    struct Case {
        int row, next;    // next -1: no change requested
        int steps;        // controller updates after the request
        const KwMotion* motion;
        const KwMotion* second;
        float bodyY;
    };
    const Case cases[] = {
        {0, -1, 0, &lowMotion, nullptr, 5.0f},
        {0, 1, 5, &lowMotion, &highMotion, 7.0f}, // half way through ten frames
        {0, 1, 10, &highMotion, nullptr, 9.0f},   // the change is over
        {2, -1, 0, AL_IdleMotion(), nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        InitMotionCtrl(&pet->mind.motion, rows, 3);
        SetMotionCtrlRow(&pet->mind.motion, c.row);
        if (c.next >= 0) RequestMotionCtrlChange(&pet->mind.motion, c.next);
        for (int i = 0; i < c.steps; ++i) {
            pet->mind.motion.factor = 1.0f;
            UpdateMotionCtrl(&pet->mind.motion);
        }
        pet->shape.motion = {AL_IdleMotion(), 0.0f, nullptr, 0.0f, 0.0f, 0};
        AL_MotionPoseFromCtrl(pet);
        SCOPED_TRACE(testing::Message() << c.row << " -> " << c.next << " after " << c.steps);
        EXPECT_EQ(pet->shape.motion.motion, c.motion);
        EXPECT_EQ(pet->shape.motion.second, c.second);
        EXPECT_EQ((pet->shape.motion.flags & 2u) != 0, c.second != nullptr);
        if (c.motion == AL_IdleMotion()) continue;
        AL_ShapeMotionExec(task);
        EXPECT_NEAR(pet->points.body[1], c.bodyY, 1e-3) << "node 1 where the motion puts it";
    }
}

TEST_F(PetBody, EyesMouthAndBlinking) {
    const BodyTable body;
    Task* task = MakePet(body, 5, 0, 0, 1);
    PetWork* pet = AL_PetWorkOf(task);
    const int defaultEye = pet->face.defaultEye;
    AL_SetEye(task, 0, 3);
    AL_FaceExec(task);
    EXPECT_EQ(pet->face.eye, defaultEye) << "timer 0: back in the same frame";
    AL_SetEye(task, 2, 3);
    EXPECT_EQ(pet->shape.nodes[18]->model->model.polygonList[5] & 0x1FFF, AL_EyeTextures[3]);
    AL_FaceExec(task);
    EXPECT_EQ(pet->face.eye, 3);
    AL_FaceExec(task);
    EXPECT_EQ(pet->face.eye, defaultEye);

    // An expression holds the lids open: no blink for ten seconds.
    AL_SetEye(task, -1, 3);
    for (int i = 0; i < 600; ++i) {
        AL_FaceExec(task);
        ASSERT_EQ(pet->face.closing, 0);
    }
    EXPECT_EQ(pet->face.blinkState, 3);
    // Back to the default eye, the pet blinks within its longest wait.
    AL_SetEye(task, -1, defaultEye);
    bool blinked = false;
    for (int i = 0; i < 600 && !blinked; ++i) {
        AL_FaceExec(task);
        blinked = pet->face.closing > 0;
    }
    EXPECT_TRUE(blinked);

    AL_SetMouth(task, -1, 8);
    const std::uint16_t* mouth = pet->shape.nodes[27]->model->model.polygonList;
    EXPECT_EQ(mouth[5] & 0x1FFF, 11);
    EXPECT_EQ(pet->face.mouth, pet->face.defaultMouth) << "the current mouth number stays";
}

// A card asked for with a hold of 60 is seen about 64 + 60 + 64 frames; a
// second card is refused while one runs.
TEST_F(PetBody, TheTitleCardFadesInHoldsAndFadesOut) {
    Task* card = ALO_StageTitleCreate(1, 60);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(ALO_StageTitleCreate(2, 60), nullptr);
    int visible = 0;
    for (int frame = 0; frame < 400 && card->exec != TaskMarkFree; ++frame) {
        card->exec(card);
        if (ALO_StageTitleAlpha(card) > 0) ++visible;
    }
    EXPECT_NEAR(visible, 64 + 60 + 64, 2);
}

TEST_F(PetBody, GroundKinds) {
    GardenCurrentArea = AreaHero;
    const float origin[3] = {0, 0, 0};
    EXPECT_EQ(AL_GroundKindAt(origin), 9) << "column 16, row 20: water";
    const float outside[3] = {151, 0, 0};
    EXPECT_EQ(AL_GroundKindAt(outside), 0);
    GardenCurrentArea = AreaNeut;
    const float neutWater[3] = {(8 - 16) * 10.0f + 5, 0, (10 - 20) * 10.0f + 5};
    const float neutLand[3] = {(20 - 16) * 10.0f + 5, 0, (10 - 20) * 10.0f + 5};
    EXPECT_EQ(AL_GroundKindAt(neutWater), 9);
    EXPECT_EQ(AL_GroundKindAt(neutLand), 1);
    AL_GroundMapBuild();
    EXPECT_GT(AL_GroundListCount(1), 0);
    EXPECT_LE(AL_GroundListCount(1), 512);
    float point[3] = {0, 7, 0};
    ASSERT_EQ(AL_GroundRandomPoint(9, point), 1);
    EXPECT_EQ(AL_GroundKindAt(point), 9) << "a walk point lies in a cell of its kind";
    EXPECT_EQ(point[1], 7) << "the height is left";
    GardenCurrentArea = AreaLobby;
    AL_GroundMapBuild();
    EXPECT_EQ(AL_GroundListCount(1), 0);
    EXPECT_EQ(AL_GroundKindAt(origin), 0);
}

// Palette entries by format: big-endian 16-bit colours (bit 15 of format 0 is
// alpha 0), 32-bit groups reversed; an unknown format leaves the palette.
TEST_F(PetBody, PaletteEntriesByFormat) {
    struct Case {
        int format;
        std::uint8_t hi, lo;
        std::uint8_t bgra[4];
    };
    const Case cases[] = {
        {0, 0x80, 0x1F, {255, 0, 0, 0}},     // blue 31, top bit: alpha 0
        {0, 0x7C, 0x00, {0, 0, 255, 255}},   // red 31
        {1, 0x07, 0xE0, {0, 255, 0, 255}},   // green 63
        {1, 0xF8, 0x00, {0, 0, 255, 255}},
        {2, 0xF0, 0x0F, {255, 0, 0, 255}},   // blue 15, alpha 15
        {2, 0x0F, 0x00, {0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        std::uint8_t entries[96] = {};
        entries[0] = c.hi;
        entries[1] = c.lo;
        std::uint8_t out[48][4] = {};
        ASSERT_EQ(AL_PaletteConvert(c.format, entries, sizeof entries, out), 1);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[0][k], c.bgra[k]) << c.format << " " << k;
    }
    std::uint8_t words[48] = {0xFF, 0x10, 0x20, 0x30};
    std::uint8_t out[48][4] = {};
    ASSERT_EQ(AL_PaletteConvert(6, words, sizeof words, out), 1);
    EXPECT_EQ(out[0][0], 0x30);
    EXPECT_EQ(out[0][3], 0xFF);
    out[1][0] = 7;
    EXPECT_EQ(AL_PaletteConvert(3, words, sizeof words, out), 0);
    EXPECT_EQ(AL_PaletteConvert(1, words, 10, out), 0) << "too few entries";
    EXPECT_EQ(out[1][0], 7);
}

// A palette file that is there but empty, or holds no palette, is named; a
// missing one stays quiet.
TEST_F(PetBody, EmptyOrDamagedPaletteFilesAreNamed) {
    odytest::TempDir dir;
    dir.write("resource/gd_PC/AL_NC00.GVP", "");
    dir.write("resource/gd_PC/AL_NC01.GVP", std::string(20, '\x7F'));
    odytest::ScopedCwd cwd(dir.path());
    testing::internal::CaptureStderr();
    AL_PaletteLoad();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("palette file AL_NC00.GVP is empty or unreadable"), std::string::npos) << log;
    EXPECT_NE(log.find("palette file AL_NC01.GVP"), std::string::npos) << log;
    EXPECT_EQ(log.find("AL_HCZ.GVP"), std::string::npos) << log;
}

// The race water with speed -0.8 over 8 to 21 steps backwards through its 14
// textures and wraps from below 8 to 21; its copy carries the texture slots.
TEST_F(PetBody, RaceWaterStepsItsTextures) {
    const BodyTable body;
    KwObject surface = *body.table[0];
    surface.child = nullptr;
    surface.model = body.nodes[1].model; // a model with two texture chunks
    AL_WaterRecord table[2] = {{&surface, nullptr, 8, 14, 0.0f, 0.0f, -0.8f, 0, 0.0f, 0.0f}, {}};
    ASSERT_EQ(AL_CnkWaterStart(table), 1);
    EXPECT_FLOAT_EQ(table[0].value, 22.0f) << "a negative speed starts from the top";
    Task* task = TaskLevelHeads[2];
    ASSERT_NE(task, nullptr);
    bool wrapped = false;
    float last = table[0].value;
    for (int i = 0; i < 40; ++i) {
        task->exec(task);
        const float v = table[0].value;
        ASSERT_GE(v, 8.0f);
        ASSERT_LT(v, 22.0f);
        wrapped = wrapped || v > last;
        last = v;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(static_cast<const KwModel*>(surface.model)->polygonList[5], 7) << "the source keeps its ids";
}

// Garden water scrolls a private copy's coordinates and ends itself while an
// area change is pending.
TEST_F(PetBody, GardenWaterScrollsItsCopy) {
    const auto cube = gcbuild::CubeModel();
    KwObject surface{kKwObjectNoTranslate | kKwObjectNoRotate | kKwObjectNoScale | kKwObjectSkipChildren,
                     &cube->model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    AL_WaterRecord table[2] = {{&surface, nullptr, 0, 0, 0.0f, 0.0f, 0.0f, 1, 0.0f, -0.8f}, {}};
    GardenNextArea = GardenCurrentArea;
    ASSERT_EQ(AL_WaterStart(table), 1);
    Task* task = TaskLevelHeads[1];
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 2; ++i) task->exec(task);
    const std::int16_t* source = cube->texCoords.data();
    EXPECT_EQ(source[1], 0) << "the source stays";
    // The copy's coordinates are the source's moved by the running offset: -0.8 twice is 254.4.
    AL_ScrollRecord* copy = AL_CopyBasicObject(&surface, 0.0f, -0.8f);
    ASSERT_NE(copy, nullptr);
    AL_ScrollBasicUV(copy);
    AL_ScrollBasicUV(copy);
    const auto* model = static_cast<const KwGcModel*>(copy->copy->model);
    const std::int16_t* moved = nullptr;
    for (std::uint32_t i = 0; model->attributes[i].type != kKwGcAttrEnd; ++i)
        if (model->attributes[i].type == kKwGcAttrTexCoord0) moved = static_cast<const std::int16_t*>(model->attributes[i].data);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, source);
    EXPECT_EQ(moved[0], source[0]);
    EXPECT_EQ(moved[1], static_cast<std::int16_t>(source[1] + 254));
    AL_FreeBasicObjectCopy(copy);
    GardenNextArea = AreaHero;
    task->exec(task);
    EXPECT_EQ(task->exec, TaskMarkFree);
}

} // namespace
} // namespace lumotest
