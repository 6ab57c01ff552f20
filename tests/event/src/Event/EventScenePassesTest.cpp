// The scene player's further passes: the chunk drawer's switches some events
// draw entries with, the rolling deformers of the deforming object, the shade
// caster of the scene file, and the plane file drawn over the last movie.
#include "tests/event/src/Event/EventTestSupport.h"

#include "graphics/kw/KwMisc.h"
#include "tools/event/EventBuild.h"

#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace eventtest {
namespace {

// Makes an empty EventLoaded by hand, so a test can decode a scene straight into it without the
// loader.
class EventScenePasses : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        EventLoaded = std::make_unique<EventResources>();
        EventLoaded->event = 0;
    }
    void TearDown() override {
        // The deformers go before the base class tears down, because they have put their copies
        // into the scene's objects. This also runs after tests that made none or freed them
        // already.
        EventDeformersFree();
        EventTest::TearDown();
    }
};

TEST_F(EventScenePasses, ChunkSwitchesFollowTheEventTheCutAndTheEntry) {
    struct Case {
        int event, scene, entry, mode;
        std::uint32_t flags;
        bool shader, blend;
    };
    // Rows differ in one value to show what each switch hangs on. Event 207 blends for scene 7,
    // entry 3 in mode 2 with flag 0x1, but not for entry 2, not in mode 6 and not with flags 0.
    // Either flag, 0x1 or 0x200, is enough where the switch applies.
    const Case cases[] = {
        {200, 1, 0, 1, 0x1, true, false},    {131, 3, 2, 1, 0x200, true, false}, {22, 1, 0, 1, 0x1, true, false},
        {22, 1, 0, 1, 0x0, false, false},    {30, 1, 0, 1, 0x1, false, false},   {207, 7, 3, 2, 0x1, false, true},
        {207, 9, 2, 2, 0x200, false, true},  {207, 7, 2, 2, 0x1, false, false},  {207, 7, 3, 2, 0x0, false, false},
        {131, 4, 4, 2, 0x1, true, false},    {131, 5, 4, 2, 0x200, true, false}, {131, 6, 4, 2, 0x1, false, false},
        {200, 1, 0, 2, 0x1, false, false},   {207, 7, 3, 6, 0x1, false, false},
    };
    for (const Case& c : cases) {
        const EventChunkSwitchSet set = EventChunkSwitchesFor(c.event, c.scene, c.entry, c.mode, c.flags);
        EXPECT_EQ(set.shaderMode3, c.shader) << c.event << " " << c.scene << " " << c.entry << " " << c.mode;
        EXPECT_EQ(set.blend, c.blend) << c.event << " " << c.scene << " " << c.entry << " " << c.mode;
    }
}

// The sample tree's events 22, 131, 200 and 207 load from their story queues
// and play to their end through the module; on the way every flagged entry
// the switches name is drawn in the mode that takes its switch, and nothing
// else takes one.
using EventSampleSwitches = EventTest;

TEST_F(EventSampleSwitches, TheSwitchEventsOfTheSampleTreePlayWithTheirSwitchedEntries) {
    using Switched = std::tuple<int, int, bool, bool>;  // scene, entry, shader switch, blend switch
    struct Case {
        int sequence, event;
        std::vector<Switched> expected;
    };
    const Case cases[] = {
        {1, 22, {{0, 0, true, false}}},
        {2, 131, {{0, 0, true, false}, {4, 4, true, false}, {5, 4, true, false}}},
        {3, 200, {{0, 0, true, false}}},
        {3, 207, {{7, 3, false, true}, {9, 2, false, true}}},
    };
    EventRegister();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        StoryStart(c.sequence);
        // StoryStart has filled the queue for its sequence; with every entry at -1 the one event
        // written next is all that plays.
        for (std::int16_t& e : StoryCutScenes) e = -1;
        StoryCutScenes[0] = static_cast<std::int16_t>(c.event);
        EventQueueIndex = 0;
        EventLoaderState = 0;
        ASSERT_EQ(ModuleLoad(ModuleAllocated, "EVENT"), 1);
        CurrentModuleRecord->start();
        // The real loader needs several frames, so play is awaited for up to 20 of them and not
        // expected at a fixed one.
        for (int i = 0; i < 20 && EventPlayerState != 3; ++i) CurrentModuleRecord->exec();
        ASSERT_EQ(EventPlayerState, 3);
        ASSERT_EQ(EventCurrent, c.event);
        std::set<Switched> seen;
        int frames = 0;
        while (EventPlayerState == 3 && frames < 1000) {
            const EventSceneFile* file = EventSceneFileOf();
            ASSERT_NE(file, nullptr);
            // Scene 0 is looked at beside the current cut, which is why its entry 0 is expected
            // whatever cut is playing. While the current scene is 0 it is visited twice, and the
            // set drops the repeats.
            for (const int scene : {0, static_cast<int>(EventSceneCurrent)}) {
                const EventScene& s = file->scenes[scene];
                for (int e = 0; e < s.entryCount; ++e) {
                    const int mode = EventEntryDrawMode(s.entries[e]);
                    const EventChunkSwitchSet set = EventChunkSwitchesFor(c.event, scene, e, mode, s.entries[e].flags);
                    if (set.shaderMode3 || set.blend) seen.insert({scene, e, set.shaderMode3, set.blend});
                }
            }
            // The entries are read before the frame runs, because the frame may change the cut or
            // end the event. The file is fetched anew each time round for the same reason.
            CurrentModuleRecord->exec();
            ++frames;
        }
        // The loop also stops after 1000 frames, so this tells a finished event from one that got
        // stuck.
        EXPECT_NE(EventPlayerState, 3) << "the event played to its end";
        const std::set<Switched> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(EventWatchCounts[c.event], 1);
        // The module, the loaded event and the tasks are all cleared, so the next case starts from
        // nothing.
        ModuleUnload();
        EventLoaded.reset();
        TaskFreeAll();
    }
}

TEST_F(EventScenePasses, TheDeformingObjectRollsOnCopiesAndGetsItsModelsBack) {
    eventbuild::SceneDesc desc;
    desc.deformer = true;
    desc.shadeCaster = true;
    const std::vector<std::uint8_t> scene = eventbuild::SceneFile(desc);
    ASSERT_TRUE(EventSceneFileDecode(scene.data(), scene.size(), &EventLoaded->scene, "e0000.prs"));
    EventSceneFile* f = EventLoaded->scene.file;
    EXPECT_EQ(f->shadeSwitch, 1);
    ASSERT_EQ(f->scenes[0].entryCount, 2);
    EXPECT_EQ(f->scenes[0].entries[0].shadeObject, f->scenes[0].entries[0].object) << "the cube casts itself";
    ASSERT_NE(f->deformer, nullptr);
    EXPECT_EQ(f->scenes[0].entries[1].object, f->deformer);
    // The two deformers work on the first child of the object and on that child's sibling, in this
    // order.
    KwObject* a = f->deformer->child;
    ASSERT_NE(a, nullptr);
    KwObject* b = a->sibling;
    ASSERT_NE(b, nullptr);
    // The models are noted before the deformers are made, since creating them swaps the pointers
    // in both nodes.
    void* const own[2] = {a->model, b->model};

    EventDeformersCreate();
    for (int k = 0; k < 2; ++k) {
        const VertexDeformerWork* d = EventDeformer(k);
        ASSERT_NE(d, nullptr) << k;
        EXPECT_EQ(d->kind, 5);
        EXPECT_FLOAT_EQ(d->amplitude, 0.4f);
        EXPECT_EQ(d->frequency, 0x3000);
        EXPECT_EQ(d->phaseStep, 0x700);
        EXPECT_EQ((k == 0 ? a : b)->model, d->copy->model) << "the node draws the rolled copy";
        // The copy has to be a different model, or rolling it would bend the original, which other
        // users and the restore below rely on.
        EXPECT_NE(d->copy->model, own[k]);
    }
    EventDeformersUpdate();
    EXPECT_NE(EventDeformer(0)->phase, 0) << "the roll moves on";
    EventDeformersFree();
    // Freeing puts the noted pointers back. Without that the nodes would go on pointing at copies
    // whose deformers are gone.
    EXPECT_EQ(a->model, own[0]);
    EXPECT_EQ(b->model, own[1]);
    EXPECT_EQ(EventDeformer(0), nullptr);
}

TEST_F(EventScenePasses, ThePlaneFileDecodesOrIsRefused) {
    const std::vector<std::uint8_t> good = eventbuild::PlaneFile("rusko_plain");
    {
        EventPlaneData plane;
        ASSERT_TRUE(EventPlaneFileDecode(good.data(), good.size(), &plane, "ruskoPlain.prs"));
        ASSERT_NE(plane.tree, nullptr);
        ASSERT_EQ(plane.list.count, 1u);
        EXPECT_STREQ(plane.list.textures[0].name, "rusko_plain");
        ASSERT_NE(plane.body, nullptr);
        EXPECT_EQ(plane.body->frameCount, 61u);
        EXPECT_EQ(plane.body->nodeCount, 1u);
        ASSERT_NE(plane.camera, nullptr);
        EXPECT_EQ(plane.camera->typeBits, 0x1C1);
    }
    // Takes the bytes by value and returns the changed copy, so each damage starts from the good
    // file. The word is written high byte first.
    const auto word = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        return b;
    };
    std::vector<std::uint8_t> unterminated = good;
    // Filling to the very end leaves no zero byte after the name's start, so a reader looking for
    // the end of the name would run out of the file.
    std::fill(unterminated.begin() + 36, unterminated.end(), 'x');  // past the name's start
    struct Damage {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Word 4 is the tree's address, counted from PlaneBase, and word 20 the number of textures. A
    // tree of 0 is refused as well, so a plane file cannot do without one.
    const Damage damages[] = {
        {"head cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
        {"no tree", word(good, 4, 0)},
        {"tree outside the buffer", word(good, 4, eventbuild::PlaneBase + 0x100000)},
        {"list count beyond the file", word(good, 20, 0x10000)},
        {"name without its end", unterminated},
    };
    for (const Damage& d : damages) {
        EventPlaneData plane;
        EXPECT_FALSE(EventPlaneFileDecode(d.bytes.data(), d.bytes.size(), &plane, "ruskoPlain.prs")) << d.what;
        // Damage in the list is found in a file whose tree is good, yet the tree must be null too:
        // a refusal leaves no half-read plane.
        EXPECT_EQ(plane.tree, nullptr) << d.what;
        EXPECT_EQ(plane.list.count, 0u) << d.what;
    }
}

} // namespace
} // namespace eventtest
