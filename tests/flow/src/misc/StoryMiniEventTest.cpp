// Story sequences and their step executor; story openings and mini events from
// tool-built files, with their cues, and damaged mini-event data.
#include "src/player/PlayerCore.h"
#include "tests/support/DressingTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/app/MetricsAgent.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwTint.h"
#include "tools/minievent/MiniEventBuild.h"
#include "tools/player/PlayerFileBuild.h"
#include "tests/support/DrawRecording.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dressingtest {

TEST_F(Dressing, StorySequencesStepThroughTheirTables) {
    EXPECT_EQ(StoryStepCount(1), 44);
    EXPECT_EQ(StoryStepCount(2), 42);
    EXPECT_EQ(StoryStepCount(14), 19);
    EXPECT_EQ(StoryStepCount(16), 0);

    // Sequence 4: cut scene 360, then back to the front end.
    StoryStart(4);
    // Runs the step the story is on without moving past it; StoryAdvance does the moving, so the
    // two calls are needed in turn.
    StorySequenceStep();
    EXPECT_EQ(GameMode, ModeEnterCutScene);
    EXPECT_EQ(NextMode, 12u);
    EXPECT_EQ(StoryCutScenes[0], 360);
    EXPECT_EQ(StoryCutScenes[1], -1);
    StoryAdvance();
    StorySequenceStep();
    EXPECT_EQ(GameMode, ModeToFrontEnd);
    EXPECT_EQ(StoryLastStep, 1);

    struct Case {
        int sequence, step;
        std::int32_t mode;
        int stage, character;
    };
    const Case cases[] = {
        {3, 1, ModeEnterStage, 36, 6},   // the last story's first stage: mode 4
        {1, 12, ModeEnterStage, 3, 0},
        {14, 16, ModeEnterStage, 65, 1},
        {1, 43, ModeEnterEnding, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        StoryStart(c.sequence);
        // Set after StoryStart, which begins a sequence at its first step, to jump straight to the
        // step under test.
        StoryStep = static_cast<std::uint8_t>(c.step);
        TwoPlayerMode = 1;
        StorySequenceStep();
        EXPECT_EQ(GameMode, c.mode);
        if (c.stage >= 0) {
            EXPECT_EQ(StageNumber, c.stage);
            EXPECT_EQ(PlayerCharacter[0], c.character);
            EXPECT_EQ(TwoPlayerMode, 0);
        }
    }
    // This stage record has 0 as its second value and leads to ModeNextStage, where the stage
    // steps in the table led to ModeEnterStage.
    StoryStepRecord chain{1, 0, 35, -1, {-1, -1, -1}};
    StoryStepExecute(chain);
    EXPECT_EQ(GameMode, ModeNextStage);
}

TEST_F(Dressing, StartedStageIsRecordedLocallyOnlyWhileMetricsAreOn) {
    odytest::TempDir home;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const std::string log = MetricsAgent::LogPath();

    StoryStepExecute({1, 4, 5, -1, {-1, -1, -1}});
    EXPECT_FALSE(std::filesystem::exists(log)); // metrics off: nothing written

    MetricsAgent::GetInstance()->Initialize("test", 1);
    StoryStepExecute({1, 4, 5, -1, {-1, -1, -1}});
    StoryStepExecute({0, 0, 0, 7, {-1, -1, -1}}); // cut scenes send nothing
    // The agent is removed before the log is read, so its writing is over by then and no later
    // test finds metrics on.
    MetricsAgent::CleanInstance();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string lines = text.str();
    EXPECT_NE(lines.find("Started stage Stage No=5\n"), std::string::npos) << lines;
    // The search starts one character past the first match, so npos here means that the text was
    // written exactly once.
    EXPECT_EQ(lines.find("Started stage", lines.find("Started stage") + 1), std::string::npos);
    // An absent variable is unset again, since an empty one would not be the same as none.
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

class MiniEventFiles : public Dressing {
protected:
    // Event files are found relative to the working folder, so moving to the scratch folder makes
    // the game read what a test writes into folder.
    void SetUp() override {
        Dressing::SetUp();
        cwd = std::make_unique<odytest::ScopedCwd>(dir.path());
        folder = (dir.path() / "resource/gd_PC/EVENT").string();
    }
    void PlayerAt(float x) {
        TavikLoad(0);
        Task* p = PlayerTasks[0];
        ASSERT_NE(p, nullptr);
        p->work->position = {x, 0, 0};
    }
    // Runs the mini event to its end; the number of updates.
    int RunToEnd(int limit = 1000) {
        // An event that never ends stops at the limit, and the count then misses the number the
        // test expects. An event that is not running gives 0.
        int updates = 0;
        while (MiniEventRunning && updates < limit) {
            ++updates;
            Update();
        }
        return updates;
    }
    // Declared before cwd, which is therefore destroyed first and leaves the folder before it is
    // deleted.
    odytest::TempDir dir;
    std::unique_ptr<odytest::ScopedCwd> cwd;
    std::string folder;
};

TEST_F(MiniEventFiles, StoryOpeningPlaysItsEventAndFiresItsCues) {
    minieventbuild::Script script;
    script.subtitles = {{1, 40}, {20, 30}};
    minieventbuild::Cue vib;
    vib.frame = 10;
    vib.vibration = 1023040; // player 1, power 2, frequency 30, duration 40
    minieventbuild::Cue last;
    last.frame = 59; // end frame - 1: fires once
    // Seven digits are kept, 2345678, and read as player 2, power 34, then 56, then time 78.
    last.vibration = 12345678; // by time: digits above the seventh dropped
    minieventbuild::Cue unsafe;
    unsafe.frame = 5;
    // Names that hold a path are turned into empty ones when the script is read, so this cue names
    // no file.
    unsafe.jingle = "../../etc/x";
    unsafe.music = "a/b.adx";
    script.cues = {vib, last, unsafe};
    script.origin[0] = 500.0f;
    ASSERT_TRUE(minieventbuild::WriteEvent(folder, 8, 1, 1, 60, script, {"First line", "Second line"}));

    StageNumber = 3;
    PlayerCharacter[0] = 0;
    PlayerAt(7.0f);
    StoryStart(1);
    // Step 12 of sequence 1 enters stage 3 with character 0, which matches the stage and character
    // set above, so the stage has an opening to play.
    StoryStep = 12;
    EXPECT_EQ(StoryIntroStage(), 1);
    StoryIntroStart();
    EXPECT_EQ(StoryStepAdvanced, 0);
    EXPECT_EQ(StoryIntroStage(), 0); // a restart of the stage plays no opening
    ASSERT_EQ(MiniEventRunning, 1);
    EXPECT_EQ(MiniEvent.event, 8);
    EXPECT_TRUE(MiniEvent.script.cues[2].jingle.empty());
    EXPECT_TRUE(MiniEvent.script.cues[2].music.empty());
    // The first update moves the player from 7 to the script's origin at 500; the old place is
    // kept and comes back when the event ends.
    Update();
    EXPECT_FLOAT_EQ(PlayerTasks[0]->work->position.x, 500.0f);

    const int updates = RunToEnd();
    EXPECT_EQ(updates + 1, 60); // the camera block's 60 frames, one update already run
    EXPECT_TRUE(MiniEvent.finished);
    EXPECT_FLOAT_EQ(PlayerTasks[0]->work->position.x, 7.0f);
    ASSERT_EQ(MiniEventVibrations.size(), 2u);
    EXPECT_EQ(MiniEventVibrations[0].player, 1);
    EXPECT_EQ(MiniEventVibrations[0].power, 2);
    EXPECT_EQ(MiniEventVibrations[0].frequency, 30);
    EXPECT_EQ(MiniEventVibrations[0].time, 40);
    EXPECT_FALSE(MiniEventVibrations[0].byTime);
    EXPECT_EQ(MiniEventVibrations[1].player, 2);
    EXPECT_EQ(MiniEventVibrations[1].power, 34);
    EXPECT_EQ(MiniEventVibrations[1].time, 78);
    EXPECT_TRUE(MiniEventVibrations[1].byTime);
    // Each line is logged once over the whole event, not once a frame.
    const auto subtitles = dressdraw::DrawsOf("subtitle");
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[0].text, "First line");
    EXPECT_EQ(subtitles[1].value, 30);
}

TEST_F(MiniEventFiles, EventCameraPlaysItsMotionAroundTheSceneOriginAndEndsTheEvent) {
    minieventbuild::Script script;
    script.origin[0] = 500.0f;
    minieventbuild::Cue cue;
    cue.frame = 20;
    cue.vibration = 1023040;
    script.cues = {cue};
    // The camera 100 behind and 10 above the origin, looking at it, for 40 frames.
    minieventbuild::WriteFile(folder + "/me0008.prs",
                              minieventbuild::Pack(minieventbuild::EventData(1, 40, -1, {{0, 0, 10, 100}, {39, 0, 10, 100}},
                                                                             {{0, 0, 0, 0}})));
    minieventbuild::WriteFile(folder + "/me0008_1.scr", minieventbuild::ScriptBytes(script));
    PlayerAt(7.0f);
    // The camera system must be running before the event starts, because the event camera takes a
    // level in it.
    CameraInit(1);
    MiniEventLoad(8);
    ASSERT_TRUE(MiniEvent.cameraLoaded);
    ASSERT_EQ(MiniEventStart(), 0);
    EXPECT_TRUE(MiniEvent.cameraRunning);
    EXPECT_EQ(CameraMotionPlaying(0), MiniEvent.cameraMotion);
    EXPECT_EQ(CameraTopLevel(0), 13);
    EXPECT_EQ(MiniEventTintNumber, 8);

    Update(5);
    ASSERT_NE(CameraViews[0], nullptr);
    // The key (0, 10, 100) is added to the origin (500, 0, 0), which gives (500, 10, 100).
    EXPECT_NEAR(CameraViews[0]->pos.x, 500.0f, 0.01f);
    EXPECT_NEAR(CameraViews[0]->pos.y, 10.0f, 0.01f);
    EXPECT_NEAR(CameraViews[0]->pos.z, 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(MiniEventTintFrame, MiniEvent.frame);

    // The camera ends the event when its motion has played; the camera lets go of
    // the motion and the players are back where they were.
    // The motion plays frames 1 to 39, its last frame.
    EXPECT_EQ(5 + RunToEnd(), 39);
    EXPECT_TRUE(MiniEvent.finished);
    EXPECT_EQ(MiniEventVibrations.size(), 1u);
    EXPECT_EQ(CameraMotionPlaying(0), nullptr);
    EXPECT_EQ(MiniEvent.cameraMotion, nullptr);
    EXPECT_LT(CameraTopLevel(0), 13);
    EXPECT_EQ(MiniEventTintNumber, -1);
    EXPECT_FLOAT_EQ(PlayerTasks[0]->work->position.x, 7.0f);
    CameraExit();
}

TEST_F(MiniEventFiles, DamagedEventFilesEndTheEventSafely) {
    // No files at all: the event ends at once.
    MiniEventLoad(13);
    // Starting succeeds even without files; the event is then over on its first update.
    ASSERT_EQ(MiniEventStart(), 0);
    EXPECT_FALSE(MiniEvent.cameraLoaded);
    EXPECT_EQ(RunToEnd(), 1);

    // A camera block outside the data, a subtitle count beyond the 32 script pairs,
    // a name that fills its 16 bytes without a NUL.
    minieventbuild::WriteFile(folder + "/me0010.prs", minieventbuild::Pack(minieventbuild::EventData(1, 60, 4000)));
    // Forty lines go past the 32 script pairs, while the table claims 100000 lines, far more than
    // the file holds.
    std::vector<std::string> many(40, "line");
    minieventbuild::WriteFile(folder + "/evmesH1.prs",
                              minieventbuild::Pack(minieventbuild::SubtitleTable({{10, many}}, 100000)));
    minieventbuild::Script script;
    minieventbuild::Cue cue;
    cue.frame = 1;
    // 19 letters for a field of 16 bytes, so the field has no NUL to end it and is read as empty.
    cue.music = "ABCDEFGHIJKLMNOPQRS";
    script.cues = {cue};
    minieventbuild::WriteFile(folder + "/me0010_1.scr", minieventbuild::ScriptBytes(script));
    MiniEventLoad(10);
    EXPECT_FALSE(MiniEvent.cameraLoaded);
    // A line count beyond the file: the subtitle file is damaged, no line shows.
    EXPECT_TRUE(MiniEvent.subtitles.empty());
    EXPECT_TRUE(MiniEvent.script.cues[0].music.empty());
    ASSERT_EQ(MiniEventStart(), 0);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(MiniEventRunning, 0);
}

TEST(MiniEventDecode, CameraMotionsDecodeInsideTheirBlockOrNotAtAll) {
    const std::vector<minieventbuild::CameraKey> positions = {{0, 1, 2, 3}, {30, 4, 5, 6}};
    const std::vector<minieventbuild::CameraKey> targets = {{0, 7, 8, 9}};
    const auto good = minieventbuild::EventData(1, 31, -1, positions, targets);
    // The last argument is the byte at which the motion record starts; the build helper puts it at
    // 44.
    KwMotion* motion = kwReadCameraMotionBlock(good.data(), good.size(), 44);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->frameCount, 31u);
    EXPECT_EQ(motion->typeBits, kKwMotionPosition | kKwMotionTarget);
    ASSERT_EQ(motion->nodeCount, 1u);
    EXPECT_EQ(kwMotionNodeCounts(motion, 0)[0], 2u);
    const auto* keys = static_cast<const KwVectorKey*>(kwMotionNodeKeys(motion, 0)[0]);
    EXPECT_EQ(keys[1].frame, 30u);
    EXPECT_FLOAT_EQ(keys[1].z, 6.0f);
    EXPECT_FLOAT_EQ(static_cast<const KwVectorKey*>(kwMotionNodeKeys(motion, 0)[1])->y, 8.0f);
    kwFreeChunk(motion);
    // A motion without tracks carries its frame count only.
    const auto bare = minieventbuild::EventData(1, 60);
    motion = kwReadCameraMotionBlock(bare.data(), bare.size(), 44);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->frameCount, 60u);
    EXPECT_EQ(motion->nodeData, nullptr);
    kwFreeChunk(motion);

    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;  // written big-endian at `at`
        std::size_t cut;      // the block cut to this size (0: kept)
    };
    // The record starts at byte 44 with the offset of the node data and has its track word at 52.
    // The node table follows at 56 with the key array offsets, and the key counts begin at 64.
    // Cutting at 50 therefore ends inside the record, and cutting at 60 inside the table.
    const Case cases[] = {
        {"record past the end", 0, 0, 50},
        {"node data outside the block", 44, 5000, 0},
        {"node table cut short", 0, 0, 60},
        {"key array outside the block", 56, 0xFFFFFF00u, 0},
        {"key count beyond the block", 64, 1000, 0},
        {"track word without its tracks", 52, 0x00410003u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = good;
        // A case either cuts the block or overwrites four bytes, highest byte first; 5000 becomes
        // 00 00 13 88.
        if (c.cut) block.resize(c.cut);
        else for (int i = 0; i < 4; ++i) block[c.at + i] = static_cast<std::uint8_t>(c.value >> (24 - 8 * i));
        EXPECT_EQ(kwReadCameraMotionBlock(block.data(), block.size(), 44), nullptr);
    }
    // An offset this close to the 32-bit limit would wrap to a small number if a size were added
    // to it in 32 bits, and must still be refused.
    EXPECT_EQ(kwReadCameraMotionBlock(good.data(), good.size(), 0xFFFFFFF0u), nullptr);
}

// The lead's attachments: a turning cube, no second entry, a still cube, and
// a motion without a model tree (skipped).
minieventbuild::SlotParts LeadAttachments() {
    minieventbuild::SlotParts lead;
    lead.slot = 0;
    lead.firstWord = 0x1234;
    lead.entries.resize(4);
    lead.entries[0].tree = chunkbuild::CubeTree(0.5f);
    lead.entries[0].motion = playerbuild::TurningMotion(30, 1, 4096.0f);
    lead.entries[2].tree = chunkbuild::CubeTree(0.25f);
    lead.entries[3].motion = playerbuild::TurningMotion(30, 1, 4096.0f);
    return lead;
}

// The slot table starts at byte 8 with one big-endian 32-bit offset for each slot, so slot 2 is
// read from bytes 16 to 19.
std::uint32_t SlotWord(const std::vector<std::uint8_t>& data, int slot) {
    const std::uint8_t* p = data.data() + 8 + 4 * slot;
    // The top byte is widened before the shift, as 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

TEST(MiniEventDecode, AttachmentRecordsDecodeWhatTheyNameOrNothing) {
    const auto data = minieventbuild::EventData(1, 60, -1, {}, {}, {LeadAttachments()});
    const std::uint32_t at = SlotWord(data, 0);
    MiniEventPartsRecord parts;
    std::vector<void*> blocks;
    ASSERT_TRUE(MiniEventPartsDecode(data.data(), data.size(), at, parts, blocks));
    EXPECT_EQ(parts.unused, 0x1234u);
    ASSERT_NE(parts.entries[0].model, nullptr);
    ASSERT_NE(parts.entries[0].motion, nullptr);
    EXPECT_EQ(parts.entries[0].motion->nodeCount, 1u);
    EXPECT_EQ(parts.entries[0].motion->frameCount, 30u);
    EXPECT_EQ(parts.entries[0].shapeMotion, nullptr);
    EXPECT_EQ(parts.entries[1].model, nullptr);
    EXPECT_NE(parts.entries[2].model, nullptr);
    EXPECT_EQ(parts.entries[2].motion, nullptr);
    EXPECT_EQ(parts.entries[3].model, nullptr);
    EXPECT_EQ(parts.entries[3].motion, nullptr) << "no tree: its motion is not read";
    // Two blocks, one for each entry with a tree; the motion of entry 0 adds none of its own. The
    // caller frees them.
    EXPECT_EQ(blocks.size(), 2u);
    for (void* block : blocks) kwFreeChunk(block);
    // Emptied so that the checks below see only what a refused record leaves, and no block is
    // freed twice.
    blocks.clear();

    struct Case {
        const char* name;
        std::uint32_t at;     // where the record is looked for
        std::uint32_t word;   // offset of a word written big-endian (0: none)
        std::uint32_t value;
        std::size_t cut;      // the data cut to this size (0: kept)
    };
    // After the first word come entries of three words each, so the third entry's tree offset is
    // at 4 + 2 * 12 = 28. Damage there is found after the first entry has decoded, and shows that
    // the work already done is undone.
    const Case cases[] = {
        {"record past the end", static_cast<std::uint32_t>(data.size()) - 8, 0, 0, 0},
        {"record inside the head", 8, 0, 0, 0},
        {"data cut inside the record", at, 0, 0, at + 20},
        {"model tree past the end", at, at + 4, 0xFFFF0000u, 0},
        {"model tree inside the head", at, at + 28, 12, 0},
        {"motion past the end", at, at + 8, 0xFFFF0000u, 0},
        {"motion inside the head", at, at + 8, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bad = data;
        if (c.cut) bad.resize(c.cut);
        if (c.word)
            for (int i = 0; i < 4; ++i) bad[c.word + i] = static_cast<std::uint8_t>(c.value >> (24 - 8 * i));
        // A non-null address that is never followed, put there to prove that a failed decode
        // clears the entry.
        parts.entries[0].model = reinterpret_cast<KwObject*>(&parts);
        EXPECT_FALSE(MiniEventPartsDecode(bad.data(), bad.size(), c.at, parts, blocks));
        EXPECT_TRUE(blocks.empty());
        EXPECT_EQ(parts.entries[0].model, nullptr);
    }
}

TEST_F(MiniEventFiles, TheEventHandsItsPlayersTheirAttachments) {
    ASSERT_TRUE(minieventbuild::WriteEvent(folder, 8, 1, 1, 40, minieventbuild::Script{}, {}, {LeadAttachments()}));
    PlayerAt(7.0f);
    MiniEventLoad(8);
    ASSERT_EQ(MiniEvent.partsSlots, 1u);
    ASSERT_EQ(MiniEventStart(), 0);
    CharacterWork* cw = PlayerCharacterWorks[0];
    // The player gets a pointer into the event's record and no copy, so it has to be null again
    // once the event has freed the blocks.
    ASSERT_EQ(cw->miniEventParts, &MiniEvent.parts[0]);
    EXPECT_NE(MiniEvent.parts[0].entries[0].motion, nullptr);
    EXPECT_EQ(PlayerTaskWorks[0]->mode, 54);
    RunToEnd();
    EXPECT_EQ(cw->miniEventParts, nullptr);
    EXPECT_EQ(MiniEvent.partsSlots, 0u);
    EXPECT_TRUE(MiniEvent.partsBlocks.empty());
    EXPECT_EQ(MiniEvent.parts[0].entries[0].model, nullptr);
}

TEST(MiniEventDecode, NameFieldsNeedANulAndNoOtherFolder) {
    struct Case {
        const char* bytes;
        const char* name;
    };
    const Case cases[] = {
        {"evsng_01.adx", "evsng_01.adx"}, {"-", "-"},           {" ", " "},
        {"..\\bgm.adx", ""},            {"/abs.adx", ""},      {"x..y", ""},
        {"0123456789ABCDEF", ""},       // 16 bytes, no NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // One byte longer than the 16-byte field, for a guard byte behind it.
        std::uint8_t field[17] = {};
        std::memcpy(field, c.bytes, std::strlen(c.bytes) > 16 ? 16 : std::strlen(c.bytes));
        // The guard is not zero, so a read beyond the field would run on into it instead of
        // finding a NUL.
        if (std::strlen(c.bytes) == 16) field[16] = 'Z';
        EXPECT_EQ(MiniEventNameField(field), c.name);
    }
    EXPECT_EQ(MiniEventScriptDecode(nullptr, 0).cues[0].frame, 0);
    const std::uint8_t small[10] = {};
    EXPECT_EQ(MiniEventScriptDecode(small, sizeof small).cameraParameter, 0);
    // Two big-endian words, 5 and 12: the entry for event 5 points to byte 12, but the data ends
    // after 8.
    const std::uint8_t truncated[8] = {0, 0, 0, 5, 0, 0, 0, 12};
    EXPECT_TRUE(MiniEventSubtitlesDecode(truncated, sizeof truncated, 5).empty());
}

} // namespace dressingtest
