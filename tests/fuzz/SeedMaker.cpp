// Writes the seed corpus of every fuzz target from the sample tree and the
// data builders, so seeds follow the formats as they change:
//   fuzz_seeds <sample folder (holds "resource/")> <output folder>
// The output holds one folder per target. Packed sample files are expanded
// for the targets that read expanded data.
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwShaderSources.h"
#include "src/card/Card.h"
#include "src/file_ctl/Prs.h"
#include "src/main_gc/Game.h"
#include "tools/basicmodel/BasicModelBuild.h"
#include "tools/camera/CameraFileBuilder.h"
#include "tools/chunk/ChunkBuild.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/cuesheet/MidiBuild.h"
#include "tools/datalib/UvStripSample.h"
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/event/EventBuild.h"
#include "tools/gcmodel/GcModelBuild.h"
#include "tools/land/BlockMapBuild.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/pak/PakBuild.h"
#include "tools/picture/PictureBuild.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Set once in main, together with SeedGd, before the first seeding function runs. Seed files are
// written to SeedOut / target / name.
fs::path SeedOut;
fs::path SeedGd;
// Goes from false to true and is not reset. A missing sample or a failed write is noted here and
// the run goes on, so one run can report several problems; main turns the flag into exit code 1.
bool SeedFailed = false;

// Both overloads and the sample helpers end here. Writing the same name twice for one target
// leaves the later bytes, so names must differ within a target.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path path = SeedOut / target / name;
    // This overload throws when the folder cannot be made, and nothing here catches it, so that
    // ends the run at once, unlike the noted write failure below.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One test covers the open and the write: a stream that did not open is already in a failed
    // state, and the write on it does nothing.
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        SeedFailed = true;
    }
}

void Seed(const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The iterator pair keeps zero bytes and the full length. The argument is now a string, so
    // this picks the overload above and does not call itself.
    Seed(target, name, std::string(bytes.begin(), bytes.end()));
}

// Returns the whole file, or an empty string with SeedFailed set when it cannot be opened. Callers
// don't test for that: SeedSample then still writes an empty seed, and the exit code tells of the
// gap.
std::string SampleBytes(const std::string& relative) {
    std::ifstream in(SeedGd / relative, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz_seeds: the sample tree has no %s\n", relative.c_str());
        SeedFailed = true;
        return {};
    }
    // Stream-buffer iterators take the bytes unformatted, so white space and zero bytes of binary
    // samples survive.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sample file as it stands.
void SeedSample(const std::string& target, const std::string& relative) {
    // The seed keeps the file name but loses the folders: "EVENT/me0008_0.scr" becomes
    // "me0008_0.scr". Two samples of equal name from different folders would overwrite each other
    // within a target.
    Seed(target, fs::path(relative).filename().string(), SampleBytes(relative));
}

// A packed sample file expanded.
void SeedExpanded(const std::string& target, const std::string& relative) {
    const std::string packed = SampleBytes(relative);
    // The expanded data gets 1,048,576 bytes of room, and the expander is told that limit.
    std::vector<std::uint8_t> room(1u << 20);
    const PrsResult r = PrsExpand(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size(), room.data(),
                                  room.size());
    if (r.status != PrsStatus::Ok) {
        std::fprintf(stderr, "fuzz_seeds: %s does not expand\n", relative.c_str());
        SeedFailed = true;
        return;
    }
    // Cuts the buffer to what was really expanded; otherwise the seed would end in a long run of
    // the buffer's zeros.
    room.resize(r.size);
    // Folder and last extension go: "EVENT/evmesH0.prs" becomes "evmesH0.expanded". The new ending
    // also keeps it apart from a packed copy of the same sample.
    Seed(target, fs::path(relative).stem().string() + ".expanded", room);
}

// Only the loop flag varies, so the plain and the looped seeds share the other tone settings.
std::string ToneAdxSeed(bool loop) { return cuesheet::ToneAdx(440.0, 0.05, 8000, 22050, loop); }

// The built pictures are used more than once: the checker DDS goes into the texture packs and the
// picture seeds, and the GVRT and PVRT images stand alone for one target and go into archives for
// another.
void SeedArchives() {
    SeedSample("datalib", "DLL/Win32/Data_DLL.dll");
    for (const char* file : {"VKC/menuButton0.pak", "VKC/model.pak", "prs/CONSOLE.pak"}) SeedSample("pak", file);
    for (const char* file : {"prs/CONSOLE.pak", "prs/MISSIONTEX_OC.pak"}) SeedSample("texpack", file);
    // Packs named as the target opens them ("fuzz"), with their ".inf" tables.
    const std::string dds = picbuild::BuildDds(picbuild::CheckerPicture(8, 8, 2, 0xFF0000FFu, 0x00FF00FFu), true);
    const std::string png = picbuild::BuildPng(picbuild::SolidPicture(4, 4, 0x0000FFFFu));
    // The two row names match the stems of the packed fuzz.dds and matome01.dds, while x.png is
    // packed without a row of its own.
    const std::string inf =
        texbuild::PakTextureInfoTable({{"fuzz", 40, {1, 2, 3, 8, 8, 256, 0}}, {"matome01", 41, {}}});
    Seed("texpack", "fuzz_pack.pak",
         texbuild::TexturePackImage("fuzz", inf, {{"fuzz.dds", dds}, {"matome01.dds", dds}, {"x.png", png}}));
    Seed("texpack", "fuzz_pack_no_inf.pak", texbuild::TexturePackImage("fuzz", "", {{"fuzz.dds", dds}}));

    // These stay packed because the target takes the packed form. The camera, message and
    // minievent targets get some of the same files expanded.
    for (const char* file : {"AL_PANEL.PRS", "stg01cam.prs", "Message/text_e.prs", "EVENT/me0008.prs"})
        SeedSample("prs", file);

    // The pixel list must hold width times height entries: 8 x 8 gives 64 here, and the 4 x 4
    // image below gives 16.
    const std::string gvrt = texbuild::ImageFromArgb("gvrt-rgb5a3", 8, 8, std::vector<std::uint32_t>(64, 0xFF336699u), 7);
    const std::string pvrt = texbuild::ImageFromArgb("pvrt-565", 8, 8, std::vector<std::uint32_t>(64, 0xFF996633u), {});
    const std::string pvrt1555 = texbuild::ImageFromArgb("pvrt-1555", 4, 4, std::vector<std::uint32_t>(16, 0x80FFFFFFu), 9);
    SeedSample("contex", "zanki_tavik.GVR");
    Seed("contex", "gvrt_rgb5a3.gvr", gvrt);
    Seed("contex", "pvrt_565.pvr", pvrt);
    Seed("contex", "pvrt_1555.pvr", pvrt1555);

    // Archive textures are the texture chunks without their GBIX head.
    const auto chunkOf = [](const std::string& image) {
        // Drops the first 16 bytes only when the tag is there and something follows it. An image
        // without the tag, or of 16 bytes or fewer, comes back unchanged, so images with and
        // without the head can both be passed.
        return image.size() > 16 && image.compare(0, 4, "GBIX") == 0 ? image.substr(16) : image;
    };
    // Both entries hold the same texture chunk, and only the second fills the optional field, so
    // the archive has an entry of either form.
    std::vector<texbuild::GvmArchiveTexture> textures;
    textures.push_back({0, "one", 100, std::nullopt, chunkOf(gvrt)});
    textures.push_back({1, "two", 101, 101u, chunkOf(gvrt)});
    Seed("gvm", "two_textures.gvm", texbuild::GvmArchiveImage(textures));
    // The archive above takes the builder's default options; this one changes the tag and sets the
    // four low flag bits (0x000F) together.
    texbuild::GvmArchiveOptions pvm;
    pvm.tag = "PVMH";
    pvm.flags = 0x000F;
    Seed("gvm", "pvm_all_flags.pvm", texbuild::GvmArchiveImage({{0, "p", 5, std::nullopt, chunkOf(pvrt)}}, pvm));

    SeedSample("picture", "PRS/vektlogo/beta_vektlogo_l.dds");
    Seed("picture", "checker_chain.dds", dds);
    // Four pixels for 2 x 2, alpha in the top byte: opaque black, opaque white, red at alpha 0x80
    // and green at alpha 0, so full, partial and no opacity all occur.
    Seed("picture", "argb.dds", texbuild::DdsArgb(2, 2, {0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u, 0x0000FF00u}));
    Seed("picture", "solid.png", png);

    SeedSample("pcmodel", "VKC/model/cube2");
}

void SeedModels() {
    SeedSample("chunk", "SAMPLE_CUBE.BIN");
    SeedSample("chunk", "SAMPLE_ARM.BIN");
    chunkbuild::BasicTreeDesc basic;
    basic.nodes.resize(1);
    // An index into the models list: the lone node uses entry 0, the plate pushed next. Both must
    // be in place before the tree is encoded.
    basic.nodes[0].model = 0;
    basic.models.push_back(chunkbuild::BasicPlateModel(1.0f));
    Seed("chunk", "basic_tree.kwbm", chunkbuild::BasicTreeChunk(basic));
    Seed("chunk", "texture_list.kwtl", chunkbuild::TextureListChunk({"sample_cube", "ring"}));
    chunkbuild::MotionDesc motion;
    // Four frames are numbered 0 to 3, so the two keys below sit on the first and the last one,
    // and the position moves from (0, 0, 0) to (1, 2, 3) between them.
    motion.frameCount = 4;
    motion.typeBits = kKwMotionPosition;
    motion.trackWord = 1;
    motion.tracks = {{{{0, {0.0f, 0.0f, 0.0f, 0.0f}}, {3, {1.0f, 2.0f, 3.0f, 0.0f}}}}};
    Seed("chunk", "motion.kmdm", chunkbuild::MotionChunk(motion));

    // The record is written bare, without a chunk around it, because the basicmodel target decodes
    // a model record from the start of its buffer.
    chunkbuild::BodyWriter body;
    chunkbuild::BasicModelRecord(body, chunkbuild::BasicPlateModel(2.0f, 0xFF808080u));
    Seed("basicmodel", "plate.bin", body.bytes());

    gcbuild::GcCubeDesc cube;
    Seed("gcmodel", "cube.bin", gcbuild::ConsoleBytes(*gcbuild::CubeModel(cube)));
}

// SeedSample serves the targets that read a file as stored, SeedExpanded those that read expanded
// data, and the builders add forms beside the samples. The demo part at the end also overwrites
// the first eight entries of the global DemoRecords.
void SeedStageFiles() {
    for (const char* file : {"set0001_s.bin", "set0001_u.bin", "set0001_2p_s.bin"}) SeedSample("setfile", file);
    for (const char* file : {"stg03_light.bin", "stg03_light_gc.bin", "stg03_fog.bin", "short_fog.bin"})
        SeedSample("lightfog", file);
    SeedExpanded("camera", "stg01cam.prs");
    Seed("camera", "set_rows.bin", camfile::EncodeSetRows(camfile::SampleStageRows()));
    Seed("camera", "lines.bin", camfile::EncodeLines(camfile::SampleStageLines()));
    for (const char* file : {"Message/text_e.prs", "Message/MISSIONE.PRS", "mcwarn_e.prs", "EVENT/evmesH0.prs",
                             "bh0003e.prs", "Message/mhsyse.prs", "bh0044e.prs", "bh0005e.prs"})
        SeedExpanded("message", file);
    for (const char* file : {"efmsgfont_kanji24.bin", "efmsgfont_ascii24S.bin", "efmsgfont_ascii24E.bin"})
        SeedSample("msgfont", file);
    // A font of one opaque glyph and a stray byte, and an empty font.
    Seed("msgfont", "glyph_and_a_byte.bin", std::string(2305, '\xff'));
    Seed("msgfont", "empty.bin", std::string());
    for (const char* file : {"TAVIKMDL.PRS", "TAVIKMTN.PRS", "PLCOMMTN.PRS"}) SeedExpanded("playerfile", file);
    SeedSample("minievent", "EVENT/me0008_0.scr");
    SeedExpanded("minievent", "EVENT/evmesH0.prs");
    SeedExpanded("minievent", "EVENT/me0008.prs");
    SeedExpanded("subtitle", "EVENT/evmesH1.prs");
    SeedExpanded("eventscene", "EVENT/e0000.prs");
    {
        eventbuild::SceneDesc shared;
        shared.sharedModel = true;
        Seed("eventscene", "shared_model.bin", eventbuild::SceneFile(shared));
    }
    SeedSample("eventmotion", "EVENT/e0000motion.bin");
    // A camera motion alone, and one with a short shape motion (vertex and normal sets).
    Seed("eventmotion", "camera_only.bin", eventbuild::CameraMotionFile(31));
    Seed("eventmotion", "camera_shape.bin", eventbuild::CameraMotionFile(31, true));
    SeedExpanded("eventtexlist", "EVENT/e0000texlist.prs");
    SeedExpanded("eventplane", "EVENT/ruskoPlain.prs");
    Seed("eventplane", "long_name.bin", eventbuild::PlaneFile(std::string(40, 'p')));
    SeedExpanded("eventtexlist", "EVENT/e0000_0.prs");
    // "PEN" gives the sample MINIMAL_PEN.PRS and the seed MINIMAL_PEN.expanded.
    for (const char* kind : {"PEN", "USA", "KUMA", "TORA"}) SeedExpanded("minimal", std::string("MINIMAL_") + kind + ".PRS");
    SeedSample("blockmap", "blk_test01.bmp");
    Seed("blockmap", "test_land.bmp", landtool::BuildTestLandBlockMap());
    // Nine one-bit pixels need a second byte for the last one, and BMP rows are padded to four
    // bytes, so the row length is not simply width / 8. The function alternates between the two
    // colours: 0 at (0, 0), 1 at (1, 0).
    Seed("blockmap", "one_bit.bmp",
         landtool::BuildBlockMap(9, 3, 1, {0xFF0000u, 0xFFFFFFu}, [](int x, int y) { return (x + y) & 1; }));

    for (int i = 0; i < 8; ++i) {
        // Clears what the record held before, so the fields not set below are zero in the seed.
        DemoRecords[i] = {};
        // Each record holds a different single bit, from 0x100 in record 0 to 0x8000 in record 7.
        // The stick value climbs alongside to 6300, well inside 16 bits, and the strength to
        // 0.875.
        DemoRecords[i].held[0] = 0x100u << i;
        DemoRecords[i].stickX[0] = static_cast<std::int16_t>(i * 900);
        DemoRecords[i].strength1 = 0.125f * i;
    }
    // DemoEncode is given no buffer size, so the eight in the loop, in this size and in the call
    // must change together.
    std::vector<std::uint8_t> demo(8 * DemoFileRecordSize);
    DemoEncode(demo.data(), 8);
    Seed("demo", "demo_eight.bin", demo);
}

void SeedSound() {
    SeedSample("cuesheet", "MLT/e0001/05.csb");
    // In each cue the loop flag agrees with the tone it carries: cue 1 plays once, cue 7 loops.
    Seed("cuesheet", "two_cues.csb", cuesheet::BuildCueSheet({{1, false, ToneAdxSeed(false)}, {7, true, ToneAdxSeed(true)}}));
    SeedSample("adx", "ADX/jingle_sample.adx");
    Seed("adx", "tone.adx", ToneAdxSeed(false));
    Seed("adx", "tone_loop.adx", ToneAdxSeed(true));
    SeedSample("eventseq", "MLT/e0001/e0001004000.mid");
    // Program, volume, pan, a held note and a loop of two turns around a note.
    Seed("eventseq", "loop.mid",
         cuesheet::BuildMidi(480, {{0, {0xC1, 3}}, {0, {0xB1, 7, 100}}, {0, {0xB1, 10, 90}}, {0, {0xB1, 64, 127}},
                                   {10, {0xB1, 31, 2}}, {20, {0x91, 60, 100}}, {40, {0x81, 60, 0}},
                                   {0, {0xB1, 31, 0}}, {5, {0xE1, 0, 64}}, {0, {0xFF, 0x51, 3, 7, 0xA1, 0x20}}}));
    SeedSample("afs", "event_adx_e.afs");
    // The second entry is plain text, not a stream. That is enough here, as the afs target parses
    // the tables and looks up names but decodes no entry.
    Seed("afs", "two.afs", soundenc::BuildAfs({{"a.adx", ToneAdxSeed(false)}, {"b.adx", "short"}}));
}

void SeedTextsAndSettings() {
    SeedSample("credits", "VKC/credits.txt");
    SeedSample("credits", "VKC/interview_i.txt");
    Seed("launcher", "user_config.xml",
         "<?xml version=\"1.0\"?>\n<UserConfig FullScreen=\"0\" Display=\"0\" Res=\"2\" Width=\"1280\" "
         "Height=\"720\" RefreshRate=\"60\" Language=\"1\" Analytics=\"0\" />\n");
    Seed("launcher", "keyboard.xml",
         "<?xml version=\"1.0\"?>\n<Players><Player InputWay=\"0\" Vibrate=\"1\"><Key index=\"3\"/><Key "
         "index=\"17\"/></Player><Player InputWay=\"1\" Vibrate=\"0\"><Key index=\"63\"/></Player></Players>\n");

    // Mixes the forms a line can take: a section, a comment, a value with and without spaces
    // around the sign, a number with leading zeros and a value that is text.
    Seed("ini", "stage_select.ini", "[in_game_debug]\ndebug=1\n; comment\n[sound]\nvolume = 00080\nname=x\n");

    // Starts with all fields zero, so only the three set below differ from an empty block.
    SaveBlock block{};
    block.lives[0] = 4;
    block.ringTotal = 1234;
    block.textLanguage = 1;
    std::vector<std::uint8_t> bytes(SaveBlockSize);
    SaveBlockEncode(block, bytes.data());
    // The order matters: the sum is taken over the encoded block, then stored in it, and only then
    // is the file image built, so the image carries the finished block.
    const std::uint32_t sum = SaveBlockChecksumOf(bytes.data());
    // Stores the sum in the first four bytes, lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(sum >> (8 * i));
    std::vector<std::uint8_t> image(SaveFileSize);
    SaveFileImageBuild(bytes.data(), image.data());
    Seed("save", "fresh_game.bin", image);

    SeedSample("garden", "SAVEDATA/TAVIK2B__ALF");
    for (const char* file : {"Message/MsgAlWarn_e.prs", "Message/MsgAlWarn_j.prs", "MessageK/msgLumoOdekake_f.prs"})
        SeedExpanded("gardentext", file);
    SeedExpanded("kindertext", "msgLumoKinWhole_e.prs");
    SeedSample("karatenames", "MsgLumoKarateName_e.bin");
}

} // namespace

// UV tables as the sample's UV records hold them: a polygon-list length, then
// the table's words (the scrolled and the keyed strip's key tables, an index table).
void SeedUvTables() {
    // Gives 2 + 2 * n bytes, with the words in the byte order of the machine that runs this. The
    // seven-word index table below makes a 16-byte seed.
    const auto table = [](std::uint16_t listWords, const std::int16_t* words, std::size_t n) {
        std::string bytes(reinterpret_cast<const char*>(&listWords), 2);
        bytes.append(reinterpret_cast<const char*>(words), n * 2);
        return bytes;
    };
    const datalib::UvStripSample scrolled(0.0f, 10.0f, 0.0f, 0.0f, 10.0f, 0xFFFFFFFFu, false);
    const datalib::UvStripSample keyed(0.0f, 10.0f, 0.0f, 0.0f, 10.0f, 0xFFFFFFFFu, true);
    // The word count is asked of DataUvKeysLength instead of being written out, so the seed
    // follows the sample's table when that changes.
    Seed("uvtables", "scrolled_strip.uv", table(25, scrolled.keys, DataUvKeysLength(scrolled.keys, 20)));
    Seed("uvtables", "keyed_strip.uv", table(25, keyed.keys, DataUvKeysLength(keyed.keys, 20)));
    // The same words as the seed before; only the leading list length drops from 25 to 14, so the
    // table meets a shorter polygon list.
    Seed("uvtables", "keyed_strip_short_list.uv", table(14, keyed.keys, DataUvKeysLength(keyed.keys, 20)));
    const std::int16_t index[] = {2, 10, 100, 4, 11, 200, 3};
    Seed("uvtables", "index.uv", table(16, index, 7));
}

// A library holding only two rows of the two-player select's character
// table (a two-node tree turned by a motion, and a row without a tree), so
// the fuzzer meets that row's decoder among few exports.
void SeedBattleCharacters() {
    // The node layout for a motion with a single track: one key pointer and one key count. With
    // 8-byte pointers the padding brings it to 16 bytes.
    struct OneTrackNode {
        void* keys;
        std::uint32_t count;
        std::uint32_t padding;
    };
    // Stops the build if the library's one-track node size no longer matches this struct, since
    // the motion below points straight at an array of it.
    static_assert(sizeof(OneTrackNode) == kwMotionNodeTableBytes(1));
    static KwAngleKey turn[] = {{0, 0, 0, 0}, {9, 0, 0x4000, 0}};
    // One entry for each object of the tree: the first has the two turn keys, the second no keys
    // at all.
    static OneTrackNode nodes[2] = {{turn, 2, 0}, {nullptr, 0, 0}};
    // Ten frames run from 0 to 9, which puts the second key of the turn on the last frame.
    static KwMotion motion = {nodes, 10, kKwMotionAngles, 1, 2};
    // Defined before the root, which takes its address as the link to the second node.
    static KwObject head{0u, nullptr, {0, 5, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
    static KwObject root{0u, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &head, nullptr, 0.0f};
    // The first row uses one motion in two slots and leaves the third null, so a shared and a null
    // pointer both get encoded. The row count handed to EncodeRecords must stay equal to this
    // array's length.
    static DataBattleChara rows[2] = {{&root, {&motion, &motion, nullptr}, 5, 3, 559},
                                      {nullptr, {nullptr, nullptr, nullptr}, 6, 9, 563}};
    datalib::PeLayout layout;
    std::string error;
    // The layout is written out only after a successful encode. A failure costs just this seed:
    // the flag is set and main goes on with the next group.
    if (!datalib::EncodeRecords({{"_charaObject", rows, DataKind::BattleChara, 2, 0}}, &layout, &error)) {
        std::fprintf(stderr, "fuzz_seeds: the character rows do not encode: %s\n", error.c_str());
        SeedFailed = true;
        return;
    }
    Seed("datalib", "battle_characters.dll", datalib::WritePe(layout));
}

// The built-in shader texts (a shader pack's texts have their form), and the
// sample movie whole and cut short.
void SeedShadersAndMovies() {
    const KwShaderProgramRow* rows = kwShaderProgramTable();
    // Seeds are named after the shader file, so a file that several rows name is written again
    // under the same name.
    for (int i = 0; i < kKwProgramCount; ++i)
        for (const char* file : {rows[i].vertexFile, rows[i].pixelFile})
            Seed("shaderconst", fs::path(file).filename().string(), kwBuiltInShaderSource(file));
    // Odd forms of the register line: a large index with a count, a count of 4097, an unusual
    // register letter, a line with nothing after the tag, and a last one without comment marks or
    // a closing newline.
    Seed("shaderconst", "edges.txt", "// @register A c4096,1\n// @register B i0,4097\n// @register C x1\n// @register\n@register D s7");
    const std::string movie = SampleBytes("e0409_m.sfd");
    Seed("movieheader", "e0409_m.sfd", movie);
    // The first 4096 bytes alone. A shorter movie, or the empty string of a missing sample, is
    // taken whole, as substr clamps the length.
    Seed("movieheader", "e0409_m_head.sfd", movie.substr(0, 4096));
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <sample folder> <output folder>\n");
        return 2;
    }
    // The first argument is the folder above "resource", while the sample paths in the seeding
    // functions are relative to gd_PC.
    SeedGd = fs::path(argv[1]) / "resource" / "gd_PC";
    SeedOut = argv[2];
    std::error_code ec;
    // Deletes the whole output folder first, so seeds of renamed or dropped targets don't linger.
    // Whatever else is kept in that folder goes too.
    fs::remove_all(SeedOut, ec);
    // The groups share only the two paths and the failure flag, so their order among themselves is
    // free, but all must follow the lines above.
    SeedArchives();
    SeedModels();
    SeedStageFiles();
    SeedSound();
    SeedTextsAndSettings();
    SeedUvTables();
    SeedBattleCharacters();
    SeedShadersAndMovies();
    // 1 means at least one seed is missing or wrong although the others were written; 2 is kept
    // for a wrong command line.
    return SeedFailed ? 1 : 0;
}
