/*
 * Keeps the step tables of the story sequences and turns the current step into game mode changes.
 * StoryStart selects a sequence at step 0, StorySequenceStep looks up the record for the shared
 * sequence and step numbers, and StoryStepExecute writes the globals that start its cut scene,
 * stage, ending or front end. Running a step does not move the index: until StoryAdvance is
 * called, another StorySequenceStep runs the same record again. Lookups outside a table give null,
 * which sends the game back to the front end.
 */
#include "src/misc/Misc.h"

#include "platform/app/MetricsAgent.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"

#include <string>
#include <vector>

std::uint8_t StorySequence = 0;
std::uint8_t StoryStep = 0;
std::uint8_t StoryLastStep = 0;
std::uint8_t StoryStepAdvanced = 0;
std::int16_t StoryCutScenes[4] = {-1, -1, -1, -1};

namespace {

// The first event plays first and the others follow in order, with -1 marking an unused place:
// StoryE(2, 3) stores event 2 and nextEvents {3, -1, -1}.
constexpr StoryStepRecord StoryE(std::int16_t a, std::int16_t b = -1, std::int16_t c = -1, std::int16_t d = -1) {
    return {0, 0, 0, a, {b, c, d}};
}
constexpr StoryStepRecord StoryS(std::uint8_t character, std::uint8_t stage) {
    return {1, character, stage, -1, {-1, -1, -1}};
}
constexpr StoryStepRecord StoryEnd{2, 0, 0, -1, {-1, -1, -1}};
constexpr StoryStepRecord StoryEnding{3, 0, 0, -1, {-1, -1, -1}};

// The tables are function statics, built on the first call and not changed afterwards, so record
// pointers taken from them stay valid between calls. An unknown sequence gets the empty table
// rather than an error.
const std::vector<StoryStepRecord>& StoryTable(int sequence) {
    static const std::vector<StoryStepRecord> empty;
    static const std::vector<StoryStepRecord> hero = {
        StoryE(0), StoryS(0, 13), StoryS(0, 60), StoryE(2, 3), StoryS(4, 16), StoryE(4), StoryS(6, 20), StoryE(5),
        StoryS(6, 9), StoryE(6), StoryS(0, 10), StoryS(0, 19), StoryS(0, 3), StoryE(409, 50), StoryS(4, 5),
        StoryE(51, 411, 11), StoryS(6, 17), StoryE(52), StoryS(4, 7), StoryE(14), StoryS(6, 70), StoryE(15, 16),
        StoryS(6, 23), StoryS(0, 28), StoryE(17), StoryS(4, 25), StoryS(4, 63), StoryE(19), StoryS(0, 64),
        StoryE(420, 21), StoryS(6, 24), StoryE(22, 53), StoryS(4, 32), StoryS(4, 33), StoryE(24, 54), StoryS(0, 22),
        StoryE(25), StoryS(6, 29), StoryE(26), StoryS(0, 30), StoryE(27), StoryS(0, 42), StoryE(28), StoryEnding};
    static const std::vector<StoryStepRecord> dark = {
        StoryE(100), StoryS(7, 11), StoryE(101), StoryS(1, 61), StoryE(102, 103), StoryS(5, 18), StoryE(150),
        StoryS(7, 21), StoryE(105, 106), StoryS(1, 14), StoryE(107, 151), StoryS(5, 26), StoryE(109, 152),
        StoryS(7, 27), StoryE(111, 112), StoryS(7, 12), StoryE(113), StoryS(7, 20), StoryS(5, 8), StoryS(5, 62),
        StoryE(116), StoryS(1, 4), StoryS(1, 19), StoryE(118, 409, 119), StoryE(153, 411, 120, 154), StoryS(5, 70),
        StoryS(1, 6), StoryE(122, 123), StoryS(7, 67), StoryE(524, 124), StoryS(5, 44), StoryS(5, 33),
        StoryE(126, 127), StoryS(7, 43), StoryE(128), StoryS(7, 29), StoryE(129), StoryS(1, 40), StoryE(130),
        StoryS(1, 42), StoryE(131), StoryEnding};
    static const std::vector<StoryStepRecord> last = {StoryE(200, 201, 602, 203), StoryS(6, 36), StoryE(204, 205),
                                                      StoryS(1, 65), StoryE(206, 207, 0), StoryS(0, 66),
                                                      StoryE(208, 210, 211), StoryEnd};
    static const std::vector<StoryStepRecord> s4 = {StoryE(360), StoryEnd};
    static const std::vector<StoryStepRecord> s5 = {StoryE(0), StoryS(0, 13), StoryEnd};
    static const std::vector<StoryStepRecord> s6 = {StoryS(0, 13), StoryE(532), StoryEnd};
    static const std::vector<StoryStepRecord> s7 = {StoryS(6, 9), StoryEnd};
    static const std::vector<StoryStepRecord> s8 = {StoryE(3), StoryS(4, 16), StoryEnd};
    static const std::vector<StoryStepRecord> s9 = {StoryS(1, 14), StoryE(429), StoryEnd};
    static const std::vector<StoryStepRecord> s10 = {StoryS(7, 21), StoryEnd};
    static const std::vector<StoryStepRecord> s11 = {StoryE(103), StoryS(5, 18), StoryEnd};
    static const std::vector<StoryStepRecord> heroBoss = {StoryS(0, 60), StoryS(6, 20), StoryS(0, 19), StoryS(4, 63),
                                                          StoryS(0, 64), StoryS(4, 33), StoryS(6, 29), StoryS(0, 42),
                                                          StoryEnd};
    static const std::vector<StoryStepRecord> darkBoss = {StoryS(1, 61), StoryS(7, 20), StoryS(5, 62), StoryS(1, 19),
                                                          StoryS(7, 67), StoryS(5, 33), StoryS(7, 29), StoryS(1, 42),
                                                          StoryEnd};
    static const std::vector<StoryStepRecord> allBoss = [] {
        // Joins the two boss lists without their closing StoryEnd, because an end record in the
        // middle would stop the run halfway. Eight hero stages, eight dark stages, two final
        // stages and one new end record make 19 steps. Both source lists must stay declared above
        // this one and keep exactly one closing record.
        std::vector<StoryStepRecord> all(heroBoss.begin(), heroBoss.end() - 1);
        all.insert(all.end(), darkBoss.begin(), darkBoss.end() - 1);
        all.push_back(StoryS(1, 65));
        all.push_back(StoryS(0, 66));
        all.push_back(StoryEnd);
        return all;
    }();
    static const std::vector<StoryStepRecord> s15 = {StoryE(350), StoryEnd};
    switch (sequence) {
    case 1: return hero;
    case 2: return dark;
    case 3: return last;
    case 4: return s4;
    case 5: return s5;
    case 6: return s6;
    case 7: return s7;
    case 8: return s8;
    case 9: return s9;
    case 10: return s10;
    case 11: return s11;
    case 12: return heroBoss;
    case 13: return darkBoss;
    case 14: return allBoss;
    case 15: return s15;
    default: return empty;
    }
}

} // namespace

const StoryStepRecord* StoryStepOf(int sequence, int step) {
    const auto& table = StoryTable(sequence);
    // The negative test has to come before the cast, which would turn -1 into a huge unsigned
    // index.
    if (step < 0 || static_cast<std::size_t>(step) >= table.size()) return nullptr;
    return &table[static_cast<std::size_t>(step)];
}

// The count includes the closing record, so sequence 7, with a single stage, gives 2; an unknown
// sequence gives 0.
int StoryStepCount(int sequence) { return static_cast<int>(StoryTable(sequence).size()); }

void StoryStepExecute(const StoryStepRecord& record) {
    switch (record.kind) {
    case 0:
        // All four slots are rewritten, so nothing is left over from an earlier step: StoryE(409,
        // 50) gives {409, 50, -1, -1}.
        StoryCutScenes[0] = record.event;
        for (int i = 0; i < 3; ++i) StoryCutScenes[i + 1] = record.nextEvents[i];
        GameMode = ModeEnterCutScene;
        // Mode 12 runs the story step, so naming it as the next mode brings control back here
        // after the cut scene.
        NextMode = 12;
        break;
    case 1: {
        const int stage = record.stage;
        GameMode = (stage == 34 || stage == 35 || stage == 37 || stage == 38) ? 6 : 4;
        // A story stage is played by one player, so settings left by other modes are cleared
        // before the character and stage are set.
        SplitScreen = 0;
        TwoPlayerMode = 0;
        DemoMode = 0;
        SetPlayer1Character(record.character);
        SetStageNumber(record.stage);
        // Usage metrics stay on this machine: the agent records only while the launcher's
        // Analytics setting started it.
        if (MetricsAgent* agent = MetricsAgent::GetInstance(); agent && agent->IsInitialized())
            agent->RecordEvent("Started stage", "Stage No=" + std::to_string(stage));
        break;
    }
    case 2:
        GameMode = 2;
        break;
    // The ending is the last record of sequences 1 and 2. Once the step has advanced past it, the
    // return to mode 12 finds no record and StorySequenceStep chooses the front end.
    case 3:
        GameMode = 15;
        NextMode = 12;
        break;
    default:
        break;
    }
}

// With no sequence active the game mode is left alone. StoryLastStep is written only after a
// record was executed, so running past the end keeps the last real step there.
void StorySequenceStep() {
    if (StorySequence == 0) return;
    const StoryStepRecord* record = StoryStepOf(StorySequence, StoryStep);
    if (!record) {
        GameMode = 2; // a step past the table's end: back to the front end
        return;
    }
    StoryStepExecute(*record);
    StoryLastStep = StoryStep;
}

// Only the story state is set here; the step runs when StorySequenceStep is next called. The
// number is narrowed to eight bits, so pass 1 to 15.
void StoryStart(int sequence) {
    StorySequence = static_cast<std::uint8_t>(sequence);
    StoryStep = 0;
    StoryLastStep = 0;
    StoryStepAdvanced = 1;
}

void StoryReset() {
    StorySequence = 0;
    StoryStep = 0;
    StoryLastStep = 0;
    StoryStepAdvanced = 1;
}

void StoryAdvance() {
    // The index is not checked here, since StoryStepOf handles a step past the end. The longest
    // table has 44 records, well within eight bits.
    ++StoryStep;
    StoryStepAdvanced = 1;
}
