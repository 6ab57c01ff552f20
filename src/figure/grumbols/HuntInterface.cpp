// The hunt's side of the pieces and enemies: which hiding places become
// candidates, and what a find does (sign, icon, sound, voice, score and bonus,
// the hints' reset and the restart point).
#include "src/figure/grumbols/Grumbols.h"

#include "src/OBJECT/Object.h"
#include "src/Text/MsgWindow.h"
#include "src/adx/Bgm.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

namespace {

// Takes in hiding places while the manager gathers, and carries out a find. HuntInterfaceConnect
// puts HuntRegister, HuntFound and HintTextNext into HuntHooks, which is how calls from pieces and
// enemies arrive. A registration is filtered by kind, play mode and hint text, then goes into a
// candidate list, or for kind 9 straight into a target slot. A find rewrites its slot in
// CurrentHunt first, then works out voice and bonus, and only then resets the timer and hint
// level.
constexpr int HuntFoundSound = 4104;
constexpr int HuntFindScore = 500;

int HuntIfStage() { return static_cast<std::int16_t>(StageNumber); }

// Pieces of kinds 7 and 8 lie on stages 5 and 26 only for a player who can dig
// them up (either of the hunters' dig upgrades).
bool HuntDigPiecesAllowed() {
    const int stage = HuntIfStage();
    if (stage != 5 && stage != 26) return true;
    const CharacterWork* cw = PlayerCharacterWorks[0];
    return cw && (cw->upgradeBits & (0x400u | 0x2000000u));
}

// The hint filter of two-player play (rules 0 and 2): a hiding place with a
// hint row takes part only when its first hint's header carries D.
bool HuntHintFilterPasses(int kind, std::uint8_t id) {
    if (!TwoPlayerMode || BattleRules[0] == 1) return true;
    const char* text = HintTextFirst(static_cast<std::uint8_t>(kind), id);
    return !text || EfMsgHeaderHasD(text);
}

void HuntRegisterInSlot(HuntManagerWork& h, std::uint8_t id, const float position[3]) {
    // Here id is the slot index, so it must be 0 to 2. A second registration finds the slot no
    // longer empty and leaves both it and the remaining count alone.
    if (MissionNumber != 4 || id > 2) return;
    HuntTarget& slot = h.targets[id];
    if (slot.kind != HuntSlotEmpty) return;
    slot = {9, id, {position[0], position[1], position[2]}};
    ++h.remaining;
}

void HuntRegister(int kind, std::uint8_t id, const float position[3]) {
    HuntManagerWork* h = CurrentHunt;
    // Entries are accepted from state 1, when the slots have been cleared, until HuntChoose sets
    // state 4; a later one would miss the choice.
    if (!h || h->state < 1 || h->state > 3 || kind < 0 || kind > 10 || !position) return;
    if (!HuntHintFilterPasses(kind, id)) return;
    HuntList list;
    switch (kind) {
    case 1: case 3: list = HuntFirstList; break;
    case 0: case 2: case 5: list = HuntSecondList; break;
    case 4: list = HuntThirdList; break;
    case 6:
        if (!TwoPlayerMode) return;
        list = HuntThirdList;
        break;
    case 7:
        if (!TwoPlayerMode && !HuntDigPiecesAllowed()) return;
        list = HuntThirdList;
        break;
    case 8:
        if (TwoPlayerMode || !HuntDigPiecesAllowed()) return;
        list = HuntThirdList;
        break;
    case 9: HuntRegisterInSlot(*h, id, position); return;
    default: list = HuntEnemyList; break;
    }
    const HuntTarget entry{static_cast<std::uint8_t>(kind), id, {position[0], position[1], position[2]}};
    // A stage that offers more hiding places than a list holds loses the rest
    // (said once per list and hunt).
    static const HuntManagerWork* warned[HuntListCount] = {};
    // HuntCandidateAppend also fails for a list without memory, whose count stays 0; comparing the
    // count with the capacity limits the message to full lists.
    if (!HuntCandidateAppend(*h, list, entry) && h->counts[list] == HuntListCapacity[list] && warned[list] != h) {
        warned[list] = h;
        RuntimeDiagnostic("hunt: candidate list %d is full (%d); kind %d id %d and later ones left out\n",
                          static_cast<int>(list), HuntListCapacity[list], kind, id);
    }
}

int HuntSlotOf(const HuntManagerWork& h, int kind, std::uint8_t id) {
    if (kind < 0 || kind > 10) return -1;
    for (int s = 0; s < HuntTargetSlots; ++s) {
        if (h.targets[s].kind == kind && h.targets[s].id == id) return s;
    }
    return -1;
}

void HuntFindBonusShow(const HuntManagerWork& h) {
    if (const int points = HuntFindBonus(h.hintLevel, h.timer)) TechniqueScoreShow(static_cast<std::int16_t>(points));
}

void HuntFound(int kind, const float position[3], std::uint8_t id, int player) {
    HuntManagerWork* hunt = CurrentHunt;
    if (!hunt) return;
    HuntManagerWork& h = *hunt;
    // A piece already found has lost its kind to HuntSlotFound, so a repeated report matches no
    // slot and neither counts nor scores again.
    const int s = HuntSlotOf(h, kind, id);
    if (s < 0) return;
    if (player != 0 && player != 1) {
        // Nobody took it: the piece comes back as an object to be taken.
        if (StageHooks.gemPiece) {
            const float* at = position ? position : h.targets[s].position;
            const KwVector p{at[0], at[1], at[2]};
            StageHooks.gemPiece(&p, kind, id);
        }
        return;
    }
    --h.remaining;
    // The position is kept because, after a restart that keeps found pieces, HuntChooseSecond and
    // HuntChooseThird measure from it.
    h.targets[s] = {HuntSlotFound, static_cast<std::uint8_t>(player), {h.targets[s].position[0],
                                                                       h.targets[s].position[1],
                                                                       h.targets[s].position[2]}};
    if (StageHooks.gemFoundSign) StageHooks.gemFoundSign(player, HuntFoundSignLook(s));
    GottenIconCreate(s, player);
    SeRequest(HuntFoundSound, nullptr, 0, 0);

    int characterId = -1, modelKind = -1;
    if (PlayerIdentity(player, characterId, modelKind)) {
        // Both counts already include this find, since the slot was rewritten above: a player's
        // first find gives mine = 1.
        const int mine = HuntFoundBy(player);
        const int others = HuntFoundBy(player ^ 1);
        if (const int voice = HuntFoundVoice(modelKind, mine, others)) VoiceRequest(2, voice);
    }
    ScoreAdd(HuntFindScore);
    // Must come before the resets below, as the bonus depends on the time and hints this find
    // took.
    HuntFindBonusShow(h);
    h.timer = 0;
    // HintTextNext speaks of the lowest slot not yet found, so the level is cleared only when that
    // slot was the one found. Finding slot 1 while slot 0 is open leaves slot 0's hints at their
    // level.
    const bool aboutThisOne = s == 0 || (s == 1 && h.targets[0].kind == HuntSlotFound) || (s == 2 && h.remaining == 0);
    if (aboutThisOne) h.hintLevel = 0;
    h.nearVoiceFlags = 0;
    if (MissionNumber == 3) return;
    float start[3];
    std::int32_t rotation[3];
    if (PlayerStartPosGet(player, start, rotation)) CheckpointSave(player, 0, start, rotation);
}

} // namespace

// Rows are hint levels, columns the timer in frames, each limit inclusive. Level 1 at 4000 frames
// gives column 1 and 800 points; level 3 past 18000 gives 0, which HuntFindBonusShow does not
// show.
int HuntFindBonus(int hintLevel, std::uint32_t timer) {
    static constexpr int bonus[4][4] = {
        {2000, 1000, 1000, 200},
        {1500, 800, 800, 100},
        {600, 600, 500, 0},
        {400, 400, 300, 0},
    };
    if (hintLevel < 0 || hintLevel > 3) return 0;
    const int column = timer <= 3600 ? 0 : timer <= 10800 ? 1 : timer <= 18000 ? 2 : 3;
    return bonus[hintLevel][column];
}

int HuntFoundSignLook(int slot) {
    const int stage = HuntIfStage();
    const bool bySlot = stage == 8 || (!TwoPlayerMode && (stage == 25 || stage == 26));
    if (!bySlot) return 0;
    static constexpr int looks[HuntTargetSlots] = {2, 0, 1};
    return slot >= 0 && slot < HuntTargetSlots ? looks[slot] : 0;
}

// Each case has two neighbouring numbers, the higher for model kind 5. In one-player play the
// second find by kind 5 gives 1269; a third gives 0, no voice.
int HuntFoundVoice(int modelKind, int mine, int others) {
    if (modelKind != 4 && modelKind != 5) return 0;
    const int zirra = modelKind == 5 ? 1 : 0;
    if (!TwoPlayerMode) {
        if (mine == 1) return 1266 + zirra;
        if (mine == 2) return 1268 + zirra;
        return 0;
    }
    if (BattleRules[0] == 1 || mine != 1) return 0;
    if (others == 0) return 1262 + zirra;
    if (others == 1) return 1264 + zirra;
    return 0;
}

void HuntInterfaceConnect() {
    HuntHooks.candidateRegister = HuntRegister;
    HuntHooks.targetFound = HuntFound;
    HuntHooks.hintNext = HintTextNext;
}
