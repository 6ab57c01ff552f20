// The flute pedestal: a solid stand where a character who knows the melody
// plays the flute. Playing switches the pedestal's link id on for the stage;
// the linked objects ask PedestalIsActive each frame and appear or open. A
// character without the melody, or a second play at a used pedestal, gets a
// short text. The registry remembers the first pedestal of each id so the
// linked objects can measure their delays from it until the bit is set.
#include "src/OBJECT/StageHuntObjects.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/GimmickInternal.h"
#include "src/Text/MsgWindow.h"
#include "src/Text/MsgerText.h"
#include "src/adx/Bgm.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

const char PedestalSourceFile[] = "o_grbdai";

constexpr float PedestalReach = 38.0f;
constexpr float PedestalLandMargin = 32.0f;
// The tune counts as begun in the single frame where the motion row goes from 82 to 83;
// PedestalPlayer finds it by comparing with the row it saw last.
constexpr std::int16_t FluteStartRow = 82;
constexpr std::int16_t FluteTuneRow = 83;
// The timer counts frames with a player in reach since its last reset and stops at 30, so the byte
// cannot wrap. A text needs a value above 10, which keeps one action from opening several in a
// row.
constexpr std::uint8_t FluteTimerCap = 30;
constexpr std::uint8_t FluteTimerGap = 10;
constexpr std::int32_t SystemTextPage = 600;
constexpr std::int32_t FallbackTextPage = 200;

// The stand: a stone block 20 wide and 8 high (program data, built once).
constexpr float PedestalHalf = 10.0f;
constexpr float PedestalHeight = 8.0f;
LandBoxModel PedestalLand;
GcColourModel PedestalModel;
bool PedestalModelsBuilt = false;

// All pedestals share one land block and one model, built by whichever is initialised first.
void PedestalModelsBuild() {
    if (PedestalModelsBuilt) return;
    PedestalModelsBuilt = true;
    // This is the distance from the middle of the base to a top corner: sqrt(200 + 64), about
    // 16.25.
    const float radius = std::sqrt(2.0f * PedestalHalf * PedestalHalf + PedestalHeight * PedestalHeight);
    PedestalLand.BuildCentred(PedestalHalf, 0.0f, PedestalHeight, PedestalHalf, radius);
    PedestalModel.Box(-PedestalHalf, 0, -PedestalHalf, PedestalHalf, PedestalHeight, PedestalHalf, 0x8C8478FFu);
}

// Reads the shared land model, so it has meaning only after PedestalModelsBuild has run;
// PedestalInit calls them in that order.
float PedestalLandReach() { return PedestalLand.model.radius + PedestalLandMargin; }

std::uint32_t PedestalBit(std::uint32_t id) { return 1u << id; }

int PedestalCharacterOf(int p) {
    const CharacterWork* cw = PlayerCharacterWorks[p];
    return cw && cw->characterId >= 0 ? cw->characterId : 0;
}

// Prefers the game's own text table and falls back to the built-in strings. The page and the
// language are chosen along with the source, so a fallback text is shown with page 200 and
// language 0. The window is stored in the record, where PedestalPlayer and PedestalDestruct look
// for it.
void PedestalOpenText(PedestalRecord* r, int character, bool onlyOnce) {
    const char* text = PedestalText(character, onlyOnce);
    const bool system = text != nullptr;
    if (!system) text = onlyOnce ? PedestalOnlyOnceText : PedestalCannotPlayText;
    EfMsgWnd0CreateEx(4, text, system ? SystemTextPage : FallbackTextPage, system ? TextLanguage : 0, &r->window, 0);
}

void PedestalSound(TaskWork* w) {
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtOrMove(0x101E, at, w, 0, 160);
}

// The player turns to face the pedestal by a third of the way each frame.
void PedestalTurnPlayer(const TaskWork* w, int p) {
    TaskWork* pw = PlayerTaskWorkAt(p);
    if (!pw) return;
    const float dx = w->position.x - pw->position.x, dz = w->position.z - pw->position.z;
    // Subtracting from 0x4000 turns the arctangent into the player's yaw: a pedestal straight
    // along +x gives an arctangent of 0x4000 and so a yaw of 0.
    const auto target = static_cast<Angle>(
        0x4000 - static_cast<std::int32_t>(std::atan2(dx, dz) * 65536.0f / 6.2831853f));
    // Cutting the difference to 16 signed bits picks the shorter way round. From 0xF000 to 0x1000
    // it is +0x2000, not -0xE000, and a third of that turns the player by 2730 units.
    const std::int32_t delta = static_cast<std::int16_t>(static_cast<std::uint16_t>(target - pw->rotation[1]));
    const auto yaw = static_cast<Angle>(pw->rotation[1] + delta / 3);
    pw->rotation[1] = yaw;
    // The velocity record keeps its own copy of the yaw, so both are written to stay in step.
    if (VelocityWork* v = PlayerVelocityWorks[p]) PlayerVelocityOf(v)->angles[1] = yaw;
}

// Handles one frame for the player in reach. The stage bit splits the work: while it is clear,
// playing sets it; once it is set, another tune brings the only-once text. When no listed action
// is running and no message window is open, the matching action is offered through the icon.
void PedestalPlayer(Task* task, PedestalRecord* r, int p) {
    TaskWork* w = task->work;
    TaskWork* pw = PlayerTaskWorkAt(p);
    CharacterWork* cw = PlayerCharacterWorks[p];
    if (!pw || !cw) return;
    const int character = PedestalCharacterOf(p);
    const std::uint32_t bit = PedestalBit(PedestalLinkOf(w));
    const int action = pw->mode;
    const std::int16_t row = cw->motion.currentRow;
    // Must be worked out before seenRow is overwritten at the end of the function, or the change
    // of row would never be seen.
    const bool tuneBegins = row == FluteTuneRow && r->seenRow == FluteStartRow;
    std::uint8_t& timer = w->id;
    if (!(StageOnceFlags & bit)) {
        switch (action) {
        case PedestalPlayCode:
            PedestalSound(w);
            // From here on PedestalIsActive answers 1 for this id, and the next frame takes the
            // used-pedestal branch.
            StageOnceFlags |= bit;
            timer = 0;
            break;
        case PedestalReplayCode:
            PedestalSound(w);
            if (timer > FluteTimerGap && tuneBegins) {
                PedestalOpenText(r, character, false);
                timer = 0;
            }
            break;
        case 47:
            if (timer > FluteTimerGap && tuneBegins) {
                PedestalOpenText(r, character, false);
                timer = 0;
            }
            break;
        case PedestalNoMelodyCode:
            if (timer > FluteTimerGap) {
                PedestalOpenText(r, character, false);
                timer = 0;
            }
            break;
        default:
            if (!EfMsgWndCurrent) cw->actionIcon = PedestalPlayCode;
            break;
        }
    } else {
        switch (action) {
        case PedestalNoMelodyCode: break;
        case PedestalReplayCode:
        case 47:
            if (row == FluteStartRow) {
                PedestalSound(w);
            } else if (row == FluteTuneRow) {
                if (timer > FluteTimerGap) PedestalOpenText(r, character, true);
                // The reset happens whether or not a text opened. While the tune row lasts, the
                // timer therefore never climbs past 10 again, and one tune gives at most one text.
                timer = 0;
            }
            break;
        default:
            if (!EfMsgWndCurrent) cw->actionIcon = PedestalReplayCode;
            break;
        }
    }
    if (timer < FluteTimerCap) ++timer;
    r->seenRow = row;
    if (r->window) PedestalTurnPlayer(w, p);
}

const unsigned char PedestalCannotPlayBytes[] =
    "\x90\x81\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x81\x69\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x82\xE0\x82\xA0\x82\xE8"
    "\x82\xDC\x82\xB9\x82\xF1\x81\x6A";
const unsigned char PedestalOnlyOnceBytes[] =
    "\x82\xA2\x82\xBF\x82\xC7\x82\xBE\x82\xAF\x82\xC5\x82\xB7\x81\x69\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x82\xE0"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x6A";

} // namespace

// One slot per link id. The first pedestal to initialise takes it, and later ones with the same id
// leave it alone.
Task* PedestalRegistry[PedestalLinkCount] = {};
const char* const PedestalCannotPlayText = reinterpret_cast<const char*>(PedestalCannotPlayBytes);
const char* const PedestalOnlyOnceText = reinterpret_cast<const char*>(PedestalOnlyOnceBytes);

PedestalRecord* PedestalRecordOf(Task* task) { return StageRecordOf<PedestalRecord>(task); }

// The link id is the low three bits of the placed object's first rotation value, so 0x0B gives 3.
// PedestalDisplay turns the model by rotation[1] alone, so the id does not tilt it.
std::uint8_t PedestalLinkOf(const TaskWork* work) { return static_cast<std::uint8_t>(work->rotation[0] & 7); }

// Texts come in pairs per character, cannot-play first and only-once second: character 3 with
// onlyOnce reads entry PedestalFirstText + 7. Null, returned when the table holds too few texts,
// tells the caller to use the built-in ones.
const char* PedestalText(int characterId, bool onlyOnce) {
    if (MsgerSystemCount() < PedestalTextsNeeded) return nullptr;
    const int c = characterId < 0 ? 0 : characterId;
    return MsgerSystemText(PedestalFirstText + 2 * c + (onlyOnce ? 1 : 0));
}

void PedestalInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PedestalRecord* r = StageRecordMake<PedestalRecord>(task, PedestalSourceFile);
    if (!r) return;
    TaskWork* w = task->work;
    task->exec = PedestalExec;
    task->display = PedestalDisplay;
    task->destructor = PedestalDestruct;
    PedestalModelsBuild();
    GimLandNode node = {nullptr};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (node.Add(task, &PedestalLand, 0x81u | GimLandSizeClass(PedestalLandReach()), at,
                 static_cast<Angle>(w->rotation[1])))
        r->land = node.slot;
    // No motion row matches -1, so the first frame in reach cannot be taken for the start of the
    // tune.
    r->seenRow = -1;
    const std::uint8_t id = PedestalLinkOf(w);
    if (!PedestalRegistry[id]) PedestalRegistry[id] = task;
}

void PedestalExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    PedestalRecord* r = PedestalRecordOf(task);
    if (!r) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // PlayerInSphere gives the player number plus one, with 0 for nobody, hence the p - 1.
    if (const int p = PlayerInSphere(&at, PedestalReach)) PedestalPlayer(task, r, p - 1);
    const KwVector land = r->land ? r->land->node.position : at;
    // Flag 0x100 follows whether a player is within the land's wider reach, measured from the
    // land's own position when there is one.
    if (PlayerInSphere(&land, PedestalLandReach())) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void PedestalDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwAngles angles = {0, static_cast<Angle>(w->rotation[1]), 0};
    PointLightPick(&at, 13.0815f);
    PointLightApply(&at, &angles);
    kwDrawGcModel(&PedestalModel.model);
    kwPopMatrixStack();
    PointLightEnd();
}

// The window and the land entry are reached through the record, so both are released before the
// record itself. The registry slot is cleared only if it holds this task; another pedestal with
// the same id does not move up into it.
void PedestalDestruct(Task* task) {
    if (PedestalRecord* r = PedestalRecordOf(task)) {
        if (r->window) {
            TaskFree(r->window);
            r->window = nullptr;
            VoiceStopAll();
        }
        GimLandNode node = {r->land};
        node.Remove(task);
        r->land = nullptr;
    }
    StageRecordFree(task, PedestalSourceFile);
    for (Task*& slot : PedestalRegistry)
        if (slot == task) slot = nullptr;
}

// The stage bit wins over the registry, so a used id stays active even with no pedestal loaded.
// Otherwise the answer is the registered pedestal's subMode, or 0 without one.
std::int32_t PedestalIsActive(std::uint32_t id) {
    if (id > 7) return 0;
    if (StageOnceFlags & PedestalBit(id)) return 1;
    const Task* pedestal = PedestalRegistry[id];
    return pedestal && pedestal->work ? pedestal->work->subMode : 0;
}

// Once the bit is set the origin is returned with 1, as no pedestal is needed any more. On a
// result of 0 the output is left untouched, so callers must test the result first.
std::int32_t PedestalPosition(std::uint32_t id, KwVector* out) {
    if (id > 7) return 0;
    if (StageOnceFlags & PedestalBit(id)) {
        *out = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    const Task* pedestal = PedestalRegistry[id];
    if (!pedestal || !pedestal->work) return 0;
    *out = {pedestal->work->position.x, pedestal->work->position.y, pedestal->work->position.z};
    return 1;
}
