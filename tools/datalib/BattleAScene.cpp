// The two-player character select's records in the data library: the view's
// texture list "texlist_batadvPlayer" (archive "batadvPlayer") and its
// 90-frame table "battleAPvrs"; the start values "battleADefault"; the
// characters' texture list "texlist_batadvPlayerChara" (archive
// "batadvPlayerChara": a picture per character, then the two cursors'); the
// character table "_charaObject" (per character a textured body and head,
// its idle, choosing and chosen motions, plate frame, rating and text
// number); the two cursor models "cursorObj" (a plate under the feet with a
// block turning on it); and the seven camera motions "cameraMoion", one per
// battle kind, each running from the view over every character to the
// characters of its kind.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "graphics/kw/KwSprite.h"
#include "tools/chunk/ChunkBuild.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// ---- The view's pictures --------------------------------------------------------------------

KwTexName BattleAPlayerNames[10] = {
    {"2p_bg_a", 0, nullptr},  {"2p_bg_b", 0, nullptr}, {"2p_header", 0, nullptr}, {"2p_kinds", 0, nullptr},
    {"2p_digits", 0, nullptr}, {"2p_tags", 0, nullptr}, {"2p_stars", 0, nullptr},  {"2p_ring", 0, nullptr},
    {"2p_plate", 0, nullptr}, {"2p_names", 0, nullptr},
};
KwTexList texlist_batadvPlayer = {BattleAPlayerNames, 10};

// Frames: 0, 1 the background tiles, 2..4 the header strip, 5..19 plates,
// 20..32 names, 33..39 the kinds, 41..50 digits, 51..54 player tags, 56 and 57
// stars, 58 the costume ring, 72 the highlight, 74..89 the tags of the other
// languages. The view centres them itself.
KwTexAnim battleAPvrs[90] = {};
struct BattleAFrameTable {
    BattleAFrameTable() {
        auto frame = [](int index, std::int16_t w, std::int16_t h, std::int16_t texture) {
            battleAPvrs[index] = {w, h, 0, 0, 0, 0, 16, 16, texture, 0};
        };
        for (int i = 0; i < 90; ++i) frame(i, 32, 32, 5);
        frame(0, 512, 512, 0);
        frame(1, 512, 512, 1);
        for (int i = 2; i <= 4; ++i) frame(i, 140, 40, 2);
        for (int i = 5; i <= 19; ++i) frame(i, 200, 40, 8);
        for (int i = 20; i <= 32; ++i) frame(i, 180, 28, 9);
        for (int i = 33; i <= 39; ++i) frame(i, 72, 72, 3);
        for (int i = 41; i <= 50; ++i) frame(i, 24, 32, 4);
        // The tags, the highlight and the ring are drawn in the scene at the
        // characters' tag scales (0.05 and 0.09 scene units a frame unit).
        for (int i = 51; i <= 54; ++i) frame(i, 64, 32, 5);
        for (int i = 74; i <= 89; ++i) frame(i, 64, 32, 5);
        frame(56, 20, 20, 6);
        frame(57, 20, 20, 6);
        frame(58, 48, 48, 7);
        frame(72, 48, 48, 7);
    }
};
const BattleAFrameTable BattleAFrames;

// Start values: panel alpha, scroll, kind panel alpha, fifteen motion frames,
// fifteen motion phases, fifteen label alphas, camera frame, camera motion,
// ring angle. The background starts half a tile along.
std::int32_t battleADefault[51] = {0, 512};

// ---- The characters -------------------------------------------------------------------------

constexpr int CharacterCount = 15;
constexpr int CursorTexture = CharacterCount;  // the two cursors' pictures follow the characters'

KwTexName BattleACharaNames[CharacterCount + 2] = {
    {"2pchara_00", 0, nullptr}, {"2pchara_01", 0, nullptr}, {"2pchara_02", 0, nullptr},
    {"2pchara_03", 0, nullptr}, {"2pchara_04", 0, nullptr}, {"2pchara_05", 0, nullptr},
    {"2pchara_06", 0, nullptr}, {"2pchara_07", 0, nullptr}, {"2pchara_08", 0, nullptr},
    {"2pchara_09", 0, nullptr}, {"2pchara_10", 0, nullptr}, {"2pchara_11", 0, nullptr},
    {"2pchara_12", 0, nullptr}, {"2pchara_13", 0, nullptr}, {"2pchara_14", 0, nullptr},
    {"2pcursor_1p", 0, nullptr}, {"2pcursor_2p", 0, nullptr},
};
KwTexList texlist_batadvPlayerChara = {BattleACharaNames, CharacterCount + 2};

// A textured box as the library's chunk model, its lists kept beside it.
struct TexturedBox {
    chunkbuild::ModelDesc desc;
    KwModel model{};
};

void TexturedBoxBuild(TexturedBox& box, const std::array<float, 3>& low, const std::array<float, 3>& high,
                      std::uint16_t texture) {
    box.desc = chunkbuild::BoxModel(low, high, texture);
    chunkbuild::ModelDesc& d = box.desc;
    // A lit model's diffuse material: opaque white (source alpha over
    // inverse source alpha), so the scene's lights alone set its shade.
    const std::uint16_t material[4] = {static_cast<std::uint16_t>(17 | (0x25 << 8)), 2, 0xFFFF, 0xFFFF};
    d.polygonWords.insert(d.polygonWords.begin(), material, material + 4);
    box.model = {d.vertexWords.data(), d.polygonWords.data(), {d.centre[0], d.centre[1], d.centre[2]}, d.radius};
}

// A character: a root without a model, the body and, beside it, the head.
struct CharacterModel {
    TexturedBox body, head;
    KwObject nodes[3];
};
CharacterModel Characters[CharacterCount];

bool Large(int c) { return c == 2 || c == 3 || c == 10 || c == 11; }

// The motions' node tables: two tracks (position, angles) a node, root, body, head.
struct MotionNode {
    void* keys[2];
    std::uint32_t counts[2];
};
static_assert(sizeof(MotionNode) == kwMotionNodeTableBytes(2));

// Idle (60 frames): the character turns a little to each side and back.
KwAngleKey IdleTurn[] = {{0, 0, -0x700, 0}, {30, 0, 0x700, 0}, {59, 0, -0x700, 0}};
MotionNode IdleNodes[3] = {{{nullptr, IdleTurn}, {0, 3}}, {{nullptr, nullptr}, {0, 0}}, {{nullptr, nullptr}, {0, 0}}};
// Choosing (20 frames): a jump with a whole turn.
KwVectorKey ChoosingJump[] = {{0, 0, 0, 0}, {10, 0, 3, 0}, {19, 0, 0, 0}};
KwAngleKey ChoosingTurn[] = {{0, 0, 0, 0}, {6, 0, 0x5555, 0}, {13, 0, 0xAAAA, 0}, {19, 0, 0x10000, 0}};
MotionNode ChoosingNodes[3] = {
    {{ChoosingJump, ChoosingTurn}, {3, 4}}, {{nullptr, nullptr}, {0, 0}}, {{nullptr, nullptr}, {0, 0}}};
// Chosen (30 frames, looping): small hops with a nod of the head.
KwVectorKey ChosenHop[] = {{0, 0, 0, 0}, {15, 0, 1.5f, 0}, {29, 0, 0, 0}};
KwAngleKey ChosenNod[] = {{0, 0, 0, 0}, {15, 0x1400, 0, 0}, {29, 0, 0, 0}};
MotionNode ChosenNodes[3] = {
    {{ChosenHop, nullptr}, {3, 0}}, {{nullptr, nullptr}, {0, 0}}, {{nullptr, ChosenNod}, {0, 3}}};

constexpr std::uint16_t PositionAndAngles = kKwMotionPosition | kKwMotionAngles;
KwMotion IdleMotion = {IdleNodes, 60, PositionAndAngles, 2, 3};
KwMotion ChoosingMotion = {ChoosingNodes, 20, PositionAndAngles, 2, 3};
KwMotion ChosenMotion = {ChosenNodes, 30, PositionAndAngles, 2, 3};

// Stars by character: the runners, the hunters, the walkers, the guests.
constexpr std::int32_t Ratings[CharacterCount] = {4, 3, 5, 4, 3, 3, 4, 4, 2, 3, 5, 5, 2, 2, 2};

DataBattleChara charaObject[CharacterCount] = {};
struct CharacterTable {
    CharacterTable() {
        for (int c = 0; c < CharacterCount; ++c) {
            CharacterModel& m = Characters[c];
            const auto texture = static_cast<std::uint16_t>(c);
            // The big characters (the walkers) stand about twice as tall.
            const float s = Large(c) ? 2.6f : 1.0f;
            TexturedBoxBuild(m.body, {-1.5f * s, 0.0f, -1.0f * s}, {1.5f * s, 5.0f * s, 1.0f * s}, texture);
            TexturedBoxBuild(m.head, {-1.2f * s, 5.2f * s, -1.2f * s}, {1.2f * s, 7.6f * s, 1.2f * s}, texture);
            m.nodes[2] = KwObject{0u, &m.head.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
            m.nodes[1] = KwObject{0u, &m.body.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, &m.nodes[2], 0.0f};
            m.nodes[0] = KwObject{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &m.nodes[1], nullptr, 0.0f};
            charaObject[c] = {&m.nodes[0], {&IdleMotion, &ChoosingMotion, &ChosenMotion}, 5 + c, Ratings[c],
                              559 + 4 * c};
        }
    }
};
const CharacterTable CharacterRows;

// ---- The cursors ----------------------------------------------------------------------------

// A plate under the character's feet and a block standing on it, a quarter
// turned; the view turns them opposite ways.
struct CursorModel {
    TexturedBox plate, block;
};
CursorModel Cursors[2];
// The export holds the two roots one after the other; each root's child is its block.
KwObject cursorBlocks[2] = {};
KwObject cursorRoots[2] = {};
struct CursorTable {
    CursorTable() {
        for (int p = 0; p < 2; ++p) {
            const auto texture = static_cast<std::uint16_t>(CursorTexture + p);
            TexturedBoxBuild(Cursors[p].plate, {-3.0f, -0.25f, -3.0f}, {3.0f, 0.25f, 3.0f}, texture);
            TexturedBoxBuild(Cursors[p].block, {-1.2f, 0.25f, -1.2f}, {1.2f, 1.0f, 1.2f}, texture);
            cursorBlocks[p] =
                KwObject{0u, &Cursors[p].block.model, {0, 0, 0}, {0, 0x2000, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
            // Hidden until the view shows them.
            cursorRoots[p] = KwObject{kKwObjectHidden, &Cursors[p].plate.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1},
                                      &cursorBlocks[p], nullptr, 0.0f};
        }
    }
};
const CursorTable CursorRows;

// ---- The camera motions ---------------------------------------------------------------------

// Each kind's camera runs in 40 frames from the view over every character
// (from behind the runners, looking along +x over the field) to its own:
// the runners, the hunters, the walkers further back, the kart drivers.
constexpr std::uint32_t CameraFrames = 40;
struct CameraPath {
    KwVector from, fromTarget, to, toTarget;
};
constexpr KwVector Overview = {-62.0f, 34.0f, 0.0f};
constexpr KwVector OverviewTarget = {12.0f, 4.0f, 0.0f};
constexpr CameraPath CameraPaths[7] = {
    {Overview, OverviewTarget, {-52.0f, 26.0f, 0.0f}, {10.0f, 4.0f, 0.0f}},  // random
    {Overview, OverviewTarget, {-44.0f, 12.0f, 0.0f}, {-7.0f, 4.0f, 0.0f}},  // speed race
    {Overview, OverviewTarget, {-40.0f, 16.0f, 0.0f}, {2.0f, 4.0f, 0.0f}},   // treasure hunt
    {Overview, OverviewTarget, {-32.0f, 26.0f, 0.0f}, {26.0f, 10.0f, 0.0f}}, // walker shooting
    {Overview, OverviewTarget, {-56.0f, 30.0f, 0.0f}, {10.0f, 4.0f, 0.0f}},  // garden contests
    {Overview, OverviewTarget, {-56.0f, 30.0f, 0.0f}, {10.0f, 4.0f, 0.0f}},
    {Overview, OverviewTarget, {-48.0f, 20.0f, 0.0f}, {-4.0f, 4.0f, 0.0f}},  // kart race
};
KwVectorKey CameraKeys[7][2][2] = {};
MotionNode CameraNodes[7] = {};
KwMotion cameraMoion[7] = {};
struct CameraTable {
    CameraTable() {
        for (int k = 0; k < 7; ++k) {
            const CameraPath& p = CameraPaths[k];
            CameraKeys[k][0][0] = {0, p.from.x, p.from.y, p.from.z};
            CameraKeys[k][0][1] = {CameraFrames - 1, p.to.x, p.to.y, p.to.z};
            CameraKeys[k][1][0] = {0, p.fromTarget.x, p.fromTarget.y, p.fromTarget.z};
            CameraKeys[k][1][1] = {CameraFrames - 1, p.toTarget.x, p.toTarget.y, p.toTarget.z};
            CameraNodes[k] = {{CameraKeys[k][0], CameraKeys[k][1]}, {2, 2}};
            cameraMoion[k] = {&CameraNodes[k], CameraFrames, kKwMotionPosition | kKwMotionTarget, 2, 1};
        }
    }
};
const CameraTable CameraRows;

} // namespace

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported texlist_batadvPlayerExport{"texlist_batadvPlayer", &texlist_batadvPlayer, DataKind::TexList};
const datalib::Exported battleAPvrsExport{"battleAPvrs", battleAPvrs, DataKind::TexAnim, 90};
const datalib::Exported battleADefaultExport{"battleADefault", battleADefault, DataKind::Words32, 51};
const datalib::Exported texlist_batadvPlayerCharaExport{"texlist_batadvPlayerChara", &texlist_batadvPlayerChara,
                                                        DataKind::TexList};
const datalib::Exported charaObjectExport{"_charaObject", charaObject, DataKind::BattleChara, CharacterCount};
const datalib::Exported cursorObjExport{"cursorObj", cursorRoots, DataKind::ChunkObject, 2};
const datalib::Exported cameraMoionExport{"cameraMoion", cameraMoion, DataKind::Motion, 7, 1};
} // namespace
