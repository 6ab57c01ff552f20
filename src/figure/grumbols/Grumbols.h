#pragma once
// The treasure hunters and their hunt. A hunting stage hides three pieces
// among the many hiding places its objects and enemies offer; the manager
// task chooses them by chance, spread over the stage, follows how near the
// players come (the radar beep, the close voice, the two-player bands) and
// declares the stage cleared, or the two-player winner, when the hunt is over.
#include "src/figure/grumbols/Hunt.h"
#include "src/Kwutil/KwMotion.h"
#include "src/player/PlayerCore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct Task;
struct TexList;
struct VertexDeformerWork;

// ---- The family record --------------------------------------------------------------------

// The treasure hunters' CharacterWork: the common head, then the family's own fields.
struct GrumbolsWork : CharacterWork {
    std::uint8_t glideBumpEnergy;
    std::uint8_t punchNext;           // 1: none
    std::uint8_t stickRingIndex;      // taken modulo 64
    std::uint8_t stickRing[64];       // high byte of the stick's world heading, 0 without input
    std::int16_t spiralOfferTimer;
    std::int16_t actionTimer;         // frames in the current family action
    std::int16_t climbTimer;
    std::int16_t glideRoll;
    std::int16_t digTimer;
    std::int16_t glideTurnTimer;
    std::int16_t overlayState;        // Zirra: 3 steady, 2 blending; Vorra0: frame counter 0..13
    std::int32_t overlayRow;          // Zirra: the overlay motion now playing
    float digDepth;                   // 0 at the surface, negative below
    float overlayFrame;               // Zirra: overlay frame, or blend progress while blending
    std::int32_t sunglassesAngle;     // 0 pushed up, 0x2000 on the eyes
    KwVector digPosition;
    KwVector deformerTrackB;
    KwVector deformerTrackA;
    VertexDeformerWork* deformerA;
    VertexDeformerWork* deformerB;
    VertexDeformerWork* deformerC;
    TexList* modelTextures;
    TexList* effectTextures;
    PlayerFile* modelFile;
    PlayerFile* motionFile;
    // Zirra's overlay blend: {old motion, new motion, old frame, 0}, then the
    // same of their shape motions.
    KwMotionPair overlayBlend;
    KwMotionPair overlayShapeBlend;
};

inline GrumbolsWork* GrumbolsWorkOf(Task* task) { return static_cast<GrumbolsWork*>(CharacterWorkOf(task)); }

// Model kinds of the members.
enum : std::int8_t { GrumbolKind = 4, ZirraKind = 5, UlvaiKind = 15, Vorra0Kind = 16 };

// ---- Loaders and the task -----------------------------------------------------------------

// Grumbol and Zirra (character ids 4 and 5); in two-player play the slot's
// variant flag hands over to Ulvai and Vorra0. (The player face's GrumbolLoad
// and ZirraLoad reach them through the loader table.)
namespace grumbols {
void GrumbolLoad(int slot);
void ZirraLoad(int slot);
} // namespace grumbols
void UlvaiLoad(int slot);
void Vorra0Load(int slot);
void GrumbolDestruct(Task* task);
// Puts Grumbol and Zirra into the player face's loader table.
void GrumbolConnect();

// The four motion-link tables (program data).
constexpr int GrumbolsLinkRows = 252;
extern const std::array<MotionLinkRow, GrumbolsLinkRows> GrumbolLinks;
extern const std::array<MotionLinkRow, GrumbolsLinkRows> ZirraLinks;
extern const std::array<MotionLinkRow, GrumbolsLinkRows> UlvaiLinks;
extern const std::array<MotionLinkRow, GrumbolsLinkRows> Vorra0Links;

// The per-frame task of every member.
void GrumbolsTheMoldrin(Task* task);
void GrumbolPlaceBodyShape(TaskWork* work, GrumbolsWork* gw);

// ---- The action machine -------------------------------------------------------------------

void GrumbolActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
// Starts an airborne action from the current one.
void GrumbolJump(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);
// The ground jump: 1 when it jumped.
int GrumbolJumpCheck(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw);

// ---- Display ------------------------------------------------------------------------------
void GrumbolDisplay(Task* task);
void UlvaiDisplay(Task* task);
void ZirraDisplay(Task* task);
void Vorra0Display(Task* task);
void GrumbolShadePass(Task* task);
void ZirraShadePass(Task* task);
void Vorra0LatePass(Task* task);

// ---- The hunt manager ---------------------------------------------------------------------

// Creates the manager when the stage and mission have a hunt and none runs.
void CreateHuntManager();
void SearchGemsGameManager(Task* task);
void HuntManagerDestroy(Task* task);
// Appends a candidate to one of the lists; false (and nothing changes) when
// the list is full or not allocated.
bool HuntCandidateAppend(HuntManagerWork& hunt, HuntList list, const HuntTarget& candidate);

// The three choosers. Each skips found slots, draws from the shared
// generator (after the frame-counter discard outside demos) and raises
// `remaining` for each slot it fills.
void HuntChooseTargets1P(HuntManagerWork& hunt);
void HuntChooseTargets2P(HuntManagerWork& hunt);
void HuntChooseSingleTarget2P(HuntManagerWork& hunt);

// The two picks every chooser makes with one drawn number r (0..32767): a
// uniform pick among n, and the far-half pick of a rank among n ranked
// entries (from the upper half, the larger values).
int HuntUniformPick(int n, int r);
int HuntFarHalfRank(int n, int r);

// Distance bands: 0 beyond 500, 1 beyond 300, 2 beyond 100, 3 within 100.
int HuntBandOf(float distance);
// The low bits of the stage frame counter that must be zero for a beep at
// this distance (63, 31, 15), or -1 beyond 500.
int HuntBeepMask(float distance);
// The close voice of a model kind (1286, 1287), or 0 for none.
int HuntCloseVoice(int modelKind);

// What the hunt state asks of the sound this update: the radar beep and a
// close voice per player (0 none).
struct HuntCues {
    bool beep;
    int voice[2];
};
// The hunt state's tracking of the players (the state may become 5 when a
// two-player game is won); the exec plays the cues it returns.
HuntCues HuntTrackPlayers(HuntManagerWork& hunt);

// ---- The radar and the found-piece icons (HuntRadar.cpp) ----------------------------------

// The manager's last overlay pass: the radar icons and the close sign.
void HuntRadarDisplay(Task* task);
// The radar picture of slot s for a target `distance` away (two-player play:
// the guardian girl's model kind 15 sees only within 300).
int HuntRadarTexture(int slot, float distance, bool twoPlayer, int modelKind);
// The pulse step of a radar picture at a frame counter (0 for the far pictures).
int HuntRadarPulse(int texture, std::uint32_t counter);
void HuntRadarIconDraw(int texture, int index, std::uint32_t counter);
// The sign over the current screen's player, who is almost on the spot.
void HuntCloseSignDraw();
// Where the icon of a find goes: the slot in one-player play; in two-player
// play 3, 4 (player 0) or 5, 6 (player 1) by the finder's count of finds.
int GottenIconPosition(int slot, int player, int foundByPlayer);
// A found-piece icon task (null when none can be had).
Task* GottenIconCreate(int slot, int player);
void ExecDisplayGottenGemIcon(Task* task);
void GottenIconDisplay(Task* task);
void GottenIconGlowDraw(Task* task);

// ---- Hint texts (HuntHints.cpp) -----------------------------------------------------------

// One hiding place of a stage's hint table: the piece kind and id, and the
// message numbers of its three hints. A table ends with a row of kind 255.
struct HintRow {
    std::uint8_t kind;
    std::uint8_t id;
    std::int16_t hints[3];
};
inline constexpr std::uint8_t HintTableEnd = 255;
// The hunt stages' common table: 148 hiding places by piece kind (8, 24, 8, 8,
// 16, 16, 8, 8, 8, 3 and 41 of kinds 0 to 10), row i with the hints 3i,
// 3i + 1 and 3i + 2, then the end row.
inline constexpr int HuntPlaceRows = 148;
constexpr std::array<HintRow, HuntPlaceRows + 1> HuntPlaceHintTable() {
    constexpr int perKind[11] = {8, 24, 8, 8, 16, 16, 8, 8, 8, 3, 41};
    std::array<HintRow, HuntPlaceRows + 1> rows{};
    int i = 0;
    for (int kind = 0; kind < 11; ++kind)
        for (int slot = 0; slot < perKind[kind]; ++slot, ++i)
            rows[i] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(slot),
                       {static_cast<std::int16_t>(3 * i), static_cast<std::int16_t>(3 * i + 1),
                        static_cast<std::int16_t>(3 * i + 2)}};
    rows[HuntPlaceRows] = {HintTableEnd, 0, {0, 0, 0}};
    return rows;
}
// A loaded hint file: the expanded message file (offsets stay big-endian; the
// message decoder reads them within its size).
struct HintFile {
    std::uint8_t* data;
    std::size_t size;
};
// Set by the stage start, cleared by the stage end.
extern const HintRow* CurrentHintTable;
// The file of the last successful load; null after a failed load or its free.
extern HintFile* CurrentHintFile;
// "Message/" (pad prompts) or "MessageK/", the name, the language letter, ".prs".
std::string HintMessagePath(const char* name, int language, bool padPrompts);
// Loads the stage's hint file of the current language and prompts: the file
// (the caller frees it with HintMessageFree at the stage end), or null.
HintFile* HintMessageLoad(const char* name);
void HintMessageFree(HintFile* file);
// The first hint of a hiding place, or null.
const char* HintTextFirst(std::uint8_t kind, std::uint8_t id);
// The next hint for the current target (the first, second, then always the
// third), or null.
const char* HintTextNext();

// ---- The hunt interface (HuntInterface.cpp) -----------------------------------------------
// Fills HuntHooks (GrumbolConnect does) so that pieces and enemies reach the
// hunt from below.
void HuntInterfaceConnect();
// The find bonus a pop-up shows for the hints read and the frames since the
// last find (0: none).
int HuntFindBonus(int hintLevel, std::uint32_t timer);
// The look of the found sign a find in `slot` shows on this stage (0..2).
int HuntFoundSignLook(int slot);
// The finder's voice after a find (0 none): model kind, finds of the finder
// and of the other player, counted with this one.
int HuntFoundVoice(int modelKind, int mine, int others);

// ---- Two-player specials and the sunglasses (GrumbolTwoPlayer.cpp) ------------------------

// The running power flash each player (0, 1) started, or null: one at a time.
extern Task* PowerFlashOwner[2];
// SunglassesMask (Hunt.h): bit p set while player p wears the sunglasses.
// Offers the highest special earned (85, 84, 83) in actions 0 and 1: 1 when it
// offered one or found the power flash still running, else 0.
int GrumbolOfferSpecials(TaskWork* work, CharacterWork* cw);
// In action 0, icon 82 for a hunter with the sunglasses upgrade not wearing them.
void GrumbolOfferSunglasses(TaskWork* work, CharacterWork* cw);
void GrumbolEarthquakeStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void GrumbolEarthflameStart(TaskWork* work, CharacterWork* cw);
void GrumbolPowerFlashStart(TaskWork* work, CharacterWork* cw);
void GrumbolSunglassesStart(TaskWork* work, CharacterWork* cw);
void Grumbols2PEarthquakeMan(Task* task);
void Grumbols2PEarthflameMan(Task* task);
void Grumbols2PPowerFlashMan(Task* task);
void GrumbolsSunglassesMan(Task* task);
void GrumbolEarthquakeEnd(Task* task);
void GrumbolEarthflameEnd(Task* task);
void GrumbolPowerFlashEnd(Task* task);
void GrumbolSunglassesEnd(Task* task);
void GrumbolPowerFlashDisplay(Task* task);
void GrumbolSunglassesDisplay(Task* task);
