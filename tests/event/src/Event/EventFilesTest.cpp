// The cut scenes' files: the scene file, motion directory, texture list,
// timeline and subtitles decoded from their console forms, and damaged forms
// refused with the event skipped; the loader's languages, chooser, counters
// and queue rewrites on files of the sample tree and of a test folder.
#include "tests/event/src/Event/EventTestSupport.h"

#include "src/Kwutil/KwChunkFile.h"
#include "tools/event/EventBuild.h"
#include "tools/minievent/MiniEventBuild.h"

namespace eventtest {
namespace {

// Writes the high byte first, as the console files store their words: 0x00010000 becomes 00 01 00
// 00. The caller keeps at + 3 inside the vector, since nothing is checked here.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The reverse of Put32. The tests use it to follow offsets inside a built file and so find the
// word to damage.
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

using EventFiles = EventTest;

TEST_F(EventFiles, TheSampleSceneDecodesAndBindsItsCameraMotion) {
    const std::vector<std::uint8_t> scene = eventbuild::SceneFile({});
    EventSceneData data;
    ASSERT_TRUE(EventSceneFileDecode(scene.data(), scene.size(), &data, "e0000.prs"));
    EventSceneFile* f = data.file;
    ASSERT_EQ(f->lastScene, 1);
    // 301 frames are numbered 0 to 300, which is why the camera's second key below sits at frame
    // 300.
    EXPECT_EQ(f->scenes[0].frameCount, 301);
    ASSERT_EQ(f->scenes[0].entryCount, 1);
    ASSERT_NE(f->scenes[0].entries[0].object, nullptr);
    EXPECT_NE(f->scenes[0].entries[0].object->model, nullptr);
    EXPECT_EQ(f->scenes[0].entries[0].layer, 0);
    ASSERT_EQ(f->scenes[0].cameraMotionCount, 1);
    // Motion numbers count from 1, so number 1 is the directory's first motion, motions[0].
    EXPECT_EQ(f->scenes[0].cameraMotions[0].number, 1u);
    ASSERT_EQ(f->texSizeCount, 1u);
    EXPECT_EQ(f->texSizes[0][0], 64);
    EXPECT_EQ(f->mirror, nullptr);
    EXPECT_EQ(f->deformer, nullptr) << "a null head word 7 is no deforming object";
    EXPECT_EQ(f->attachments, nullptr);

    const std::vector<std::uint8_t> motions = eventbuild::CameraMotionFile(301);
    EventMotionDirectory directory;
    ASSERT_TRUE(EventMotionFileDecode(motions.data(), motions.size(), &directory, "e0000motion.bin"));
    ASSERT_EQ(directory.motions.size(), 1u);
    // The scene file names its motions by number alone. Binding turns the numbers into pointers,
    // so it has to follow both decodes, and the camera motion is read after it.
    ASSERT_TRUE(EventMotionsBind(f, directory, "e0000.prs"));
    KwMotion* camera = f->scenes[0].cameraMotions[0].motion;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->frameCount, 301u);
    EXPECT_EQ(camera->typeBits, 0x1C1);
    EXPECT_EQ(camera->nodeCount, 1u);
    // Keys read big-endian once: the second position key's frame is 300.
    const auto* keys = static_cast<KwVectorKey*>(kwMotionNodeKeys(camera, 0)[0]);
    EXPECT_EQ(keys[1].frame, 300u);
    EXPECT_FLOAT_EQ(keys[1].x, 60.0f);
    MemDeferredRelease(1);
}

TEST_F(EventFiles, ShapeMotionsReadTheirVectorsUpToTheNextRecord) {
    // The second argument adds a shape motion behind the camera motion, so the directory holds two
    // and the shape is motions[1].
    const std::vector<std::uint8_t> good = eventbuild::CameraMotionFile(301, true);
    {
        EventMotionDirectory directory;
        ASSERT_TRUE(EventMotionFileDecode(good.data(), good.size(), &directory, "shape"));
        ASSERT_EQ(directory.motions.size(), 2u);
        const KwMotion* shape = directory.motions[1];
        EXPECT_EQ(shape->typeBits, 0x30);
        ASSERT_EQ(shape->nodeCount, 1u);
        EXPECT_EQ(kwMotionNodeCounts(shape, 0)[0], 2u);
        const auto* vertices = static_cast<KwPointsKey*>(kwMotionNodeKeys(shape, 0)[0]);
        const auto* normals = static_cast<KwPointsKey*>(kwMotionNodeKeys(shape, 0)[1]);
        ASSERT_NE(vertices, nullptr);
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(vertices[1].frame, 300u);
        ASSERT_NE(vertices[0].points, nullptr);
        ASSERT_NE(vertices[1].points, nullptr);
        // Each key must have its own vector set, and the normals one apart from the vertices. A
        // reader that gave all keys the first set would pass the null checks above but fail here.
        EXPECT_NE(vertices[0].points, vertices[1].points);
        EXPECT_NE(normals[0].points, vertices[0].points);

        // The sample scene's cube names it as its shape motion.
        eventbuild::SceneDesc desc;
        // Number 2, counted from 1, is motions[1], so after binding the entry must point at the
        // very motion checked above.
        desc.entryShapeMotion = 2;
        const std::vector<std::uint8_t> scene = eventbuild::SceneFile(desc);
        EventSceneData data;
        ASSERT_TRUE(EventSceneFileDecode(scene.data(), scene.size(), &data, "shape scene"));
        ASSERT_TRUE(EventMotionsBind(data.file, directory, "shape scene"));
        EXPECT_EQ(data.file->scenes[0].entries[0].shapeMotion.motion, shape);
    }
    // Damaged: a vector set outside, a key count beyond the file, node tables
    // beyond it. Each refuses the file.
    const std::uint32_t head = Get32(good.data() + 16);
    // Offsets count from the start of the file. The word at byte 16 leads to the shape motion's
    // head, the head's first word to the node table, and the table's first word to the vertex
    // keys.
    const std::uint32_t table = Get32(good.data() + head);
    const std::uint32_t keys = Get32(good.data() + table);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t word;
    };
    // A key is a frame word followed by its vector offset, hence keys + 4. The first case points
    // 64 bytes past the end and the second adds 2 to break the word alignment. The last keeps the
    // type bits 0x30 but claims 0xFFF nodes, far more than the file has room for.
    const Case cases[] = {
        {"vectors outside", keys + 4, static_cast<std::uint32_t>(good.size()) + 64},
        {"vectors unaligned", keys + 4, Get32(good.data() + keys + 4) + 2},
        {"key count beyond", table + 8, 0x10000000u},
        {"node count beyond", head + 8, (0x30u << 16) | (0xFFFu << 4) | 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        Put32(bytes, c.at, c.word);
        EventMotionDirectory directory;
        EXPECT_FALSE(EventMotionFileDecode(bytes.data(), bytes.size(), &directory, c.what));
        // A refused file must leave nothing behind, not even the camera motion that stands
        // undamaged in front of the shape motion.
        EXPECT_TRUE(directory.motions.empty());
    }
    MemDeferredRelease(1);
}

TEST_F(EventFiles, TwoEntriesSharingAModelDecodeItOnce) {
    eventbuild::SceneDesc desc;
    desc.sharedModel = true;
    const std::vector<std::uint8_t> scene = eventbuild::SceneFile(desc);
    EventSceneData data;
    ASSERT_TRUE(EventSceneFileDecode(scene.data(), scene.size(), &data, "shared"));
    const EventScene& s = data.file->scenes[0];
    ASSERT_EQ(s.entryCount, 2);
    // The entries keep separate object nodes but share one model pointer, so the decoder has to
    // recognise a model it has already read.
    EXPECT_NE(s.entries[0].object, s.entries[1].object);
    EXPECT_EQ(s.entries[0].object->model, s.entries[1].object->model);
}

TEST_F(EventFiles, DamagedScenesAndDirectoriesAreRefused) {
    const std::vector<std::uint8_t> good = eventbuild::SceneFile({});
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t word;
    };
    // The file holds addresses, so SceneBase is added to an offset to point into it. The scene
    // array starts at byte 44: base + 46 is two bytes off alignment, and base + 0 would lay the
    // scenes over the head itself. Words 0, 8 and 16 are the scene array, the last scene and the
    // mirror.
    const Case cases[] = {
        {"scene array outside", 0, eventbuild::SceneBase + 0x100000},
        {"scene array unaligned", 0, eventbuild::SceneBase + 46},
        {"scene array at the head", 0, eventbuild::SceneBase},
        {"last scene beyond the file", 8, 5000},
        {"negative last scene", 8, 0xFFFFFFFFu},
        {"mirror outside", 16, eventbuild::SceneBase + 0x7FFFFFF0u},
        {"entry count beyond", 44 + 4, 1000000},
        {"entry layer 5", 0, 0},  // patched below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        if (std::string(c.what) == "entry layer 5") {
            // The layer word lies at 44 + 64 + 40 = 148, so this case passes over the at and word
            // of its table row.
            Put32(bytes, 44 + 64 + 40, 5);
        } else {
            Put32(bytes, c.at, c.word);
        }
        EventSceneData data;
        EXPECT_FALSE(EventSceneFileDecode(bytes.data(), bytes.size(), &data, c.what));
        EXPECT_EQ(data.file, nullptr);
    }
    // A cut-short file.
    EventSceneData data;
    // 40 bytes end before byte 44, where the scene array starts.
    EXPECT_FALSE(EventSceneFileDecode(good.data(), 40, &data, "cut short"));

    // A directory without its end, and a motion number beyond the directory.
    std::vector<std::uint8_t> motions = eventbuild::CameraMotionFile(301);
    EventMotionDirectory directory;
    EXPECT_FALSE(EventMotionFileDecode(motions.data(), 16, &directory, "no end"));
    ASSERT_TRUE(EventMotionFileDecode(motions.data(), motions.size(), &directory, "good"));
    eventbuild::SceneDesc beyond;
    beyond.cameraMotion = 2;
    const std::vector<std::uint8_t> scene = eventbuild::SceneFile(beyond);
    // The scene alone is valid, as its decoder knows nothing of the directory. Number 2 meets a
    // directory of one motion only in the bind, so that is where it must be refused.
    ASSERT_TRUE(EventSceneFileDecode(scene.data(), scene.size(), &data, "k beyond"));
    EXPECT_FALSE(EventMotionsBind(data.file, directory, "k beyond"));
    MemDeferredRelease(1);
}

TEST_F(EventFiles, TexListAndSubtitleFilesAreBounded) {
    const std::vector<std::uint8_t> list = eventbuild::TexListFile({"e0000tex", "second"});
    EventTexListFile file;
    ASSERT_TRUE(EventTexListFileDecode(list.data(), list.size(), &file, "texlist"));
    ASSERT_EQ(file.list.count, 2u);
    EXPECT_STREQ(file.list.textures[1].name, "second");
    std::vector<std::uint8_t> bad = list;
    Put32(bad, 8, 0x10000);  // a count beyond the block
    EXPECT_FALSE(EventTexListFileDecode(bad.data(), bad.size(), &file, "count"));
    // The same file object held two textures from the good decode, so a refusal has to clear the
    // old list too.
    EXPECT_EQ(file.list.count, 0u);

    const std::vector<std::uint8_t> table =
        minieventbuild::SubtitleTable({{0, {"first", "second"}}, {8, {"other"}}});
    std::vector<SubtitleLine> lines;
    EXPECT_EQ(SubtitleFileFind(table.data(), table.size(), 8, &lines, "t"), SubtitleFind::Found);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "other");
    // Absent is an answer about a whole table: the search got to the end record without meeting
    // event 3. The cut table below gives Damaged for the same number, because its end is never
    // reached.
    EXPECT_EQ(SubtitleFileFind(table.data(), table.size(), 3, &lines, "t"), SubtitleFind::Absent);
    // Without its end record, or with the line table outside: damaged.
    EXPECT_EQ(SubtitleFileFind(table.data(), 12, 3, &lines, "t"), SubtitleFind::Damaged);
    std::vector<std::uint8_t> outside = table;
    // Word 4 is the line table address of the first record. Moved up by 0x10000 it leaves the
    // file, and the lookup asks for event 0 because that is the record it belongs to.
    Put32(outside, 4, 0x817AFE60u + 0x10000);
    EXPECT_EQ(SubtitleFileFind(outside.data(), outside.size(), 0, &lines, "t"), SubtitleFind::Damaged);
    // The vector held "other" from the lookup that succeeded; failed lookups must not leave old
    // lines in it.
    EXPECT_TRUE(lines.empty());
}

TEST_F(EventFiles, TheVoiceLanguageMergesItsVoicesIntoTheTextTimeline) {
    odytest::TempDir dir;
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        dir.write(std::string("resource/gd_PC/EVENT/") + name, std::string(bytes.begin(), bytes.end()));
    };
    // English (text) cues: a voice-only cue (freed by the merge) and an effect
    // with a voice (kept without it). Japanese (voice) cue: voice 7 at 40.
    eventbuild::CueDesc voiceOnly{10, -1, 5, ""};
    // The fields are frame, effect and voice, with -1 for none: this cue plays effect 3 and voice
    // 6 at frame 20.
    eventbuild::CueDesc effect{20, 3, 6, ""};
    // The suffix names the language: _1 is read for text language 1 and _j for voice language 0.
    write("e0150_1.prs", eventbuild::Pack(eventbuild::Timeline({}, {voiceOnly, effect})));
    eventbuild::CueDesc japanese{40, -1, 7, ""};
    write("e0150_j.prs", eventbuild::Pack(eventbuild::Timeline({}, {japanese})));
    write("e0150.prs", eventbuild::Pack(eventbuild::SceneFile({})));
    write("e0150motion.bin", eventbuild::CameraMotionFile(301));
    write("evmesD1.prs", eventbuild::Pack(minieventbuild::SubtitleTable({{150, {"line"}}})));
    UseFolder(dir.path());

    StoryStart(1);
    StoryCutScenes[0] = 150;
    TextLanguage = 1;
    VoiceLanguage = 0;
    ASSERT_EQ(LoadUntilResult(), 150);
    ASSERT_TRUE(EventLoaded);
    EXPECT_TRUE(EventLoaded->hasSubtitles) << "text 1 reads evmesD1";
    const EventSoundCue* cues = EventLoaded->timeline.cues.data();
    // The merge frees the English voice-only cue and the Japanese one takes its slot. Frame 40
    // therefore stands before frame 20, and readers must not expect the cues in order of frame.
    EXPECT_EQ(cues[0].frame, 40);
    EXPECT_EQ(cues[0].voice, 7);
    EXPECT_EQ(cues[1].frame, 20);
    EXPECT_EQ(cues[1].effect, 3);
    EXPECT_EQ(cues[1].voice, -1);
    EXPECT_EQ(EventFirstSceneFrames, 301);

    // Equal languages read no voice timeline.
    EventLoaded.reset();
    VoiceLanguage = 1;
    // The first load moved the queue on, so the index goes back to 0 to load event 150 again.
    EventQueueIndex = 0;
    ASSERT_EQ(LoadUntilResult(), 150);
    EXPECT_EQ(EventLoaded->timeline.cues[0].voice, 5);
    EXPECT_EQ(EventLoaded->timeline.cues[0].frame, 10);

    // Without a scene file the event is skipped.
    std::filesystem::remove(dir.path() / "resource/gd_PC/EVENT/e0150.prs");
    EventLoaded.reset();
    EventQueueIndex = 0;
    // -2 reports a skipped event. The timelines, motions and subtitles are still in the folder, so
    // the missing scene file alone causes it.
    EXPECT_EQ(LoadUntilResult(), -2);
    EXPECT_FALSE(EventLoaded);
    MemDeferredRelease(1);
}

TEST_F(EventFiles, TheSampleEventLoadsFromTheSampleTree) {
    StoryStart(1);
    StoryCutScenes[0] = 0;
    // Counts the calls that answered -1, still loading. The limit of 10 in the loop ends the test
    // if the loader never answers.
    int steps = 0;
    std::int32_t r = -1;
    while ((r = EventLoadStep()) == -1 && steps < 10) ++steps;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(steps, 4) << "the queue entry, three frames of waiting, then the files";
    ASSERT_TRUE(EventLoaded);
    ASSERT_EQ(EventLoaded->subtitles.size(), 2u);
    EXPECT_EQ(EventLoaded->timeline.subtitles[1].frame, 150);
    EXPECT_EQ(EventLoaded->texList.list.count, 1u);
    ASSERT_NE(EventLoaded->scene.file, nullptr);
    // The scene points into the texture list held by the same EventLoaded, so the two have to live
    // and go together.
    EXPECT_EQ(EventLoaded->scene.file->texList, &EventLoaded->texList.list);
    EXPECT_NE(EventLoaded->scene.file->scenes[0].cameraMotions[0].motion, nullptr);
    EXPECT_EQ(EventWatchCounts[0], 1);
    EXPECT_EQ(EventFlags[0], 1);
    EventRelease();
    EXPECT_FALSE(EventLoaded);
}

// The game's allocator, refusing the texture-list block a number of times.
struct BlockRefusingAllocator {
    static inline int refusals = 0;
    static inline AllocatorTable table = {};
    // The block is known by its size alone, so a request of any other size goes straight to the
    // game's allocator. Each refusal uses up one from the counter.
    static void* Allocate(std::size_t size, const char* file, int line) {
        if (size == EventTexListBlockSize + 4 && refusals > 0) {
            --refusals;
            return nullptr;
        }
        return GameAllocatorTable.allocate(size, file, line);
    }
};

TEST_F(EventFiles, TheTextureListBlockIsTriedTwiceThenTheEventIsSkipped) {
    // The whole table is copied and just allocate replaced, so the other entries stay the game's
    // own and blocks are still freed by the functions that match them.
    BlockRefusingAllocator::table = GameAllocatorTable;
    BlockRefusingAllocator::table.allocate = BlockRefusingAllocator::Allocate;
    AllocatorTable* const saved = GameAllocator;
    GameAllocator = &BlockRefusingAllocator::table;
    StoryStart(1);
    struct Case {
        int refusals;
        std::int32_t result;
    };
    for (const Case c : {Case{1, 0}, Case{2, -2}}) {
        SCOPED_TRACE(c.refusals);
        BlockRefusingAllocator::refusals = c.refusals;
        StoryCutScenes[0] = 0;
        EventQueueIndex = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadUntilResult(), c.result);
        const std::string err = testing::internal::GetCapturedStderr();
        // The counter at 0 shows that both tries were made: with two refusals, a loader that gave
        // up after the first would leave 1.
        EXPECT_EQ(BlockRefusingAllocator::refusals, 0);
        EXPECT_EQ(EventLoaderState, 0);
        EXPECT_EQ(static_cast<bool>(EventLoaded), c.result == 0);
        EXPECT_EQ(err.find("Can not Allocate") != std::string::npos, c.result == -2);
        if (EventLoaded) EventRelease();
    }
    GameAllocator = saved;
}

TEST_F(EventFiles, ChooserCountersAndQueueRewrites) {
    // The chooser: 67 events, right from 60 clamps to the last.
    ASSERT_EQ(EventExistingList().size(), 67u);
    EXPECT_EQ(EventExists(203), 2);
    EXPECT_EQ(EventExists(430), 3);
    EXPECT_EQ(EventExists(1), 0);
    EventChooserCursor = 60;
    MenuPressed[0] = PadRight;
    EXPECT_EQ(EventLoadStep(), -1);
    // The last of 67 events has index 66. A step is 25, as the move left from 66 to 41 shows, so
    // 60 + 25 = 85 is cut to 66.
    EXPECT_EQ(EventChooserCursor, 66);
    MenuPressed[0] = PadLeft;
    EventLoadStep();
    EXPECT_EQ(EventChooserCursor, 41);
    // The press is cleared by hand, or the loader steps that follow would read it again.
    MenuPressed[0] = 0;

    // The watched counter stays at 200 (movies play at once here).
    StoryStart(1);
    // 250 loads go well past 200, so the counter is seen to stop there and not to wrap or run on.
    for (int i = 0; i < 250; ++i) {
        StoryCutScenes[0] = 409;
        EventQueueIndex = 0;
        ASSERT_EQ(LoadUntilResult(), 409);
    }
    EXPECT_EQ(EventWatchCounts[409], 200);

    // Rewrites: 360 always plays as 361; 532 as 430 once event 28 was watched.
    struct Case {
        int queued, firstFlag, secondFlag, played;
    };
    // The rows for 532 and 429 come in pairs that differ in one flag: the first flag turns 532
    // into 430, the second turns 429 into 430, and without its flag each plays as queued.
    const Case cases[] = {{360, 0, 0, 361}, {532, 0, 0, 532}, {532, 1, 0, 430},
                          {429, 0, 0, 429}, {429, 0, 1, 430}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queued);
        SaveBlockLive.awardFlags[6] = static_cast<std::uint8_t>(c.firstFlag);
        SaveBlockLive.awardFlags[7] = static_cast<std::uint8_t>(c.secondFlag);
        StoryCutScenes[0] = static_cast<std::int16_t>(c.queued);
        EventQueueIndex = 0;
        EventLoaderState = 0;
        // Numbers below 400 would go on to wait for their files, so one step is enough to see the
        // chosen event, and the loader is then put back to state 0. The movies from 400 up finish
        // at once and can run to their result.
        if (c.played < 400) {
            EventLoadStep();
            EXPECT_EQ(EventLoaderEvent, c.played);
            EventLoaderState = 0;
        } else {
            EXPECT_EQ(LoadUntilResult(), c.played);
        }
    }
    // Queue entries beyond the events end the queue.
    StoryCutScenes[0] = 900;
    EXPECT_EQ(EventQueueEntry(0), -1);
}

} // namespace
} // namespace eventtest
