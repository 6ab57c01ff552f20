// The player system's lifecycle: the stage-start reset and stage-end release,
// a player's set-up and teardown, the gravity of the character, the position
// history, and the choice of the characters' sound and voice banks.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "graphics/kw/KwTargetTex.h"
#include "graphics/rendercore/Resources.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"
#include "src/sound/SoundBank.h"

#include <cmath>
#include <cstring>

namespace {

// Gives a player its slot and takes it away again. A character loader calls
// PlayerLoadFamilyRecord, which writes the identity fields and then has PlayerSetup allocate the
// records and enter the player in the four arrays indexed by player number. History recording and
// the two-player voice choice find players through those arrays, and teardown clears the slot
// before it frees what the character record owns. PlayerCoreInit has to empty the model and motion
// tables before the shared motion file is registered in them. The bank functions pick a row by
// character id, load its file and hang its cue table in a sound slot.
constexpr const char* PlayerSourceName = PlayerSourceFile;

// Null until PlayerCoreInit loads it and again after PlayerCoreExit; an init without an exit in
// between finds it still loaded.
PlayerFile* PlayerCommonMotions = nullptr;

// Character ids 0, 1, 4, 5, 6 and 7 feel the low gravity; the sidekick and the
// villain on foot do not.
bool PlayerFeelsLowGravity(int characterId) {
    // Ids 2 and 3, negative ids and ids above 7 give false.
    return characterId == 0 || characterId == 1 || (characterId >= 4 && characterId <= 7);
}

// The upgrade bytes of each character id: [first, last], or none.
struct PlayerUpgradeRange {
    int characterId;
    // Index into PersistentState and bit number in the upgrade mask at once; last is inclusive.
    int first;
    int last;
};
// The ranges do not overlap, 15 belongs to none, and the highest index is 28, so a 32-bit mask
// holds them. Ids 2 and 3 have no row and get no bits.
constexpr PlayerUpgradeRange PlayerUpgradeRanges[] = {
    {0, 0, 5}, {6, 6, 9}, {4, 10, 14}, {1, 16, 19}, {7, 20, 24}, {5, 25, 28},
};

} // namespace

bool PlayerLowGravityStage(int stage) {
    switch (stage) {
    case 30: case 32: case 40: case 43: case 44: case 50: case 53: return true;
    default: return false;
    }
}

// Null before PlayerCoreInit and after PlayerCoreExit. The file stays owned here, so callers must
// not free it.
PlayerFile* PlayerCommonMotionFile() { return PlayerCommonMotions; }

void PlayerCoreInit() {
    // The old pointers are overwritten, not freed: the tables refer to model and motion data
    // without owning it here.
    for (int i = 0; i < PlayerModelSlots; ++i) PlayerModelTable[i] = {static_cast<std::uint32_t>(i), nullptr};
    for (int i = 0; i < PlayerMotionSlots; ++i) PlayerMotionTable[i] = {static_cast<std::uint16_t>(i), 0, nullptr};
    if (!PlayerCommonMotions) {
        PlayerCommonMotions = PlayerMotionFileLoad("PLCOMMTN.PRS");
    } else {
        // Kept from the last stage: its motions go back into the emptied table.
        PlayerFileRegister(PlayerCommonMotions);
    }
}

void PlayerCoreExit() {
    PlayerMotionFileFree(PlayerCommonMotions);
    // Nulled so that the next PlayerCoreInit loads the file anew instead of registering freed
    // memory.
    PlayerCommonMotions = nullptr;
}

std::uint32_t PlayerUpgradeBitsFor(int characterId) {
    std::uint32_t bits = 0;
    for (const PlayerUpgradeRange& range : PlayerUpgradeRanges) {
        if (range.characterId != characterId) continue;
        // For id 6 with bytes 6 and 8 set, this gives 0x40 | 0x100 = 0x140. Any nonzero byte
        // counts as owned.
        for (int i = range.first; i <= range.last; ++i)
            if (PersistentState[i]) bits |= 1u << i;
    }
    // 0x3F is bits 0 to 5, the whole range of id 0.
    if (characterId == 0 && DebugAllLeadUpgrades) bits |= 0x3Fu;
    return bits;
}

// Changes the weight and nothing else in the physics block. PlayerSetup calls it after copying the
// physics row, since the copy would overwrite the weight set here.
void PlayerSetGravity(CharacterWork* cw) {
    if (!cw) return;
    if (PlayerLowGravityStage(static_cast<std::int16_t>(StageNumber)) && PlayerFeelsLowGravity(cw->characterId)) {
        cw->physics.weight = 0.07f;
        return;
    }
    // The weight of the character id's row: the pink girl (id 0, kind 8) and the
    // metal double (id 1, kind 12) fall like their originals.
    const int row = cw->characterId >= 0 && cw->characterId < PlayerPhysicsRowCount ? cw->characterId
                    : cw->modelKind >= 0 && cw->modelKind < PlayerPhysicsRowCount ? cw->modelKind
                                                                                   : 0;
    // The character id picks the row if it is in range, then the model kind, then row 0. Id 1 with
    // kind 12 thus takes the weight of row 1.
    cw->physics.weight = PlayerPhysicsTable[row].weight;
}

// Returns 1 when the player is in the arrays, 0 when nothing was entered. The caller must have set
// characterId and modelKind already, because physics, gravity, upgrades and shade size are chosen
// by them.
int PlayerSetup(Task* task, int playerNumber) {
    CharacterWork* cw = CharacterWorkOf(task);
    if (!cw || !task->work || !task->velocityWork || playerNumber < 0 || playerNumber >= PlayerArraySize) {
        RuntimeDiagnostic("player set-up: player %d has no records\n", playerNumber);
        return 0;
    }
    // Both records first: a loader whose set-up fails frees its task and
    // leaves the slot empty, with nothing of it in the player arrays.
    auto* query = static_cast<LandSphereQuery*>(MemCalloc(1, sizeof(LandSphereQuery), PlayerSourceName, 300));
    auto* spots = static_cast<PlayerLandingSpot*>(
        MemCalloc(PlayerLandingSpotCount, sizeof(PlayerLandingSpot), PlayerSourceName, 301));
    if (!query || !spots) {
        // Either allocation may be the one that succeeded, so each is tested before it is given
        // back.
        if (query) MemFree(query, PlayerSourceName, 303);
        if (spots) MemFree(spots, PlayerSourceName, 304);
        RuntimeDiagnostic("player set-up: no memory for player %d\n", playerNumber);
        return 0;
    }
    cw->sphereQuery = query;

    PlayerTasks[playerNumber] = task;
    PlayerTaskWorks[playerNumber] = task->work;
    PlayerVelocityWorks[playerNumber] = task->velocityWork;
    PlayerCharacterWorks[playerNumber] = cw;

    // The motion state keeps pointers into the character record, so later changes of
    // localVelocity.x and motionSpeed reach the animation without a copy, and the record must stay
    // at its address while the motion is in use.
    cw->motion.speedScaleA = &cw->localVelocity.x;
    cw->motion.speedScaleB = &cw->motionSpeed;
    cw->motion.playState = 0;

    // The row goes by model kind here, while PlayerSetGravity goes by character id first. Id 0
    // with kind 8 gets its physics from row 8 and its normal weight from row 0.
    const int kind = cw->modelKind >= 0 && cw->modelKind < PlayerPhysicsRowCount ? cw->modelKind : 0;
    cw->physics = PlayerPhysicsTable[kind];
    PlayerSetGravity(cw);
    if (PlayerLowGravityStage(static_cast<std::int16_t>(StageNumber)) && PlayerFeelsLowGravity(cw->characterId)) {
        // Comes after the table copy, which would undo it. The table itself stays unchanged for
        // the next stage.
        cw->physics.forwardDrag = -0.007f;
        cw->physics.airForwardDrag = -0.019f;
    }

    // Derived once from the copied row: a radius of 5 gives 1. A later change of collisionRadius
    // does not carry over by itself.
    cw->radiusFifth = cw->physics.collisionRadius * 0.2f;
    cw->localVelocity = {0.0f, 0.0f, 0.0f};
    cw->grip = 1.0f;
    // Class 1 is one of the two classes by which PlayerOtherCharacter recognises a player.
    task->work->objectClass = 1;

    cw->landingSpots = spots;
    cw->landingSpotCount = 0;
    task->work->scale = {1.0f, 1.0f, 1.0f};

    cw->upgradeBits = PlayerUpgradeBitsFor(cw->characterId);

    // The ground shade renders into a texture of its own; the library makes
    // every render target 512 square whatever is asked.
    const bool big = kind == 6 || kind == 7 || kind == 13 || kind == 14 || kind == 16;
    Runix::RenderCore::Texture* shade = kwCreateTexture(big ? 256 : 128, big ? 256 : 128, 2, 0);
    // The record now owns the texture; PlayerReleaseRecords deletes it through the owner field.
    cw->shade = {shade, 0, 0, 1, 1, 0, -1, shade};
    return 1;
}

// Returns null on success, otherwise a text naming the step that failed. The character record is
// attached to the task first, because PlayerSetup takes it from the task.
const char* PlayerLoadFamilyRecord(Task* task, CharacterWork* cw, const PlayerFamilyLoad& load) {
    task->auxWork = reinterpret_cast<AuxWork*>(cw);
    TaskWork* work = task->work;
    cw->playerNumber = static_cast<std::int8_t>(load.slot);
    cw->characterId = static_cast<std::int8_t>(load.characterId);
    cw->modelKind = static_cast<std::int8_t>(load.modelKind);
    work->mode = 0;
    work->subMode = 0;
    cw->idleCounter = 0;
    if (!PlayerSetup(task, load.slot)) return "no player records";
    // Set once PlayerSetup has succeeded, so a failure before this point leaves the task without
    // this destructor.
    task->destructor = load.destructor;
    // The flute and the pose effects are every character's; the destructor
    // (set above, so a later failure still runs it) gives them back.
    PlayerEffectDataLoad();
    // Remembers that one load is outstanding, so that PlayerReleaseRecords gives back exactly that
    // one.
    cw->holdsEffectData = true;
    cw->motion.requestedRow = 0;
    cw->motion.linkTable = load.links;
    cw->motion.linkRowCount = load.linkRows;
    // A player without its body shapes could neither be hit nor hit.
    if (!ColliInit(task, load.shapes, load.shapeCount, load.shapeKind) || !work->collision) return "no collision record";
    // The first shape takes its size from the physics row, whatever the family's shape table says.
    // The table must therefore hold at least one shape.
    work->collision->shapes[0].a = cw->physics.collisionRadius;
    return nullptr;
}

void PlayerTeardown(int playerNumber) {
    if (playerNumber < 0 || playerNumber >= PlayerArraySize) return;
    // Read before the slot is cleared, as the array is the source of the record here. The slot is
    // empty by the time the records are freed, so a lookup through the arrays cannot reach a
    // half-released player. An empty slot passes null on, which is ignored.
    CharacterWork* cw = PlayerCharacterWorks[playerNumber];
    PlayerTasks[playerNumber] = nullptr;
    PlayerTaskWorks[playerNumber] = nullptr;
    PlayerVelocityWorks[playerNumber] = nullptr;
    PlayerCharacterWorks[playerNumber] = nullptr;
    PlayerReleaseRecords(cw);
}

void PlayerTeardownWork(CharacterWork* cw) {
    if (!cw) return;
    const int player = cw->playerNumber;
    // Comparing the pointer as well as the number keeps a late teardown from clearing a slot that
    // now belongs to someone else.
    if (player >= 0 && player < PlayerArraySize && PlayerCharacterWorks[player] == cw) {
        PlayerTeardown(player);
        return;
    }
    // The arrays no longer name this player (a stage-start reset ran, or
    // another player took the slot): only its own records go.
    PlayerReleaseRecords(cw);
}

// Frees what the character record owns, not the record itself. Pointers are nulled and the effect
// flag is cleared after use, so a second call does not free them again.
void PlayerReleaseRecords(CharacterWork* cw) {
    if (!cw) return;
    if (cw->holdsEffectData) PlayerEffectDataRelease();
    cw->holdsEffectData = false;
    if (cw->sphereQuery) MemFree(cw->sphereQuery, PlayerSourceName, 400);
    cw->sphereQuery = nullptr;
    // Set ahead of the update, so that the last PlayerMotionUpdate runs with state 15 and not with
    // the state left from play.
    cw->motion.playState = 15;
    if (cw->motion.blend) PlayerMotionUpdate(&cw->motion);
    if (cw->landingSpots) MemFree(cw->landingSpots, PlayerSourceName, 404);
    cw->landingSpots = nullptr;
    // Deleting a null owner does nothing, so a player without a shade needs no test.
    delete cw->shade.owner;
    cw->shade = {};
}

// ---- Position history ------------------------------------------------------------------------

void PlayerRecordHistory(int player) {
    if (player < 0 || player >= PlayerArraySize || !PlayerTaskWorks[player]) return;
    if (!PlayerHistoryPositions || !PlayerHistoryRotations) return;
    // Stepped before the write, so the index names the newest entry. As a byte it goes from 255
    // back to 0, and old entries are overwritten in turn.
    const std::uint8_t index = ++PlayerHistoryIndex[player];
    const TaskWork* work = PlayerTaskWorks[player];
    // Each player has a block of PlayerHistoryLength entries: player 2 at index 5 writes to 2 *
    // PlayerHistoryLength + 5.
    const int at = player * PlayerHistoryLength + index;
    PlayerHistoryPositions[at] = {work->position.x, work->position.y, work->position.z};
    PlayerHistoryRotations[at] = {work->rotation[0], work->rotation[1], work->rotation[2]};
}

// ---- Angles of a unit vector ----------------------------------------------------------------

PlayerTiltHeading NormalToAngles(float a, float b, float c) {
    // Within about half a degree of the c axis the heading has no useful direction, so it is fixed
    // at 0 and the tilt at a quarter turn.
    if (c > 0.99996f) return {0x4000, 0};
    if (c < -0.99996f) return {static_cast<Angle>(0xC000), 0};
    // A unit vector this close to the axis has already returned, so this serves short ones: (0, 0,
    // 0.5) gives 0x4000. A zero vector passes on and ends as 0, 0.
    if (std::fabs(a) < 0.002f && std::fabs(b) < 0.002f) {
        if (c > 0.0f) return {0x4000, 0};
        if (c < 0.0f) return {static_cast<Angle>(0xC000), 0};
    }
    const double tilt = std::asin(static_cast<double>(c)) * kKwAnglePerRadian;
    // The sign is turned: a = 1, b = 0, c = 0 gives a tilt of 0 and a heading of minus a quarter
    // turn. The casts below cut off the fraction.
    const double heading = -std::atan2(static_cast<double>(a), static_cast<double>(b)) * kKwAnglePerRadian;
    return {static_cast<Angle>(tilt), static_cast<Angle>(heading)};
}

// ---- Sound and voice banks --------------------------------------------------------------------

namespace {

// Descriptor tables of the character banks: effects of a character's bank sit
// in cue sheet 2, its voices in cue sheet 3, one row per cue.
template <int Sheet>
struct PlayerBankRows {
    SeDescriptor rows[64];
    constexpr PlayerBankRows() : rows{} {
        // Row n names cue n of the sheet; n ends at 63, which fits the signed byte.
        for (int n = 0; n < 64; ++n) rows[n] = {static_cast<std::uint8_t>(Sheet), static_cast<std::int8_t>(n), 0, 0, 0};
    }
};
constexpr PlayerBankRows<2> PlayerEffectRows{};
constexpr PlayerBankRows<3> PlayerVoiceRows{};

// One effect table per pair of character ids, three voice tables.
const SeTable PlayerEffectTables[4] = {
    {64, PlayerEffectRows.rows}, {64, PlayerEffectRows.rows}, {64, PlayerEffectRows.rows}, {64, PlayerEffectRows.rows}};
// The three entries share one set of rows and differ just by address, as the effect tables do.
const SeTable PlayerVoiceTables[3] = {
    {64, PlayerVoiceRows.rows}, {64, PlayerVoiceRows.rows}, {64, PlayerVoiceRows.rows}};

const SeTable* const SpeedEffects = &PlayerEffectTables[0];
const SeTable* const SidekickEffects = &PlayerEffectTables[1];
const SeTable* const HunterEffects = &PlayerEffectTables[2];
const SeTable* const WalkerEffects = &PlayerEffectTables[3];
const SeTable* const SpeedVoices = &PlayerVoiceTables[0];
const SeTable* const SidekickVoices = &PlayerVoiceTables[1];
const SeTable* const HunterVoices = &PlayerVoiceTables[2];

// Row 0 is also the answer for an id without a row, so its place matters.
const PlayerSoundBankRow PlayerEffectBanks[] = {
    {0, "se_ch_tn.mlt", SpeedEffects},    {1, "se_ch_tn.mlt", SpeedEffects},
    {2, "se_ch_rv.mlt", SidekickEffects}, {3, "se_ch_rv.mlt", SidekickEffects},
    {4, "se_ch_gz.mlt", HunterEffects},   {5, "se_ch_gz.mlt", HunterEffects},
    {6, "se_ch_wk.mlt", WalkerEffects},   {7, "se_ch_wk.mlt", WalkerEffects},
};
// Ids 2 and 3 load the same file as 6 and 7 but keep their own cue table.
const PlayerSoundBankRow PlayerEffectBanksBattle[] = {
    {0, "se_ch_tk_BATTLE.mlt", SpeedEffects},    {1, "se_ch_tk_BATTLE.mlt", SpeedEffects},
    {2, "se_ch_wk_BATTLE.mlt", SidekickEffects}, {3, "se_ch_wk_BATTLE.mlt", SidekickEffects},
    {4, "se_ch_gb_BATTLE.mlt", HunterEffects},   {5, "se_ch_gb_BATTLE.mlt", HunterEffects},
    {6, "se_ch_wk_BATTLE.mlt", WalkerEffects},   {7, "se_ch_wk_BATTLE.mlt", WalkerEffects},
};
// Ids 9 and 10 repeat the files of 0 and 1. Id 8 has no row and falls back to the first.
const PlayerVoiceBankRow PlayerVoiceBanks[] = {
    {1, 0, "b03_tk.mpb", "b03_tke.mpb", SpeedVoices},    {1, 1, "b03_oc.mpb", "b03_oce.mpb", SpeedVoices},
    {1, 2, "b03_rw.mpb", "b03_rwe.mpb", SidekickVoices}, {1, 3, "b03_vw.mpb", "b03_vwe.mpb", SidekickVoices},
    {1, 4, "b03_gb.mpb", "b03_gbe.mpb", HunterVoices},   {1, 5, "b03_zr.mpb", "b03_zre.mpb", HunterVoices},
    {1, 6, "b03_rw.mpb", "b03_rwe.mpb", SidekickVoices}, {1, 7, "b03_vw.mpb", "b03_vwe.mpb", SidekickVoices},
    {1, 9, "b03_tk.mpb", "b03_tke.mpb", SpeedVoices},    {1, 10, "b03_oc.mpb", "b03_oce.mpb", SpeedVoices},
};
// The order decides which voices are heard, because the lookup stops at the first row that fits
// either player.
const PlayerVoiceBankRow PlayerVoiceBanksBattle[] = {
    {2, 0, "b03_tk_btl_j.mpb", "b03_tk_btl_e.mpb", SpeedVoices},
    {2, 1, "b03_tk_btl_j.mpb", "b03_tk_btl_e.mpb", SpeedVoices},
    {2, 4, "b03_gb_btl_j.mpb", "b03_gb_btl_e.mpb", HunterVoices},
    {2, 5, "b03_gb_btl_j.mpb", "b03_gb_btl_e.mpb", HunterVoices},
    {2, 7, "b03_wk_btl_j.mpb", "b03_wk_btl_e.mpb", SidekickVoices},
    {2, 6, "b03_wk_btl_j.mpb", "b03_wk_btl_e.mpb", SidekickVoices},
    {2, 9, "b03_tk_btl_j.mpb", "b03_tk_btl_e.mpb", SpeedVoices},
};

// The character of the first other player (1..7) whose task is a player, or -1.
int PlayerOtherCharacter() {
    for (int p = 1; p < PlayerArraySize; ++p) {
        const TaskWork* work = PlayerTaskWorks[p];
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (work && cw && (work->objectClass == 1 || work->objectClass == 3)) return cw->characterId;
    }
    // No row carries the id -1, so without a second player the voice choice rests on the caller's
    // own id.
    return -1;
}

void PlayerSetDescriptorTable(int slot, const SeTable* table) {
    // Without sound work data, or with a slot outside the table, the request is dropped silently.
    if (SeWorkData && slot >= 0 && slot < SeTableCount) SeWorkData->tables[slot] = table;
}

} // namespace

const PlayerSoundBankRow* PlayerSoundBankRowFor(int characterId, bool battle) {
    if (battle) {
        for (const PlayerSoundBankRow& row : PlayerEffectBanksBattle)
            if (row.characterId == characterId) return &row;
    } else {
        for (const PlayerSoundBankRow& row : PlayerEffectBanks)
            if (row.characterId == characterId) return &row;
    }
    return &PlayerEffectBanks[0];
}

const PlayerVoiceBankRow* PlayerVoiceBankRowFor(int characterId, int mode) {
    if (mode == 2) {
        const int other = PlayerOtherCharacter();
        // Row order outranks whose id it is: for character 4 against character 0, the row of id 0
        // comes first and its file serves both.
        for (const PlayerVoiceBankRow& row : PlayerVoiceBanksBattle)
            if (row.characterId == characterId || row.characterId == other) return &row;
        return &PlayerVoiceBanksBattle[0];
    }
    for (const PlayerVoiceBankRow& row : PlayerVoiceBanks)
        if (row.characterId == characterId) return &row;
    return &PlayerVoiceBanks[0];
}

// Two-player mode selects the battle rows for effects and voices alike. Both slots index the same
// descriptor table array, so they must differ or the voice table replaces the effect table.
void PlayerSoundBanksLoad(int characterId, int effectSlot, int voiceSlot) {
    const bool battle = TwoPlayerMode != 0;
    const PlayerSoundBankRow* effects = PlayerSoundBankRowFor(characterId, battle);
    if (effects->bankFile) SeBankFileLoad(effects->bankFile);
    PlayerSetDescriptorTable(effectSlot, effects->table);
    PlayerVoiceBankLoad(PlayerVoiceBankRowFor(characterId, battle ? 2 : 1), voiceSlot);
}

void PlayerVoiceBankLoad(const PlayerVoiceBankRow* row, int slot) {
    if (!row) return;
    // Language 1 takes the English file, any other value the Japanese one.
    const char* file = VoiceLanguage == 1 ? row->englishFile : row->japaneseFile;
    if (file) SeVoiceBankFileLoad(file);
    PlayerSetDescriptorTable(slot, row->table);
}

// Changes the voices alone, and takes the mode from the caller instead of from TwoPlayerMode.
void PlayerVoiceBankSelect(int characterId, int mode, int slot) {
    PlayerVoiceBankLoad(PlayerVoiceBankRowFor(characterId, mode), slot);
}
