// Stage 34's scenery: the background task that keeps the flicker table, turns
// the big wall and plays the positional ambient loops; the animated pieces
// drawn per visible section from the data library; and the section colliders
// (electric columns, wheels, a beam bar) with the input lock of the opening.
#include "src/stg34_BastrelTavik/Stage34.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg34_BastrelTavik/BastrelInternal.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

// Stage34BgExec refills these eight values on each unfrozen frame. The lights and lamps look them
// up by child index modulo 8, so their pattern holds still while the game is frozen.
float Stage34Random[8] = {};
// Moved on by Stage34BgExec, read by Stage34TurningWallDraw and zeroed by Stage34CollidersCreate,
// so making the colliders also puts the wall back to angle 0 and frame 0.
Stage34Wall Stage34WallState = {};

namespace {

// The frame arrays hold at most this many frames (they end with a null entry).
constexpr int Stage34FrameMax = 256;

// A GameRand of 16384 gives 0.5, and 32767 stays just under 1.
float Stage34Rand() { return static_cast<float>(GameRand()) * (1.0f / 32768.0f); }

// A data-library symbol, or null with one diagnostic per missing name: the piece
// that needs it is left out.
void* Stage34Symbol(const char* name, DataKind kind, std::uint32_t count = 1, std::uint32_t context = 0) {
    void* symbol = DataDllLookupAs(name, kind, count, context);
    if (!symbol) {
        static std::set<std::string> reported;
        // The draw code asks for its symbols again on each frame; the insert succeeds only the
        // first time a name is missing, which keeps the log to one line per name.
        if (reported.insert(name).second)
            RuntimeDiagnostic("Stage 34: the data library holds no \"%s\"; that piece of the scenery is left out.\n", name);
    }
    return symbol;
}

// The frame of a frame array at that index, or null past its end.
KwModel* Stage34Frame(const char* array, std::uint32_t index) {
    // The array itself comes from Stage34Symbol, so a missing array is reported there, while an
    // index past its end just gives null without a message.
    auto* frames = static_cast<KwModel**>(Stage34Symbol(array, DataKind::ChunkModelList, 0));
    if (!frames) return nullptr;
    int count = 0;
    while (count < Stage34FrameMax && frames[count]) ++count;
    // The wanted entry is checked against the counted length, so a piece whose modulus is larger
    // than its array is skipped on those frames instead of reading past the null entry.
    const int entry = Stage34FrameEntry(index, count);
    return entry < 0 ? nullptr : frames[entry];
}

// One animated piece: a fixed object whose child nodes are drawn with a model that changes over
// time. All the timing comes from the frame number passed in, so a piece keeps no state of its
// own.
struct Stage34Piece {
    const char* texList;
    const char* object;
    const char* frames;
    std::uint8_t shift;    // the entry is (f >> shift) mod modulus
    // Used as a divisor, so it must not be 0. With shift 1 and modulus 16 a model stays for two
    // frames and the loop takes 32 frames.
    std::uint8_t modulus;
    // Bits tested against VisibleBlockBits; one shared bit is enough to draw the piece. 0x1e0, for
    // example, covers bits 5 to 8.
    std::uint32_t sections;
};

// These rows have shift 0 and modulus 16, so the model changes every frame and repeats after 16.
// Stage34BgDisplay draws them under its 0x2400 draw control flags, unlike the walls.
constexpr Stage34Piece Stage34Corridors[] = {
    {"texlist_ltavik_pt_un0_tuuro0", "object_ltavik_un0_tuuro0_BK01__un0_tuuro0_BK01_", "sUn0Tuuro0", 0, 16, 0x2},
    {"texlist_ltavik_pt_un0_tuuro0", "object_ltavik_un0_tuuro0_BK060708__un0_tuuro0_BK060708_", "sUn0Tuuro0", 0, 16, 0x1e0},
    {"texlist_ltavik_pt_un0_tuuro1", "object_ltavik_un0_tuuro1_BK01__un0_tuuro1_BK01_", "sUn0Tuuro1", 0, 16, 0x2},
    {"texlist_ltavik_pt_un0_tuuro1", "object_ltavik_un0_tuuro1_BK0102__un0_tuuro1_BK0102_", "sUn0Tuuro1", 0, 16, 0xe},
    {"texlist_ltavik_pt_un0_tuuro1", "object_ltavik_un0_tuuro1_BK060708__un0_tuuro1_BK060708_", "sUn0Tuuro1", 0, 16, 0x3c0},
    {"texlist_ltavik_pt_un0_tuuro2", "object_ltavik_un0_tuuro2_BK0102__un0_tuuro2_BK0102_", "sUn0Tuuro2", 0, 16, 0xe},
    {"texlist_ltavik_pt_un0_tuuro2", "object_ltavik_un0_tuuro2_BK070809__un0_tuuro2_BK070809_", "sUn0Tuuro2", 0, 16, 0x380},
};
// The order matters: Stage34BgDisplay draws the rows by index and slips other pieces in after rows
// 1, 2 and 3. A row added or moved near the top shifts those pieces too.
constexpr Stage34Piece Stage34Walls[] = {
    {"texlist_ltavik_pt_un1_back", "object_ltavik_un1_back_BK010203__un1_back_BK010203_", "sUn1Back", 1, 16, 0xe},
    {"texlist_ltavik_pt_un2_kabe1", "object_ltavik_un2_kabe1_BK01020304__un2_kabe1_BK01020304_", "sUn2Kabe", 1, 8, 0x1e},
    {"texlist_ltavik_pt_un3_kabe1", "object_ltavik_un3_kabe1_BK03040506__un3_kabe1_BK03040506_", "sUn3Kabe", 1, 16, 0x78},
    {"texlist_ltavik_pt_un4_kabelight1", "object_ltavik_un4_kabelig_BK050607__un4_kabelig_BK050607_", "sUn4Kabe", 1, 8, 0xf0},
    {"texlist_ltavik_pt_un5_kabee1", "object_ltavik_un5_kabee1_BK0809_un5_kabee1_BK0809", "sUn5Kabe1", 1, 16, 0x300},
    {"texlist_ltavik_pt_un5_kabee2", "object_ltavik_un5_kabee2_BK0809_un5_kabee2_BK0809", "sUn5Kabe2", 1, 16, 0x300},
    {"texlist_ltavik_pt_un5_kabee2", "object_ltavik_un5_kabee2_BK0910_un5_kabee2_BK0910", "sUn5Kabe2", 1, 16, 0x600},
    {"texlist_ltavik_pt_un5_kabee3", "object_ltavik_un5_kabee3_BK0809_un5_kabee3_BK0809", "sUn5Kabe3", 1, 16, 0x300},
    {"texlist_ltavik_pt_un5_kabee3", "object_ltavik_un5_kabee3_BK0910_un5_kabee3_BK0910", "sUn5Kabe3", 1, 16, 0x600},
    {"texlist_ltavik_pt_un5_kabee4", "object_ltavik_un5_kabee4_BK070809__un5_kabee4_BK070809_", "sUn5Kabe4", 1, 16, 0x380},
    {"texlist_ltavik_pt_un5_kabee4", "object_ltavik_un5_kabee4_BK0910__un5_kabee4_BK0910_", "sUn5Kabe4", 1, 16, 0x600},
};
// Section 1's second beam: one object for the first 49 frames of every 98, the other for the rest.
constexpr Stage34Piece Stage34Beam1Turns[2] = {
    {"texlist_ltavik_pt_un1_beam", "object_ltavik_un1_beam2_BK010203__un1_beam2_BK010203_", "sUn1Beam", 0, 49, 0xe},
    {"texlist_ltavik_pt_un1_beam", "object_ltavik_un1_beam3_BK010203__un1_beam3_BK010203_", "sUn1Beam", 0, 49, 0xe},
};
// Row 0 must stay section 1's first beam, because Stage34BgGlowDisplay draws the matching entry of
// Stage34Beam1Turns right after it.
constexpr Stage34Piece Stage34Beams[] = {
    {"texlist_ltavik_pt_un1_beam", "object_ltavik_un1_beam1_BK010203__un1_beam1_BK010203_", "sUn1Beam", 0, 49, 0xe},
    {"texlist_ltavik_pt_un2_beam", "object_ltavik_un2_beam_BK020304__un2_beam_BK020304_", "sUn2Beam", 0, 79, 0x1c},
    {"texlist_ltavik_pt_un3_beam", "object_ltavik_un3_beam_BK030405__un3_beam_BK030405_", "sUn3Beam", 0, 80, 0x38},
};

void Stage34PieceDraw(const Stage34Piece& piece, std::uint32_t f) {
    // Tested before the lookups, so a piece out of sight costs no symbol searches and reports no
    // missing names.
    if (!(VisibleBlockBits & piece.sections)) return;
    auto* list = static_cast<KwTexList*>(Stage34Symbol(piece.texList, DataKind::TexList));
    auto* object = static_cast<KwObject*>(Stage34Symbol(piece.object, DataKind::ChunkObject));
    // For f = 37, shift 1 and modulus 16 this is 18 % 16, so entry 2 is drawn.
    KwModel* model = Stage34Frame(piece.frames, (f >> piece.shift) % piece.modulus);
    if (!list || !object || !model) return;
    kwSetTextureList(list);
    DrawChildrenWithModel(object, model);
}


// Draws the chunk model of each child node at the child's place (turned about Z,
// then Y, then X, then about X by `spin`), tinted (0xFFFFFFFF: plainly), child i
// only when `shown(i)`.
template <class Shown>
void Stage34ChildrenDraw(KwObject* object, std::uint32_t tint, Angle spin, Shown shown, const KwModel* reversed = nullptr) {
    // The count goes up in the loop header, so a child skipped by the continue below still uses up
    // its number and the others keep their own random slots.
    int i = 0;
    for (KwObject* child = object->child; child; child = child->sibling, ++i) {
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(child));
        if (!model || !shown(i)) continue;
        // Each child starts again from the caller's matrix; without the push and pop the
        // placements would add up from one child to the next.
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), child->position.x, child->position.y, child->position.z);
        kwRotateMatrixZYX(child->angles[2], child->angles[1], child->angles[0], kwGetCurrentMatrix());
        // The reversed wheel is recognised by its model pointer. With a null reversed model
        // nothing matches, because children without a model were skipped above, and then they all
        // turn the same way.
        if (spin) kwRotateMatrixX(kwGetCurrentMatrix(), model == reversed ? -spin : spin);
        CnkModelDrawTint(tint, model);
        kwPopMatrixStack();
    }
}

// The corridor lights: dark, fading in, burning, fading out and flickering over 420 frames.
void Stage34LightDraw(std::uint32_t t) {
    const Stage34LightLook look = Stage34LightPhase(t);
    // In the dark phases nothing is looked up or drawn.
    if (!look.lit) return;
    auto* list = static_cast<KwTexList*>(Stage34Symbol("texlist_ltavik_un1_light_BK010203_", DataKind::TexList));
    auto* object = static_cast<KwObject*>(Stage34Symbol("object_ltavik_un1_light_BK010203__un1_light_BK010203_", DataKind::ChunkObject));
    if (!list || !object) return;
    kwSetTextureList(list);
    // A negative alpha means full white, drawn plainly; otherwise the alpha goes into the top byte
    // over white. At t = 63 the alpha is 51, or 0x33, which makes the tint 0x33FFFFFF.
    const std::uint32_t tint =
        look.alpha < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(look.alpha) << 24 | 0x00FFFFFFu;
    // While flickering, a child shows only on frames when its random value is below 0.5. Children
    // 0 and 8 share a slot and so blink together.
    Stage34ChildrenDraw(object, tint, 0, [&](int i) { return !look.flicker || Stage34Random[i % 8] < 0.5f; });
}

// The wall lamps blink in the second half of every 80 frames.
void Stage34LampDraw(std::uint32_t f) {
    if (!Stage34LampsLit(f)) return;
    auto* list = static_cast<KwTexList*>(Stage34Symbol("texlist_ltavik_un3_light_BK0304_", DataKind::TexList));
    auto* object = static_cast<KwObject*>(Stage34Symbol("object_ltavik_un3_light_BK0304__un3_light_BK0304_", DataKind::ChunkObject));
    if (!list || !object) return;
    kwSetTextureList(list);
    // The lamps read the same random table as the flickering corridor lights, by the same index
    // rule, so lamp 0 and light 0 follow the same value.
    Stage34ChildrenDraw(object, 0xFFFFFFFFu, 0, [](int i) { return Stage34Random[i % 8] < 0.5f; });
}

// The wheels turn a degree a frame; one of them the other way.
void Stage34WheelDraw(std::uint32_t f) {
    // Bits 3 to 5 of the visible sections.
    if (!(VisibleBlockBits & 0x38u)) return;
    auto* list = static_cast<KwTexList*>(Stage34Symbol("texlist_ltavik_un4_kuruma_BK040506_", DataKind::TexList));
    auto* object = static_cast<KwObject*>(Stage34Symbol("object_ltavik_un4_kuruma_BK040506__un4_kuruma_BK040506_", DataKind::ChunkObject));
    if (!list || !object) return;
    kwSetTextureList(list);
    // Looked up directly and not through Stage34Symbol, since the wheels can still be drawn
    // without it; a null here just leaves no wheel turning backwards.
    const auto* reversed = DataDllLookupModel("model_ltavik_un4_kuruma_BK040506__nc_un4_kuruma_11");
    // 182.044 is 65536 / 360, the angle units in one degree. At f = 90 the product is 16383.96,
    // cut to 16383, a quarter turn.
    const Angle spin = static_cast<Angle>(static_cast<float>(f % 360u) * 182.044f);
    Stage34ChildrenDraw(object, 0xFFFFFFFFu, spin, [](int) { return true; }, reversed);
}

// The turning wall and, while it turns, its second part.
void Stage34TurningWallDraw() {
    // Bits 1 to 4, the same sections as the un2_kabe1 wall that Stage34BgDisplay draws just before
    // it.
    if (!(VisibleBlockBits & 0x1eu)) return;
    auto* list = static_cast<KwTexList*>(Stage34Symbol("texlist_ltavik_un2_kabe2_BK01020304_", DataKind::TexList));
    auto* wall = static_cast<KwModel*>(Stage34Symbol("model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe21_", DataKind::ChunkModel));
    if (!list || !wall) return;
    kwSetTextureList(list);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -445.0f, -1780.0f);
    // The stored angle keeps growing or shrinking over many turns, and the mask keeps its place
    // within one turn of 65536. A value of -8192 becomes 57344, which is the same direction.
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(Stage34WallState.angle & 0xFFFF));
    kwDrawChunkModel(wall);
    // State 1 lasts from the frame a turn is chosen until Stage34WallStep snaps the wall to its
    // end. The second part is drawn inside the same matrix so that it turns with the wall.
    if (Stage34WallState.state == 1)
        if (auto* turning = static_cast<KwModel*>(Stage34Symbol("model_ltavik_un2_kabe2_BK01020304__nc_un2_kabe22_", DataKind::ChunkModel)))
            kwDrawChunkModel(turning);
    kwPopMatrixStack();
}

// A water frame drawn at every child node of the object with its texture number
// set (the top two bits of the model's texture field kept).
void Stage34WaterDraw(KwObject* object, KwModel* frame, int textureNumber) {
    // Lets callers hand over their lookup results unchecked.
    if (!object || !frame) return;
    // The number is written into the frame model itself, so it has to be set again before each
    // draw.
    ChunkModelSetTexture(frame, textureNumber);
    DrawChildrenWithModel(object, frame);
}

// The falling and the sliding water: frame arrays over the water's texture lists.
void Stage34FallingWaterDraw(std::uint32_t f, const char* frames, bool late) {
    // Called from both display passes with different frame arrays. The late pass leaves out the
    // falling water, which the first pass has already drawn.
    if (!late && (VisibleBlockBits & 0x780u)) {
        auto* falling = static_cast<KwObject*>(Stage34Symbol("object_ltavik_un5_water6_BK07080910__un5_water6_BK07080910_", DataKind::ChunkObject));
        kwSetTextureList(Stage34WaterTexList());
        // The model repeats after 30 frames and the texture after 16, so the pair as a whole
        // repeats only after 240 frames.
        Stage34WaterDraw(falling, Stage34Frame("sUn5Water6", f % 30u), static_cast<int>(f & 15u));
    }
    if (VisibleBlockBits & 0x300u) {
        auto* sliding = static_cast<KwObject*>(Stage34Symbol("object_ltavik_un5_water5_BK0809__un5_water5_BK0809_", DataKind::ChunkObject));
        kwSetTextureList(Stage34Water2TexList());
        // The texture steps at half the speed of the model: f = 37 draws model 37 with texture 18
        // & 7, which is 2.
        Stage34WaterDraw(sliding, Stage34Frame(frames, f % 60u), static_cast<int>((f >> 1) & 7u));
    }
}

// A machine posed by its motion at the frame, at its place (turned about Y).
void Stage34MachineDraw(const char* texList, const char* motionName, const char* objectName, float frame,
                        const KwVector& at, Angle yaw) {
    auto* list = static_cast<KwTexList*>(Stage34Symbol(texList, DataKind::TexList));
    auto* object = static_cast<KwObject*>(Stage34Symbol(objectName, DataKind::ChunkObject));
    // Checked ahead of the texture list because the motion lookup below needs the object's node
    // count.
    if (!object) return;
    // The motion holds one node table per node of the tree it poses.
    auto* motion = static_cast<KwMotion*>(Stage34Symbol(motionName, DataKind::Motion, 1, DataObjectNodeCount(object)));
    if (!list || !motion) return;
    kwSetTextureList(list);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    if (yaw) kwRotateMatrixY(kwGetCurrentMatrix(), yaw);
    kwDrawMotion(motion, object, frame);
    kwPopMatrixStack();
}

// Gives kwWalkObjectTree a function of its own kind to call for the models it meets; it passes the
// draw's result back unchanged.
int Stage34DrawPlain(KwModel* model) { return kwDrawChunkModel(model); }

// Section 4: the beam (two objects taking turns frame by frame) and the water
// that swells by one unit over 120 frames while its texture steps every frame.
void Stage34Section4Draw(std::uint32_t f) {
    if (!(VisibleBlockBits & 0xf0u)) return;
    // The beam sits in its own block so that a missing beam symbol does not also take away the
    // water below.
    if (auto* list = static_cast<KwTexList*>(Stage34Symbol("texlist_ltavik_un4_beam_BK04050607_", DataKind::TexList))) {
        // Odd frames use beam1 and even frames beam2.
        const char* beam = (f & 1u) ? "object_ltavik_un4_beam_BK04050607__nc_un4_beam1_"
                                    : "object_ltavik_un4_beam_BK04050607__nc_un4_beam2_";
        if (auto* object = static_cast<KwObject*>(Stage34Symbol(beam, DataKind::ChunkObject))) {
            kwSetTextureList(list);
            kwWalkObjectTree(object, Stage34DrawPlain);
        }
    }
    auto* model = static_cast<KwModel*>(Stage34Symbol("model_ltavik_un4_water_BK04050607__nc_un4_water_", DataKind::ChunkModel));
    auto* water = static_cast<KwObject*>(Stage34Symbol("object_ltavik_un4_water_BK04050607__un4_water_BK04050607_", DataKind::ChunkObject));
    if (!model || !water) return;
    // Set before the tree is walked, so that the water model already carries this frame's texture
    // number, 0 to 15, when it is drawn.
    ChunkModelSetTexture(model, static_cast<int>(f & 15u));
    kwSetTextureList(Stage34WaterTexList());
    kwPushMatrixStack();
    // Moves the whole water tree up or down by at most one unit: up by 1 at frame 0 of the cycle
    // and down by about 1 at frame 60.
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, Stage34WaterSwell(f), 0.0f);
    kwWalkObjectTree(water, Stage34DrawPlain);
    kwPopMatrixStack();
}

// The first of the two passes. Every animation here is worked out from ClockFrameCount, so the
// pieces stay in step with each other and nothing has to be reset.
void Stage34BgDisplay(Task*) {
    const std::uint32_t f = ClockFrameCount;

    SetDrawControlFlags(0x2400u);
    for (const Stage34Piece& piece : Stage34Corridors) Stage34PieceDraw(piece, f);
    // The flags are meant for the corridors alone; if they stayed set, the walls and water drawn
    // below would get them too.
    ClearDrawControlFlags(0x2400u);
    if (VisibleBlockBits & 0xeu) {
        // The motion runs half a frame per game frame, from 0 to 419.5; f = 301 gives 150.5.
        const float frame = static_cast<float>(f % 840u) * 0.5f;
        Stage34MachineDraw("texlist_ltavik_unit1_cylinder", "motion_ltavik_unit1_cylinder",
                           "object_ltavik_unit1_cylinder_unit1_cylinder", frame, {0.0f, -480.0f, -1580.0f}, 0);
        // The second cylinder shares the first one's pose and differs only in its place and a
        // quarter turn about Y.
        Stage34MachineDraw("texlist_ltavik_unit1_cylinder", "motion_ltavik_unit1_cylinder",
                           "object_ltavik_unit1_cylinder_unit1_cylinder", frame, {240.0f, -480.0f, -1780.0f}, -16384);
        // The light cycle of 420 frames fits exactly twice into the cylinders' 840, so lights and
        // machines keep the same timing to each other.
        Stage34LightDraw(f % 420u);
    }
    // The walls in order: the back wall and wall 2, then the turning wall; wall 3,
    // then the box machine and the lamps; lit wall 4, then section 4's beam, water
    // and wheels; the wall 5 parts.
    for (std::size_t i = 0; i < std::size(Stage34Walls); ++i) {
        // A row out of sight draws nothing, but the pieces hung on its index below still run, as
        // they make their own section tests.
        Stage34PieceDraw(Stage34Walls[i], f);
        if (i == 1) Stage34TurningWallDraw();
        if (i == 2) {
            if (VisibleBlockBits & 0x78u)
                Stage34MachineDraw("texlist_ltavik_unit3_hako", "motion_ltavik_unit3_hako",
                                   "object_ltavik_unit3_hako_unit3_hako", static_cast<float>(f % 798u) * 0.5f,
                                   {-510.0f, -480.0f, -1780.0f}, 0);
            // Narrower than the box machine's test: the lamps need bit 3 or 4, while the machine
            // is drawn for bits 3 to 6.
            if (VisibleBlockBits & 0x18u) Stage34LampDraw(f);
        }
        if (i == 3) {
            Stage34Section4Draw(f);
            Stage34WheelDraw(f);
        }
    }
    // The water planes of the lower sections.
    static constexpr struct {
        const char* object;
        std::uint32_t sections;
    } Waters[] = {
        {"object_ltavik_un5_water_BK0809_un5_water_BK0809", 0x300},
        {"object_ltavik_un5_water_BK0910_un5_water_BK0910", 0x600},
        {"object_ltavik_un6_water_BK1011_un6_water_BK1011", 0xc00},
        {"object_ltavik_un6_water_BK1112_un6_water_BK1112", 0x1800},
        {"object_ltavik_un6_water_BK1213_un6_water_BK1213", 0x3000},
    };
    for (const auto& water : Waters) {
        if (!(VisibleBlockBits & water.sections)) continue;
        auto* object = static_cast<KwObject*>(Stage34Symbol(water.object, DataKind::ChunkObject));
        // A missing plane is passed over and the rest are still drawn.
        if (!object) continue;
        kwSetTextureList(Stage34WaterTexList());
        // These planes keep their own models; only the texture number moves, through 0 to 15.
        DrawChildrenWithTexture(object, static_cast<int>(f & 15u));
    }
    // The sliding water is drawn twice a frame: here with sUn5Water5 and again in the late pass
    // with sUn5Water5_2.
    Stage34FallingWaterDraw(f, "sUn5Water5", false);
    if (VisibleBlockBits & 0x2000u) {
        if (auto* last = static_cast<KwObject*>(Stage34Symbol("object_ltavik_un7_water1_BK13_un7_water1_BK13", DataKind::ChunkObject))) {
            kwSetTextureList(Stage34WaterTexList());
            DrawChildrenWithTexture(last, static_cast<int>(f & 15u));
        }
    }
}

// The late pass: the beams under the glow state, then the electric columns and the second layer of
// sliding water after that state has been left.
void Stage34BgGlowDisplay(Task*) {
    const std::uint32_t f = ClockFrameCount;
    // The beams glow, added over what lies behind them.
    const KwGlowSaved saved = kwGlowStateEnter(0x8b00u);
    // The loop must take the rows by reference, because the test below compares addresses to find
    // row 0, and a copy would never match.
    for (const Stage34Piece& piece : Stage34Beams) {
        Stage34PieceDraw(piece, f);
        // Both objects use modulus 49, so each plays its frames from 0 in its own half. At f = 60
        // the second object is drawn with model 11.
        if (&piece == &Stage34Beams[0]) Stage34PieceDraw(Stage34Beam1Turns[f % 98u < 49u ? 0 : 1], f);
    }
    // Restored before the columns and water, which are not to be drawn with the beams' glow
    // settings.
    kwGlowStateLeave(saved);
    static constexpr struct {
        const char* object;
        std::uint32_t sections;
    } Columns[] = {{"object_ltavik_un5_denki_BK0809__un5_denki_BK0809_", 0x300},
                   {"object_ltavik_un5_denki_BK0910__un5_denki_BK0910_", 0x600}};
    for (const auto& column : Columns) {
        if (!(VisibleBlockBits & column.sections)) continue;
        auto* object = static_cast<KwObject*>(Stage34Symbol(column.object, DataKind::ChunkObject));
        KwModel* model = Stage34Frame("sUn5Denki", f % 30u);
        if (object && model) DrawChildrenWithModel(object, model);
    }
    Stage34FallingWaterDraw(f, "sUn5Water5_2", true);
}

void Stage34AmbientSounds(Task* task) {
    const CameraView* view = CameraViews[0];
    // Without a first camera there is no place to measure from, so no loop is requested on this
    // frame.
    if (!view) return;
    const KwVector c = view->pos;
    // A box around one spot. The volume falls as the camera rises: 60 at y = -530, 3 at y = -480
    // and about -24 just below the upper edge.
    if (c.y >= -530.0f && c.y < -455.0f && c.x > -610.0f && c.x < -410.0f && c.z > -2650.0f && c.z < -2150.0f) {
        SeRequestTimed(5, task, 1, 0, 10);
        SeSetVolume(task, -1, static_cast<int>(60.0f - (c.y + 530.0f) * 1.1333f));
    }
    const KwLine shaft = {{-510.0f, -1150.0f, -4450.0f}, {0.0f, -500.0f, 0.0f}};
    // Taking off 25 measures from a tube of radius 25 around the line, so d goes below zero inside
    // it.
    const float d = std::sqrt(SegmentPointDistSq(&c, &shaft)) - 25.0f;
    if (d <= 300.0f) {
        SeRequestTimed(5, task, 1, 0, 10);
        // At d = 100 this gives 71, and at the limit of 300 it gives -25. It uses the same owner
        // as the box above, so where both apply this volume is set last.
        SeSetVolume(task, -1, static_cast<int>((300.0f - d) * 0.48333f - 25.0f));
    }
    // An address one byte into the task, used purely as a second owner key and never read through.
    // With the task itself as key, the two loops would change each other's volume.
    const char* second = reinterpret_cast<const char*>(task) + 1;
    // The far test has to come first, since a z below -5200 also passes the -3500 test and would
    // then get volume 20 instead of 40.
    if (c.z < -5200.0f) {
        SeRequestTimed(5, second, 1, 0, 10);
        SeSetVolume(second, -1, 40);
    } else if (c.z < -3500.0f || c.y < -850.0f) {
        SeRequestTimed(5, second, 1, 0, 10);
        SeSetVolume(second, -1, 20);
    }
}

// A collider task at the point with one shape; null when it cannot be made.
Task* Stage34Collider(const char* name, TaskFunc exec, const KwVector& at, const CollisionShape& shape,
                      std::uint32_t sections) {
    Task* task = TaskCreateWithWork(2, name, exec, TaskWithWork);
    if (!task) return nullptr;
    task->work->position = {at.x, at.y, at.z};
    // When the shape cannot be attached the task is freed again, so callers get either a complete
    // collider or null.
    if (!ColliInit(task, &shape, 1, 4)) {
        TaskFree(task);
        return nullptr;
    }
    // DenkiColi reads this mask back each time it runs. InputColi does not look at it, and so its
    // caller passes 0.
    task->userData.word = static_cast<std::intptr_t>(sections);
    return task;
}

// One DenkiColi per child node of the object; stops at the first that cannot be made.
void Stage34ChildColliders(const char* objectName, const CollisionShape& shape, std::uint32_t sections) {
    auto* object = static_cast<KwObject*>(Stage34Symbol(objectName, DataKind::ChunkObject));
    if (!object) return;
    // Colliders are placed from the child nodes of the named object, the same nodes the draw code
    // uses, so moving a node in the data moves both picture and collider.
    for (KwObject* child = object->child; child; child = child->sibling)
        if (!Stage34Collider("DenkiColi", DenkiColi, child->position, shape, sections)) return;
}

} // namespace

float Stage34WaterSwell(std::uint32_t frame) {
    // 120 steps of 546 make 65520, just short of the 65536 of a full turn, so the jump back to
    // frame 0 is too small to see.
    return kwGetCosine(static_cast<Angle>((frame % 120u) * 546u));
}

int Stage34FrameEntry(std::uint32_t index, int count) {
    // The count is tested first because a negative one would turn into a huge number in the
    // unsigned compare. With a count of 16, index 15 is kept and 16 gives -1.
    if (count <= 0 || index >= static_cast<std::uint32_t>(count)) return -1;
    return static_cast<int>(index);
}

// Runs a 60-frame cycle: a turn is chosen at frame 0, carried out over frames 1 to 40, and the
// wall then rests until the next multiple of 60. The random value matters only on the frame that
// chooses.
void Stage34WallStep(Stage34Wall& wall, float random) {
    if (wall.state == 0) {
        if (wall.frames % 60 == 0) {
            // Cut toward zero, which gives a whole number from -15 to 0 for a random value from 0
            // to just under 1.
            const std::int32_t r = static_cast<std::int32_t>(random * -16.0f);
            // The step is -8 to 7 eighths of a turn. A random 0 gives -65536, a full turn
            // backwards; 0.5 gives 0, a turn without movement; 0.75 gives 32768, half a turn.
            wall.step = (-8 - r) * 8192;
            wall.start = wall.angle;
            wall.state = 1;
        }
    } else {
        // The cast drops the fraction each frame, so the sum drifts: a step of 8192 adds 204
        // instead of 204.8 and reaches 8160 after 40 frames.
        wall.angle = static_cast<std::int32_t>(static_cast<float>(wall.step) / 40.0f + static_cast<float>(wall.angle));
        if (wall.frames % 60 == 40) {
            // Sets the exact end from the saved start, which removes that drift and keeps the wall
            // on whole eighths of a turn.
            wall.angle = wall.start + wall.step;
            wall.state = 0;
        }
    }
    // Counts in both states, as the start and the end of a turn are read from the same counter.
    ++wall.frames;
}

// Expects t already reduced to 0 to 419. Lit spans are 60 to 239 and 330 to 389, the second one
// flickering; the alpha is -1 wherever no fade is running.
Stage34LightLook Stage34LightPhase(std::uint32_t t) {
    if (t >= 60 && t < 75) return {true, false, static_cast<std::int32_t>((static_cast<float>(t) - 60.0f) / 15.0f * 255.0f)};
    // The mirror of the fade in: 255 at t = 225 and 51 at t = 237.
    if (t >= 225 && t < 240) return {true, false, static_cast<std::int32_t>((240.0f - static_cast<float>(t)) / 15.0f * 255.0f)};
    if (t >= 75 && t < 225) return {true, false, -1};
    if (t >= 330 && t < 390) return {true, true, -1};
    return {false, false, -1};
}

void Stage34BgExec(Task* task) {
    // Flicker, wall and sound requests all stop during a freeze.
    if (GameFreeze) return;
    for (float& r : Stage34Random) r = Stage34Rand();
    // Repeats the start condition inside Stage34WallStep so that a random number is drawn only
    // when it will be used. The two conditions must be changed together, or a turn would start
    // with 0 and always be a full one.
    const bool turnStarts = Stage34WallState.state == 0 && Stage34WallState.frames % 60 == 0;
    Stage34WallStep(Stage34WallState, turnStarts ? Stage34Rand() : 0.0f);
    Stage34AmbientSounds(task);
}

void Stage34BgCreate() {
    Task* task = TaskCreateWithWork(1, "BgExec", Stage34BgExec, TaskWithWork);
    if (!task) return;
    task->display = Stage34BgDisplay;
    task->displayLate = Stage34BgGlowDisplay;
}

void DenkiColi(Task* task) {
    // The collider takes part only on frames when one of its sections is visible; the mask was
    // stored by Stage34Collider.
    if (VisibleBlockBits & static_cast<std::uint32_t>(task->userData.word)) ColliRegister(task);
}

// Holds player 1's input off until player 1 touches the box. The hit is looked for before the
// collider is registered again, so it stems from an earlier registration.
void InputColi(Task* task) {
    if (CollisionHit* hit = ColliFindPlayerHit(task)) {
        const CharacterWork* cw = hit->other ? CharacterWorkOf(hit->other) : nullptr;
        if (cw && cw->playerNumber == 0) {
            PlayerControl[0] = 1;
            // The task frees itself the next time it runs; the return keeps it from registering
            // and locking the input once more.
            task->exec = TaskFree;
            return;
        }
    }
    ColliRegister(task);
    // Written again on each run, so control given back elsewhere is taken away again while the
    // lock exists.
    PlayerControl[0] = 0;
}

void Stage34CollidersCreate() {
    Stage34WallState = {};
    const CollisionShape lock = BzShape(3, 0x70, 0x0c, 0x2000u, {0, 0, 0}, 20.0f, 20.0f, 20.0f);
    // Control is taken only if the lock was really made; otherwise no task would be there to give
    // it back.
    if (Stage34Collider("InputColi", InputColi, {0.0f, -480.0f, -1125.0f}, lock, 0)) PlayerControl[0] = 0;
    const CollisionShape column = BzShape(1, 0x77, 0x0c, 0x2000u, {0, 0, 0}, 27.5f, 700.0f, 0.0f);
    // The masks match the ones the late display pass uses to draw these two column objects.
    Stage34ChildColliders("object_ltavik_un5_denki_BK0809__un5_denki_BK0809_", column, 0x300);
    Stage34ChildColliders("object_ltavik_un5_denki_BK0910__un5_denki_BK0910_", column, 0x600);
    const CollisionShape wheel = BzShape(2, 0x77, 0x0c, 0x2000u, {0, 0, 0}, 120.0f, 20.0f, 0.0f);
    Stage34ChildColliders("object_ltavik_un4_kuruma_BK040506__un4_kuruma_BK040506_", wheel, 0x70);
    const CollisionShape bar = BzShape(3, 0x77, 0x0c, 0, {0, 0, 0}, 100.0f, 20.0f, 2.5f);
    Stage34Collider("DenkiColi", DenkiColi, {-510.0f, -500.0f, -2502.5f}, bar, 0x60);
}
