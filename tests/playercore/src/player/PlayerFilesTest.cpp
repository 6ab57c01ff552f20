// The players' model and motion files: decoded once into native objects,
// shared where offsets repeat, registered first-file-wins, released slot by
// slot; broken files refused whole with one diagnostic.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <random>
#include <set>
#include <vector>

namespace {

using namespace playertest;
using playerbuild::ModelFileDesc;
using playerbuild::MotionFileDesc;

// The nodes of a tree in depth-first order (at most 100,000).
std::vector<const KwObject*> DepthFirst(const KwObject* node) {
    // Walks without recursion: the stack holds the nodes whose siblings are still to be visited.
    // For a root with children A and B it takes the root, goes down to A, pops A to reach B, then
    // pops B and the root and stops. Siblings of the starting node are walked too.
    std::vector<const KwObject*> out;
    std::vector<const KwObject*> stack;
    // A damaged tree could link back into itself, and the limit on the output keeps such a walk
    // finite. A result of 100,000 nodes therefore means that the walk was cut off.
    while ((node || !stack.empty()) && out.size() < 100000) {
        if (!node) {
            node = stack.back()->sibling;
            stack.pop_back();
            continue;
        }
        out.push_back(node);
        stack.push_back(node);
        node = node->child;
    }
    return out;
}

ModelFileDesc OneCubeModel(std::int32_t number, float half) {
    ModelFileDesc file;
    file.tree = chunkbuild::CubeTree(half);
    // The single entry names the tree's first node under the given number; tests add further
    // entries that point to the same node.
    file.entries = {{number, 0, 0}};
    return file;
}

TEST_F(PlayerTest, TheSampleModelFileIsOneTreeWhoseNodesAreTheEntries) {
    PlayerFile* file = DecodeModels(playerbuild::SampleLeadModels());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->entryCount, 31u);
    const auto nodes = DepthFirst(static_cast<const KwObject*>(file->entries[0].object));
    ASSERT_EQ(nodes.size(), 31u);
    for (std::uint32_t i = 0; i < 31; ++i) {
        EXPECT_EQ(file->entries[i].number, static_cast<std::int32_t>(i));
        // The entries and the nodes must be the very same objects, not equal copies: entry 0 is
        // the whole body and the others are parts inside it.
        EXPECT_EQ(file->entries[i].object, nodes[i]) << "entry " << i << " is node " << i << " of the body";
    }
    // Nodes that name one model share one decoded model.
    EXPECT_EQ(nodes[4]->model, nodes[5]->model);
    EXPECT_NE(nodes[3]->model, nodes[4]->model);
    // A node without a model is kept as a joint, since the nodes below it hang from its place.
    EXPECT_EQ(nodes[0]->model, nullptr);
    EXPECT_EQ(nodes[21]->child, nodes[22]);
    FreeFile(file);
}

TEST_F(PlayerTest, TheSampleMotionFileDecodesEachMotionOnceUnderAllItsNumbers) {
    PlayerFile* file = DecodeMotions(playerbuild::SampleLeadMotions());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->entryCount, 8u);
    // Two index entries that name one offset must give one object. That is why the 8 entries hold
    // 7 distinct pointers.
    EXPECT_EQ(file->entries[playerbuild::SampleRunAgain].object, file->entries[playerbuild::SampleRun].object);
    std::set<void*> distinct;
    for (std::uint32_t i = 0; i < file->entryCount; ++i) distinct.insert(file->entries[i].object);
    EXPECT_EQ(distinct.size(), 7u);
    const auto* scale = static_cast<const KwMotion*>(file->entries[playerbuild::SampleScale].object);
    EXPECT_EQ(scale->typeBits, kKwMotionPosition | kKwMotionAngles | kKwMotionScale);
    EXPECT_EQ(scale->nodeCount, 31u);
    const auto* run = static_cast<const KwMotion*>(file->entries[playerbuild::SampleRun].object);
    EXPECT_EQ(run->frameCount, 40u);
    EXPECT_EQ(file->entries[playerbuild::SampleRun].nodeCount, 31u);
    // Node 0 moves and turns; the other nodes only turn.
    EXPECT_NE(kwMotionNodeKeys(run, 0)[0], nullptr);
    EXPECT_EQ(kwMotionNodeKeys(run, 5)[0], nullptr);
    const auto* turn = static_cast<const KwAngleKey*>(kwMotionNodeKeys(run, 5)[1]);
    ASSERT_NE(turn, nullptr);
    // The second key lies on the last of the 40 frames, which are counted from 0 to 39.
    EXPECT_EQ(turn[1].frame, 39u);
    EXPECT_EQ(turn[1].z, 8192);
    FreeFile(file);
}

TEST_F(PlayerTest, TheFirstFileKeepsASlotAndAFileEmptiesOnlyItsOwnSlots) {
    odytest::TempDir dir;
    dir.write("resource/gd_PC/FIRST.PRS", playerbuild::Packed(playerbuild::ModelFileImage(playerbuild::SampleLeadModels())));
    // Number 0 is also in the first file, so this entry must lose its slot; number 40 is free and
    // must get it.
    ModelFileDesc second = OneCubeModel(0, 1.0f);
    second.entries.push_back({600, 0, 0});  // outside the table: decoded, not registered
    second.entries.push_back({-3, 0, 0});
    second.entries.push_back({40, 0, 0});
    dir.write("resource/gd_PC/SECOND.PRS", playerbuild::Packed(playerbuild::ModelFileImage(second)));
    odytest::ScopedCwd cwd(dir.path());

    // The order of the two loads decides who owns slot 0.
    PlayerFile* first = PlayerModelFileLoad("FIRST.PRS");
    PlayerFile* other = PlayerModelFileLoad("SECOND.PRS");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(PlayerModelTable[0].model, first->entries[0].object);
    // Index 3, because the entries numbered 600 and -3 keep their places 1 and 2 in the file
    // though they get no slot.
    EXPECT_EQ(PlayerModelTable[40].model, other->entries[3].object);
    PlayerModelFileFree(other);
    // The second file still has an entry for number 0, but the slot holds another file's object,
    // so freeing the second file must leave it alone.
    EXPECT_EQ(PlayerModelTable[0].model, first->entries[0].object);
    EXPECT_EQ(PlayerModelTable[40].model, nullptr);
    PlayerModelFileFree(first);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(PlayerModelTable[i].model, nullptr) << i;
    EXPECT_EQ(PlayerModelFileLoad("MISSING.PRS"), nullptr);
}

TEST_F(PlayerTest, MotionFilesRegisterTheirEmptySlotsAndReleaseOnlyTheirOwn) {
    odytest::TempDir dir;
    dir.write("resource/gd_PC/MINE.PRS", playerbuild::Packed(playerbuild::MotionFileImage(playerbuild::SampleLeadMotions())));
    MotionFileDesc clash;
    clash.motions = {playerbuild::TurningMotion(5, 3, 100.0f)};
    // Number 1 collides with the first file, while 9 is free. The node count of 3 also tells this
    // file's motions from the 31-node ones.
    clash.entries = {{1, 3, 0, 0}, {9, 3, 0, 0}, {300, 3, 0, 0}};
    dir.write("resource/gd_PC/CLASH.PRS", playerbuild::Packed(playerbuild::MotionFileImage(clash)));
    odytest::ScopedCwd cwd(dir.path());

    PlayerFile* mine = PlayerMotionFileLoad("MINE.PRS");
    PlayerFile* other = PlayerMotionFileLoad("CLASH.PRS");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(PlayerMotionTable[1].motion, mine->entries[1].object);
    // The repeated motion fills two slots with one pointer, and both must be emptied when the file
    // goes.
    EXPECT_EQ(PlayerMotionTable[7].motion, PlayerMotionTable[1].motion);
    EXPECT_EQ(PlayerMotionTable[9].nodeCount, 3u);
    PlayerMotionFileFree(mine);
    // The slot becomes empty and does not pass to the second file, whose entry 1 was turned away
    // at its load.
    EXPECT_EQ(PlayerMotionTable[1].motion, nullptr);
    EXPECT_EQ(PlayerMotionTable[1].nodeCount, 0u);
    EXPECT_NE(PlayerMotionTable[9].motion, nullptr);
    PlayerMotionFileFree(other);
    EXPECT_EQ(PlayerMotionTable[9].motion, nullptr);
}

// Broken files: each is refused whole, with one diagnostic.
TEST_F(PlayerTest, BrokenFilesAreRefusedWithADiagnostic) {
    struct Case {
        const char* what;
        std::string image;
        bool models;
    };
    std::vector<Case> cases;
    {
        ModelFileDesc f = OneCubeModel(0, 1.0f);
        f.terminated = false;
        // Without a tree nothing follows the index, so a reader that looks for the missing end
        // mark comes to the end of the image.
        f.tree = {};
        f.entries = {{0, -1, 0}, {1, -1, 0}};
        cases.push_back({"model index without its end", playerbuild::ModelFileImage(f), true});
    }
    {
        MotionFileDesc f;
        f.entries = {{0, 1, -1, 0}};
        f.terminated = false;
        cases.push_back({"motion index without its end", playerbuild::MotionFileImage(f), false});
    }
    {
        ModelFileDesc f = OneCubeModel(0, 1.0f);
        // The offset 100000 lies far behind this small image; the next case uses 4, which is
        // within the image but falls among the index entries themselves.
        f.entries.push_back({1, -2, 100000});
        cases.push_back({"entry past the end", playerbuild::ModelFileImage(f), true});
    }
    {
        ModelFileDesc f = OneCubeModel(0, 1.0f);
        f.entries.push_back({1, -2, 4});
        cases.push_back({"entry inside the index", playerbuild::ModelFileImage(f), true});
    }
    {
        ModelFileDesc f = OneCubeModel(0, 1.0f);
        chunkbuild::NodeDesc child;
        child.sibling = 0;  // back to the root
        f.tree.nodes.push_back(child);
        // The root's child leads back to the root, so a decoder that follows links without noting
        // where it has been would never finish.
        f.tree.nodes[0].child = 1;
        cases.push_back({"child cycle", playerbuild::ModelFileImage(f), true});
    }
    {
        ModelFileDesc f = OneCubeModel(0, 1.0f);
        f.tree.nodes[0].sibling = 0;
        cases.push_back({"node its own sibling", playerbuild::ModelFileImage(f), true});
    }
    {
        const std::string whole = playerbuild::ModelFileImage(playerbuild::SampleLeadModels());
        cases.push_back({"cut short", whole.substr(0, whole.size() / 2), true});
    }
    {
        MotionFileDesc f;
        f.motions = {playerbuild::TurningMotion(10, 2, 10.0f)};
        // The entry claims 5000 nodes for a motion built with 2, so the key tables would reach
        // beyond the data.
        f.entries = {{0, 5000, 0, 0}};
        cases.push_back({"node tables beyond the body", playerbuild::MotionFileImage(f), false});
    }
    {
        MotionFileDesc f;
        f.motions = {playerbuild::TurningMotion(10, 2, 10.0f)};
        f.motions[0].typeBits = 0x3 | 0x10;  // a shape track
        // The track word is raised to match the added type bit, so the file is consistent in
        // itself and is refused for the kind of track alone.
        f.motions[0].trackWord = 3;
        f.entries = {{0, 2, 0, 0}};
        cases.push_back({"shape tracks", playerbuild::MotionFileImage(f), false});
    }
    cases.push_back({"empty", std::string(), true});
    for (const Case& c : cases) {
        const unsigned before = DiagnosticCount();
        PlayerFile* file = c.models ? PlayerModelFileDecode(c.image.data(), c.image.size())
                                    : PlayerMotionFileDecode(c.image.data(), c.image.size());
        EXPECT_EQ(file, nullptr) << c.what;
        // Exactly one more: a refusal must be reported, but a fault found deep inside must not be
        // reported again on the way out.
        EXPECT_EQ(DiagnosticCount(), before + 1) << c.what;
        FreeFile(file);
    }
}

// Replays damaged copies of the tool-built files: whatever the bytes, a file
// is refused or decodes into trees and motions whose every pointer stays in
// the decoded block (walked here), and nothing is read past the image.
TEST(DecoderFuzz, DamagedPlayerFilesAreRefusedOrDecodeIntoWalkableObjects) {
    const std::string seeds[] = {
        playerbuild::ModelFileImage(playerbuild::SampleLeadModels()),
        playerbuild::MotionFileImage(playerbuild::SampleLeadMotions()),
        playerbuild::MotionFileImage(playerbuild::SampleCommonMotions()),
    };
    // A fixed seed makes every run replay the same damage, so that a failing round can be
    // repeated.
    std::mt19937 rng(20261215);
    int decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        // The first seed is the model file and the other two are motion files, so one round in
        // three goes to the model decoder.
        const bool models = round % 3 == 0;
        std::string image = seeds[round % 3];
        // One to six damaged bytes: few enough that some files still decode and their objects can
        // be walked.
        const int damage = 1 + static_cast<int>(rng() % 6);
        for (int d = 0; d < damage; ++d) {
            std::size_t at = rng() % image.size();
            // Half the damage lands on the index and the records' pointer words.
            if (rng() % 2) at = rng() % std::min<std::size_t>(image.size(), 600);
            // About a third of the damage writes a zero, which clears counts and pointer bytes;
            // the rest writes random bytes.
            image[at] = static_cast<char>(rng() % 3 == 0 ? 0 : rng());
        }
        // One round in five is also cut, to a length from 0 up to one byte less than the whole.
        if (rng() % 5 == 0) image.resize(rng() % image.size());
        // The image in a buffer of its own size, so that a read past it is caught.
        std::vector<char> exact(image.begin(), image.end());
        PlayerFile* file = models ? PlayerModelFileDecode(exact.data(), exact.size())
                                  : PlayerMotionFileDecode(exact.data(), exact.size());
        if (!file) continue;
        ++decoded;
        for (std::uint32_t i = 0; i < file->entryCount; ++i) {
            // An entry may decode to no object, so the walk must allow for null.
            if (!file->entries[i].object) continue;
            if (models) {
                const auto nodes = DepthFirst(static_cast<const KwObject*>(file->entries[i].object));
                // Reaching the limit of DepthFirst would mean a cycle that the decoder let
                // through.
                ASSERT_LT(nodes.size(), 100000u);
            } else {
                const auto* m = static_cast<const KwMotion*>(file->entries[i].object);
                const std::uint32_t tracks = kwMotionTrackCount(m->trackWord);
                // The walk goes by the decoded counts, so it reads just what a player of the
                // motion would. A motion without node data is skipped.
                for (std::uint32_t n = 0; m->nodeData && n < m->nodeCount; ++n)
                    for (std::uint32_t t = 0; t < tracks; ++t)
                        if (kwMotionNodeKeys(m, n)[t]) {
                            // A track with keys must also have a count, since a reader would take
                            // the first key without asking.
                            ASSERT_GT(kwMotionNodeCounts(m, n)[t], 0u);
                        }
            }
        }
        FreeFile(file);
    }
    // If every damaged file were refused, the checks in the loop would never run and the test
    // would prove nothing.
    EXPECT_GT(decoded, 0);
    MemDeferredRelease(1);
}

} // namespace
