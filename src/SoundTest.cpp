// The sound test (screen 8) and its view, menu module soundTest: six
// categories of the music the player has heard, a list of each category's
// tracks, and the chosen track played until back is pressed or it ends.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwCamera.h"
#include "src/land/Land.h"
#include "platform/resource/PakTexture.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SoundHooks.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>

// Runs a music player screen as two halves that meet in SoundTestState. SoundTestScreenUpdate
// reads the pad, steps through MenuSubState and sets shown flags, while soundTestExec eases the
// values in SoundTestAnim toward those flags and reports motion in head.busy. The two draw passes
// only turn the results into sprites and a model. A track passes through three numberings: its
// place in the music table, its row in SoundTestTracks, and its position in a category's list of
// heard tracks. Because steps wait on head.busy, soundTestExec has to run between two screen
// updates, or a stale 0 would let a wait pass at once.
SoundTestBlock SoundTestState = {};
// Eased alphas, angles, note height and list scroll positions. soundTestExec moves them and the
// draw passes read them, so a flag change shows up gradually.
SoundTestValues SoundTestAnim = {};
SoundTestList SoundTestLists[SoundTestCategoryCount] = {};
// Set together with SoundTestState.playing when a track starts, and both are cleared in
// SoundTestStop. Steps 6 and 7 decide on this one; the note's pose follows the other.
std::int32_t SoundTestPlaying = 0;

namespace {

// The menu's music and the names the game plays come first, then the rest of
// the game's music; the sample tree has files for some of them only.
const char* const MusicFileKnown[] = {
    "title.adx",       "advsng_1.adx",    "advsng_2.adx",     "advsng_3.adx",      "advsng_4.adx",
    "b_astr_1.adx",    "b_astr_2.adx",    "b_astr_5.adx",     "b_astr_6.adx",      "b_olth.adx",
    "b_rumel.adx",     "boss_01.adx",     "boss_02b.adx",     "boss_06.adx",       "btl_ar.adx",
    "btl_bu.adx",      "btl_kx.adx",      "btl_lk.adx",       "btl_sel.adx",       "c_btl_cv.adx",
    "c_loak.adx",      "c_rave.adx",      "c_ryptel.adx",     "d_orvick.adx",      "d_riftel.adx",
    "f_enqu1.adx",     "f_enqu2.adx",     "g_orrack.adx",     "g_ravi.adx",        "invncibl.adx",
    "k_elmo.adx",      "kart.adx",        "l_ornec1.adx",     "l_ornec2.adx",      "l_ornec3.adx",
    "lumo_g_bgm_d.adx", "lumo_g_bgm_h.adx", "lumo_g_bgm_n.adx", "lumo_g_born_c.adx", "lumo_g_born_d.adx",
    "lumo_g_born_d2.adx", "lumo_g_born_h.adx", "lumo_g_born_h2.adx", "lumo_g_dance.adx", "lumo_g_dead.adx",
    "lumo_hall.adx",   "lumo_k_m.adx",    "lumo_k_net_fine.adx", "lumo_l_m.adx",   "m_ossv.adx",
    "n_estru.adx",     "o_rbit.adx",      "one_up.adx",       "p_ursan.adx",       "rndclear.adx",
    "s_altmer.adx",    "s_kel.adx",       "s_tarv.adx",       "s_tell.adx",        "speedup.adx",
    "t1_nocte.adx",    "t1_tavik.adx",    "t9_grumb.adx",     "t9_pello.adx",      "t9_zirra.adx",
    "t_olver.adx",     "t_urbane.adx",    "timer.adx",        "v_ault.adx",        "w_arpmi.adx",
    "w_hirlix.adx",
    // Further music the game plays by name.
    "advsng_5.adx", "boss_02a.adx", "boss_07.adx", "btl_bo.adx",
    "btl_cn.adx", "btl_dn.adx", "btl_fq.adx", "btl_tr.adx",
    "c_btl_ch.adx", "c_btl_dr.adx", "c_btl_gm.adx", "c_btl_ls.adx",
    "c_btl_sl.adx", "c_btl_wn.adx", "lumo_g_iede.adx", "lumo_g_radicase1.adx",
    "lumo_g_radicase2.adx", "lumo_g_radicase3.adx", "lumo_g_radicase4.adx", "lumo_g_tv_cartoon.adx",
    "lumo_g_tv_drama.adx", "lumo_g_tv_sports.adx", "lumo_k_sing_dark1.adx", "lumo_k_sing_dark2.adx",
    "lumo_k_sing_dark3.adx", "lumo_k_sing_hero1.adx", "lumo_k_sing_hero2.adx", "lumo_k_sing_hero3.adx",
    "lumo_r_a.adx", "lumo_r_b.adx", "lumo_r_c.adx", "lumo_r_d.adx",
    "lumo_r_gate_open.adx", "lumo_r_h.adx", "lumo_r_item_get.adx", "lumo_r_j.adx",
    "t9_nocte.adx", "t9_tavik.adx", "t_ombr.adx",
    // The rest of the game's music: stage themes (some played by name in
    // capitals), the bosses, the story scenes and the closing music.
    "a_rmo.adx", "s_kelvane.adx", "g_ravick.adx", "c_raveny.adx", "s_ulvane.adx",
    "s_tockane.adx", "d_unave.adx", "s_andrith.adx", "d_sulv.adx", "t_olver2.adx",
    "b_rumel2.adx", "v_ault2.adx", "k_elmo2.adx", "f_enqu3.adx", "s_altmer2.adx",
    "o_rbit2.adx", "m_ossv2.adx", "n_estru2.adx", "t_urbane2.adx", "w_hirlix2.adx",
    "c_loak2.adx", "c_ryptel2.adx", "t_ombr2.adx", "d_riftel2.adx", "s_tell2.adx",
    "p_ursan2.adx", "g_orrack2.adx", "d_orvick2.adx", "boss_03.adx", "boss_04.adx",
    "boss_05.adx", "boss_08.adx", "last_1.adx", "last_2.adx", "ev_hero1.adx",
    "ev_hero2.adx", "ev_dark1.adx", "ev_dark2.adx", "ev_last.adx", "staffrol.adx",
    "item_get.adx", "kart_2.adx", "lumo_r_e.adx", "b_astr_3.adx", "b_astr_4.adx",
    "t9_vorbe.adx",
};
// A name's position here is the music number used by the category lists, so inserting or
// reordering names would silently make them point at other files. This check catches a wrong
// count, not a wrong order.
static_assert(std::size(MusicFileKnown) == MusicFileCount, "a name for every place of the music table");

// Copies the names once, on the first call, into a static array. The pointer handed out by
// MusicFileList therefore stays valid for the rest of the run.
const std::array<const char*, MusicFileCount>& MusicFileNames() {
    static const std::array<const char*, MusicFileCount> names = [] {
        std::array<const char*, MusicFileCount> out{};
        for (int i = 0; i < MusicFileCount; ++i) out[static_cast<std::size_t>(i)] = MusicFileKnown[i];
        return out;
    }();
    return names;
}

// Music numbers in the order the list shows them. In Category5, for example, 18 is btl_sel.adx and
// 0 is title.adx.
constexpr std::int16_t Category0[] = {13, 134, 147, 146, 133, 145, 148, 144, 6, 8, 7, 9, 10, 11, 12};
constexpr std::int16_t Category1[] = {80,  82,  81,  154, 126, 118, 119, 110, 125, 122, 5,   116, 112, 124,
                                  85,  106, 120, 83,  109, 115, 86,  131, 128, 107, 117, 153, 130, 155,
                                  132, 121, 84,  108, 76,  77,  78,  79,  14,  19,  23,  15,  111};
constexpr std::int16_t Category2[] = {45, 46, 27, 26, 25, 34, 63, 57, 70, 60, 67, 61, 62, 65, 59, 66, 74, 72, 75, 71, 73, 69};
constexpr std::int16_t Category3[] = {87, 88, 90, 91, 92, 93, 95, 96, 97, 100, 101, 102, 104};
constexpr std::int16_t Category4[] = {127, 129, 113, 151, 114, 68};
constexpr std::int16_t Category5[] = {18, 152, 0, 1, 2, 3, 21, 4};
struct CategoryTable {
    const std::int16_t* music;
    int count;
};
// The counts are written by hand and must match the arrays above. TrackTable repeats them, so a
// change to a category has to be made in both places.
const CategoryTable SoundTestCategories[SoundTestCategoryCount] = {
    {Category0, 15}, {Category1, 41}, {Category2, 22}, {Category3, 13}, {Category4, 6}, {Category5, 8}};

// The track table: every music of the six categories in their order, then
// four pieces no category lists, then the end row. Each row shows the row
// plate of the frame table (16; its lit form follows it) in both language
// columns; the descriptions are front-end messages 100 to 163, 600 to 629
// and 660 to 674 by row.
constexpr std::int16_t TrackExtras[] = {16, 17, 20, 22};
constexpr int SoundTestRowFrame = 16;
// The messages lie in three separate runs. Row 63 gives 163, row 64 gives 600, row 93 gives 629,
// and row 94 starts again at 660.
constexpr int TrackMessage(int row) { return row < 64 ? 100 + row : row < 94 ? 600 + row - 64 : 660 + row - 94; }
// Lays the seven lists end to end, so a track's row is the sum of the lists before it plus its
// position. Category5 starts at 15 + 41 + 22 + 13 + 6 = 97, so its first track, music 18, has
// message 660 + 97 - 94 = 663.
constexpr std::array<SoundTestTrack, SoundTestTrackRows> TrackTable() {
    std::array<SoundTestTrack, SoundTestTrackRows> rows{};
    const std::int16_t* lists[7] = {Category0, Category1, Category2, Category3, Category4, Category5, TrackExtras};
    const int counts[7] = {15, 41, 22, 13, 6, 8, 4};
    int at = 0;
    for (int l = 0; l < 7; ++l)
        for (int i = 0; i < counts[l]; ++i, ++at)
            rows[static_cast<std::size_t>(at)] = {lists[l][i], SoundTestRowFrame, SoundTestRowFrame, TrackMessage(at)};
    rows[static_cast<std::size_t>(at)] = {-1, -1, -1, -1};
    return rows;
}
// The lists hold 109 tracks, and the end row makes 110. Rows start zeroed, so a table that is too
// long would end in music 0 and fail here; one too short fails while the compiler evaluates the
// writes.
static_assert(TrackTable()[SoundTestTrackRows - 1].music == -1 && TrackTable()[SoundTestTrackRows - 2].music == 22,
              "every row filled, the last one the end");

// The order matters: the texture number in each frame below is an index into this list, so 1 is
// st_tab and 4 is st_row_on.
KwTexName SoundTestNames[6] = {
    {"st_title", 0, nullptr}, {"st_tab", 0, nullptr},    {"st_tab_off", 0, nullptr},
    {"st_row", 0, nullptr},   {"st_row_on", 0, nullptr}, {"st_arrow", 0, nullptr},
};
KwTexList SoundTestTexList = {SoundTestNames, 6};
KwTexAnim SoundTestFrames[SoundTestFrameCount] = {};

// Frames: 0..5 the tabs of categories with heard tracks, 6..11 without, 12..14
// the title, 15 the arrow, 16 a track row, 17 the track row under the cursor.
void SoundTestFramesBuild() {
    auto frame = [](int index, std::int16_t w, std::int16_t h, std::int16_t texture) {
        SoundTestFrames[index] = {w, h, 0, 0, 0, 0, 16, 16, texture, 0};
    };
    // Overrides the default texture corners, for pictures that hold several frames. Frames 15 to
    // 17 skip this and keep the corners that frame() gave them.
    auto texels = [](int index, int u1, int v1, int u2, int v2) {
        KwTexAnim& f = SoundTestFrames[index];
        f.tu1 = static_cast<std::int16_t>(u1);
        f.tv1 = static_cast<std::int16_t>(v1);
        f.tu2 = static_cast<std::int16_t>(u2);
        f.tv2 = static_cast<std::int16_t>(v2);
    };
    // The tabs are 40-texel rows of their pictures; the title three 96 x 32
    // strips down its picture.
    for (int i = 0; i < 6; ++i) {
        frame(i, 150, 30, 1);
        frame(6 + i, 150, 30, 2);
        // Each tab uses 30 of its 40 rows and leaves the last 10 unused. Tab 2 covers 80 to 110.
        // The pictures with and without heard tracks share this layout, so index + 6 is the same
        // tab in its other look.
        texels(i, 0, 40 * i, 150, 40 * i + 30);
        texels(6 + i, 0, 40 * i, 150, 40 * i + 30);
    }
    for (int i = 12; i < 15; ++i) {
        frame(i, 96, 32, 0);
        texels(i, 0, 32 * (i - 12), 96, 32 * (i - 11));
    }
    frame(15, 24, 16, 5);
    frame(16, 230, 28, 3);
    frame(17, 230, 28, 4);
    // Comes last because it works on the whole range of frames, which must have been filled by
    // then.
    MenuFramesCentre(SoundTestFrames, 0, SoundTestFrameCount - 1);
}

MenuFrameSet SoundTestFrameSet() { return {&SoundTestTexList, SoundTestFrames, SoundTestFrameCount}; }

// Has the shape of the draw callback that the strip and list drawers take, so title, tabs, rows
// and arrows all go through the same frame set. One scale serves both axes.
void SoundTestSpriteDraw(int frame, float scale, const float* position, std::uint32_t flags) {
    MenuFrameDraw(SoundTestFrameSet(), frame, position, scale, scale, 0, flags);
}

void SoundTestMessage(int message) {
    const float at[3] = {0.0f, 400.0f, -12.0f};
    MenuMessageDraw(message, at, 1.0f);
}

} // namespace

const char* const* MusicFileList() { return MusicFileNames().data(); }

// Hands the table and its length to the music code as a pair; they have to change together, since
// the length bounds the index into the table.
void SoundTestMusicListInstall() {
    BgmMusicFileList = MusicFileList();
    BgmMusicFileCount = MusicFileCount;
}

const std::array<SoundTestTrack, SoundTestTrackRows> SoundTestTracks = TrackTable();

// Searches up to the end row, so asking for -1 gives -1 and not the end row's index. No music
// number stands in two lists, so the first match is the only one.
int SoundTestTrackOf(int music) {
    for (int row = 0; row < SoundTestTrackRows && SoundTestTracks[static_cast<std::size_t>(row)].music != -1; ++row)
        if (SoundTestTracks[static_cast<std::size_t>(row)].music == music) return row;
    return -1;
}

// Turns a list position into a music number by way of the track table. Positions outside the list
// and unfilled ones, which hold -1, both give -1, so callers need only test for a negative result.
int SoundTestListMusic(const SoundTestList& list, int i) {
    if (i < 0 || i >= SoundTestListRows) return -1;
    const int row = list.track[i];
    return row >= 0 && row < SoundTestTrackRows ? SoundTestTracks[static_cast<std::size_t>(row)].music : -1;
}

// Builds the texts once and keeps them in static storage, so the returned pointer outlives the
// call. A message that belongs to no track gives null. The end row is skipped by its negative
// music, so message -1 finds nothing either.
const char* SoundTestDescriptionText(int message) {
    // A track's description names the piece: its file's name, a tab before it to centre it.
    static const std::array<std::string, SoundTestTrackRows> texts = [] {
        std::array<std::string, SoundTestTrackRows> out{};
        for (int row = 0; row < SoundTestTrackRows; ++row) {
            const int music = SoundTestTracks[static_cast<std::size_t>(row)].music;
            if (music >= 0) out[static_cast<std::size_t>(row)] = "\t" + SoundTestTitle(music);
        }
        return out;
    }();
    for (int row = 0; row < SoundTestTrackRows; ++row)
        if (SoundTestTracks[static_cast<std::size_t>(row)].music >= 0 && SoundTestTracks[static_cast<std::size_t>(row)].message == message)
            return texts[static_cast<std::size_t>(row)].c_str();
    return nullptr;
}

// Rebuilds the lists from what has been heard, closing the gaps but keeping category order. If
// only musics 0 and 3 of Category5 were heard, its count is 2 and its track entries are rows 99
// and 102.
void SoundTestBuildLists() {
    const auto& names = MusicFileNames();
    for (int c = 0; c < SoundTestCategoryCount; ++c) {
        SoundTestList& list = SoundTestLists[c];
        list.count = 0;
        for (int i = 0; i < SoundTestCategories[c].count; ++i) {
            const int music = SoundTestCategories[c].music[i];
            if (music < 0 || music >= MusicFileCount || !BgmWasHeard(names[static_cast<std::size_t>(music)])) continue;
            const int row = SoundTestTrackOf(music);
            if (row < 0 || list.count >= SoundTestListRows) continue;
            list.rows[list.count][0] = SoundTestTracks[static_cast<std::size_t>(row)].frameJapanese;
            list.rows[list.count][1] = SoundTestTracks[static_cast<std::size_t>(row)].frameOther;
            list.track[list.count] = static_cast<std::int16_t>(row);
            ++list.count;
        }
        // Clears the tail, so entries left from an earlier, longer list can't be drawn or played.
        for (int i = list.count; i < SoundTestListRows; ++i) {
            list.rows[i][0] = list.rows[i][1] = -1;
            list.track[i] = -1;
        }
        // The state block keeps its own copy of the count; the tabs' look and the cursor limits
        // are taken from there.
        SoundTestState.categories[c].count = static_cast<std::int8_t>(list.count);
    }
}

namespace {

// A music note of three boxes: the head low on the left, the stem up its
// right side and the flag off the stem's top; its centre at the origin.
struct SoundTestModelStore {
    static constexpr int Boxes = 3;
    static constexpr float Scale = 0.6f;
    // Each face has four points of its own, 24 to a box, because a corner shared by three faces
    // could carry only one normal and the edges would be shaded round.
    KwVector points[Boxes * 24] = {};
    KwVector normals[Boxes * 24] = {};
    std::uint16_t indices[Boxes][24] = {};
    KwBasicMeshSet sets[Boxes] = {};
    KwBasicMaterial materials[Boxes] = {};
    KwBasicModel model{};
    KwObject node{};

    // Links node to model and model to the arrays inside this same object. A copy would still
    // point into the original, so the store has to stay where it was built.
    SoundTestModelStore() {
        struct Box {
            KwVector lo, hi;
            std::uint32_t colour;
        };
        const Box boxes[Boxes] = {{{-3.5f, -5.5f, -1.5f}, {1.0f, -2.5f, 1.5f}, 0xFFF0C030u},
                                  {{0.0f, -3.5f, -0.6f}, {1.2f, 5.5f, 0.6f}, 0xFFF0C030u},
                                  {{1.0f, 2.5f, -0.5f}, {3.8f, 5.5f, 0.5f}, 0xFFE06020u}};
        for (int b = 0; b < Boxes; ++b) {
            const KwVector& lo = boxes[b].lo;
            const KwVector& hi = boxes[b].hi;
            // Each face: its normal and four corners in strip order.
            const KwVector faces[6][5] = {
                {{0, 0, 1}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}},
                {{0, 0, -1}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}},
                {{1, 0, 0}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}},
                {{-1, 0, 0}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}},
                {{0, 1, 0}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}},
                {{0, -1, 0}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}},
            };
            for (int f = 0; f < 6; ++f)
                for (int c = 0; c < 4; ++c) {
                    // Box 1, face 2, corner 3 lands at 24 + 8 + 3 = 35. Points, normals and
                    // indices all use this number, which keeps them in step.
                    const int at = b * 24 + f * 4 + c;
                    const KwVector& p = faces[f][c + 1];
                    points[at] = {p.x * Scale, p.y * Scale, p.z * Scale};
                    normals[at] = faces[f][0];
                    indices[b][f * 4 + c] = static_cast<std::uint16_t>(at);
                }
            materials[b] = {boxes[b].colour, 0, 0.0f, 0, kKwBasicDoubleSided};
            // The box number in the low bits selects the material of the same index, so sets and
            // materials must stay in the same order.
            sets[b].kindMaterial = static_cast<std::uint16_t>(kKwBasicQuads | b);
            sets[b].polygonCount = 6;
            sets[b].indices = indices[b];
            sets[b].indexWords = 24;
        }
        // The radius must enclose the whole note. The farthest corner, (3.8, 5.5, 0.5), is about
        // 6.7 from the origin before scaling, inside the 8 used here; both shrink by Scale.
        model = {points, normals, Boxes * 24, sets, materials, Boxes, Boxes, {0.0f, 0.0f, 0.0f}, 8.0f * Scale};
        node.model = &model;
        node.form = KwModelForm::Basic;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

// One step of `from` toward `to` by at most `step` along the shorter way round.
std::int32_t SoundTestTurnToward(std::int32_t from, std::int32_t to, std::int32_t step) {
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(to - from));
    if (diff > step) return (from + step) & 0xFFFF;
    if (diff < -step) return (from - step) & 0xFFFF;
    return to & 0xFFFF;
}

} // namespace

// The model is built on the first call, and later calls return the same node.
KwObject* SoundTestModel() {
    static SoundTestModelStore store;
    return &store.node;
}

void soundTestCreate() {
    MenuBlockClear(SoundTestState);
    SoundTestAnim = {};
    // The note starts 30 units up, where soundTestModelPass skips it. Left at the cleared 0, it
    // would be in sight before the screen opens.
    SoundTestAnim.modelY = 30.0f;
    SoundTestState.categoryCount = SoundTestCategoryCount;
    SoundTestFramesBuild();
    SoundTestMusicListInstall();
    if (Task* task = MenuTaskCreate("soundTestExec", soundTestExec, soundTestDisplay, [](Task*) { soundTestUnload(); }))
        task->displayLate = soundTestModelPass;
}

void soundTestLoad() {
    // The loaded flag pairs each load with one release. soundTestUnload tests it too, and both
    // draw passes stay idle while it is clear.
    if (SoundTestState.head.loaded) return;
    TexArchiveLoad(TextLanguage == 0 ? "soundTest_DLC" : "soundTest_e_DLC", &SoundTestTexList);
    SoundTestState.head.loaded = 1;
}

void soundTestUnload() {
    if (!SoundTestState.head.loaded) return;
    kwReleaseTextureList(&SoundTestTexList);
    SoundTestState.head.loaded = 0;
}

// Eases each part toward its flag and gathers the moving marks in head.busy, which paces the
// screen's steps.
void soundTestExec(Task*) {
    SoundTestBlock& s = SoundTestState;
    SoundTestValues& a = SoundTestAnim;
    // Closing the screen needs only head.shown cleared. The parts' flags follow from it here, and
    // the fades then run out while busy holds up step 8.
    if (!s.head.shown) {
        s.panelShown = s.modelShown = s.tabsShown = 0;
        for (SoundTestCategoryState& c : s.categories) c.listShown = 0;
        s.messageFlag = 0;
    }
    const float panel = s.panelShown ? (s.panelBright ? 1.0f : 0.5f) : 0.0f;
    s.panelMoving = ApproachValue(&a.panelAlpha, panel, 1.0f / 30.0f);
    // A height of 30 at 1 a step takes as many steps as a fade of 1 at 1/30, so note and panel
    // arrive together.
    s.modelMoving = ApproachValue(&a.modelY, s.modelShown ? 0.0f : 30.0f, 1.0f);
    if (s.modelShown) {
        std::int32_t* angle = a.modelAngle;
        const std::int32_t tiltTo = s.playing ? 0xD000 : 0;
        // The tilt moves between its limits without wrapping. Going from 0 to 0xD000 at 0x6EE
        // takes 31 updates, the last one cut short by the clamp.
        angle[0] = angle[0] < tiltTo ? std::min(angle[0] + 0x6EE, tiltTo) : std::max(angle[0] - 0x6EE, tiltTo);
        // While a track plays, the second angle settles on a value chosen by screen shape and only
        // the third keeps spinning. Otherwise both turn slowly, wrapped to 16 bits.
        if (s.playing) {
            angle[1] = SoundTestTurnToward(angle[1], MenuScreenRatio() > 1.6f ? 0x0455 : 0x0300, 0x6EE);
            angle[2] = (angle[2] + 0x71C) & 0xFFFF;
        } else {
            angle[1] = (angle[1] + 0x16C) & 0xFFFF;
            angle[2] = (angle[2] + 546) & 0xFFFF;
        }
    }
    s.tabsMoving = ApproachValue(&a.tabsAlpha, s.tabsShown ? 1.0f : 0.0f, 1.0f / 30.0f);
    // The window holds pointers into SoundTestAnim, so following the cursor writes the scroll
    // position back there, and the display pass draws from the same values.
    MenuListWindow tabs = {&a.tabTop, &a.tabRow, s.category, 6};
    MenuListFollow(&tabs);
    std::int32_t busy = s.panelMoving | s.modelMoving | s.tabsMoving;
    for (int c = 0; c < SoundTestCategoryCount; ++c) {
        SoundTestCategoryState& cs = s.categories[c];
        cs.listMoving = ApproachValue(&a.listAlpha[c], cs.listShown ? 1.0f : 0.0f, 1.0f / 30.0f);
        MenuListWindow list = {&a.listTop[c], &a.listRow[c], cs.cursor, 5};
        // At cursor 0 the list jumps straight to its top instead of scrolling there.
        if (cs.cursor == 0) a.listTop[c] = a.listRow[c] = 0;
        else MenuListFollow(&list);
        busy |= cs.listMoving;
    }
    s.head.busy = busy;
}

// Draws each part while its alpha is above 0, not while its flag is set, so parts that are closing
// still fade out.
void soundTestDisplay(Task*) {
    const SoundTestBlock& s = SoundTestState;
    SoundTestValues& a = SoundTestAnim;
    if (!s.head.loaded) return;
    const MenuMaterialScope saved;
    if (a.panelAlpha != 0.0f) {
        MenuMaterialScope::Set(a.panelAlpha);
        const float at[3] = {MenuScreenRatio() < 1.6f ? 120.0f : 200.0f, 50.0f, -10.0f};
        const MenuStrip strip = {SoundTestFrames, 12, 3, at, SoundTestSpriteDraw};
        DrawSpriteStrip(&strip);
    }
    if (a.tabsAlpha != 0.0f) {
        MenuMaterialScope::Set(a.tabsAlpha);
        std::int32_t rows[SoundTestCategoryCount][2];
        // Both columns get the same frame, so a tab's picture tells only whether its category has
        // heard tracks: tab 2 uses frame 2 with some and frame 8 with none.
        for (int c = 0; c < SoundTestCategoryCount; ++c)
            rows[c][0] = rows[c][1] = s.categories[c].count > 0 ? c : c + 6;
        const MenuListDef list = {rows, SoundTestCategoryCount, -1, -1, 0, {140.0f, 130.0f, -12.0f}, {0.0f, 40.0f, 0.0f},
                                  SoundTestSpriteDraw, 0, nullptr, {}, 0.0f, 0.0f, 0};
        const MenuListWindow window = {&a.tabTop, &a.tabRow, s.category, 6};
        DrawMenuList(&list, &window, 1.1f);
        // The general message gives way to the track's own message as soon as the selected
        // category's list opens.
        if (s.messageFlag && !s.categories[std::clamp<int>(s.category, 0, 5)].listShown) SoundTestMessage(48);
    }
    for (int c = 0; c < SoundTestCategoryCount; ++c) {
        if (a.listAlpha[c] == 0.0f) continue;
        MenuMaterialScope::Set(a.listAlpha[c]);
        const SoundTestList& tracks = SoundTestLists[c];
        // The row of the text language's column; the row under the cursor lit (the frame after it).
        std::int32_t rows[SoundTestListRows][2];
        for (int i = 0; i < tracks.count && i < SoundTestListRows; ++i) {
            const std::int32_t frame = tracks.rows[i][TextLanguage == 0 ? 0 : 1];
            rows[i][0] = frame < 0 ? -1 : frame + 1;
            rows[i][1] = frame;
        }
        const MenuListDef list = {rows, tracks.count, -1, -1, 0, {420.0f, 150.0f, -12.0f}, {0.0f, 36.0f, 0.0f},
                                  SoundTestSpriteDraw, 0, nullptr, {}, 0.0f, 0.0f, 0};
        const MenuListWindow window = {&a.listTop[c], &a.listRow[c], s.categories[c].cursor, 5};
        DrawMenuList(&list, &window, 1.0f);
        // The arrows show that rows lie beyond the window of five. With 8 tracks the lower one
        // shows for tops 0 to 2 and goes at 3; with five or fewer neither shows.
        if (a.listTop[c] != 0) {
            const float at[3] = {420.0f, 125.0f, -13.0f};
            SoundTestSpriteDraw(15, 1.0f, at, 0x22u);
        }
        if (a.listTop[c] < tracks.count - 5) {
            const float at[3] = {420.0f, 150.0f + 36.0f * 5.0f, -13.0f};
            SoundTestSpriteDraw(15, 1.0f, at, 0x2au);
        }
        if (s.messageFlag && s.categories[c].listShown) {
            // The clamp keeps the index inside the array, and an unfilled entry gives -1, for
            // which no message is drawn.
            const int row = tracks.track[std::clamp<int>(s.categories[c].cursor, 0, SoundTestListRows - 1)];
            if (row >= 0 && row < SoundTestTrackRows) SoundTestMessage(SoundTestTracks[static_cast<std::size_t>(row)].message);
        }
    }
}

// Cuts the extension, turns underscores into spaces and raises the letters, so btl_sel.adx becomes
// BTL SEL. A number outside the table gives an empty string.
std::string SoundTestTitle(int music) {
    if (music < 0 || music >= MusicFileCount) return {};
    std::string title = MusicFileList()[music];
    if (const std::size_t dot = title.rfind('.'); dot != std::string::npos) title.erase(dot);
    // The cast to unsigned char is required: toupper is undefined for negative char values other
    // than EOF.
    for (char& c : title) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return title;
}

// The turning note, lit by the module's own light, once it has come down
// into sight; the view looks at it from its right, so it stands between the
// tabs and the track list.
void soundTestModelPass(Task*) {
    const SoundTestValues& a = SoundTestAnim;
    // The note starts at 30 and moves by 1, so it is drawn from 28 downward and disappears again
    // on its way back up.
    if (!SoundTestState.head.loaded || a.modelY >= 29.0f) return;
    MenuModelCamera({-5.0f, 0.0f, 0.0f});
    // Light 0 is borrowed for this one model. The old entry must be put back after the draw, or
    // whatever uses it later would be lit with these settings.
    const LightEntry kept = LightTable[0];
    LightEntry light{};
    light.direction = {-0.3f, -0.5f, -0.8f};
    light.intensity = 1.0f;
    light.ambient = 0.4f;
    light.red = light.green = light.blue = 1.0f;
    LightSetEntry(0, &light);
    LightSelect(0);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, MenuScreenRatio() <= 1.6f ? -7.0f : -10.0f, a.modelY, -30.0f);
    kwRotateMatrixX(m, static_cast<Angle>(a.modelAngle[0]));
    kwRotateMatrixY(m, static_cast<Angle>(a.modelAngle[1]));
    kwRotateMatrixZ(m, static_cast<Angle>(a.modelAngle[2]));
    kwDrawBasicTree(SoundTestModel());
    kwPopMatrixStack();
    LightSetEntry(0, &kept);
}

// ---- the screen ------------------------------------------------------------------------------

bool SoundTestMusicEnded() { return MusicWork && StreamStatus(MusicWork->player) == 5; }

namespace {

void SoundTestStop() {
    SoundTestPlaying = 0;
    BgmStop();
    SoundTestState.playing = 0;
}

// Brings back the input and message flags that opening the list had cleared. The caller moves to
// step 1, which waits until the list has faded.
void SoundTestListClose(int category) {
    SoundTestState.categories[category].listShown = 0;
    SoundTestState.head.inputOn = 1;
    SoundTestState.messageFlag = 1;
}

} // namespace

// Steps 0 to 2 open the screen, 3 picks a category, 4 and 5 open its list, 6 picks a track, 7
// plays it and 8 leaves. The result is 0 in every case.
std::int32_t SoundTestScreenUpdate() {
    SoundTestBlock& s = SoundTestState;
    const std::uint32_t pressed = MenuPressed[0];
    // The clamped copy is used for indexing, so a category number out of range can't reach outside
    // the arrays.
    const int category = std::clamp<int>(s.category, 0, SoundTestCategoryCount - 1);
    SoundTestCategoryState& current = s.categories[category];
    switch (MenuSubState) {
    case 0:
        // A loaded file resets the block: the count comes back with the entry.
        s.categoryCount = SoundTestCategoryCount;
        SoundTestBuildLists();
        s.head.shown = 1;
        s.panelShown = 1;
        s.panelBright = 1;
        s.modelShown = 1;
        BgmStop();
        SoundTestPlaying = 0;
        MenuVoicePlay(10);
        MenuSubState = 1;
        break;
    case 1:
        if (s.head.busy) break;
        s.tabsShown = 1;
        s.head.inputOn = 1;
        MenuSubState = 2;
        break;
    case 2:
        if (s.head.busy) break;
        s.messageFlag = 1;
        MenuSubState = 3;
        break;
    case 3:
        if (pressed & PadB) {
            s.head.shown = 0;
            s.head.inputOn = 0;
            ScreenEffectState.head.shown = 0;
            ButtonPromptsOn = 0;
            MenuSubState = 8;
            MenuSound(MenuSeBack);
        } else if (pressed & PadUp) {
            if (s.category > 0) {
                --s.category;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & PadDown) {
            if (s.category < std::min<int>(s.categoryCount, SoundTestCategoryCount) - 1) {
                ++s.category;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & MenuPressAccept) {
            // A category without heard tracks is refused here, so steps 4 to 7 can count on at
            // least one row.
            if (current.count <= 0) {
                MenuSound(MenuSeRefused);
                break;
            }
            MenuSound(MenuSeAccept);
            s.head.inputOn = 0;
            s.messageFlag = 0;
            // Stored counting from one: the first tab gives 1.
            s.currentCategory = static_cast<std::int8_t>(category + 1);
            MenuSubState = 4;
        }
        break;
    case 4:
        if (s.head.busy) break;
        current.listShown = 1;
        MenuSubState = 5;
        break;
    case 5:
        if (s.head.busy) break;
        SoundTestPlaying = 0;
        // The cursor is remembered from an earlier visit, while the list may have been rebuilt
        // with fewer tracks since. With 8 tracks, a cursor of 10 becomes 7.
        current.cursor = std::min<std::int8_t>(current.cursor, static_cast<std::int8_t>(std::max(current.count - 1, 0)));
        s.messageFlag = 1;
        MenuSubState = 6;
        break;
    case 6:
        if (pressed & PadB) {
            // B stops a track that is still marked as playing before it closes the list, so
            // leaving takes a second press in that case.
            if (SoundTestPlaying) {
                SoundTestStop();
            } else {
                SoundTestListClose(category);
                MenuSubState = 1;
                MenuSound(MenuSeBack);
            }
        } else if (pressed & MenuPressAccept) {
            const int music = SoundTestListMusic(SoundTestLists[category], current.cursor);
            if (music < 0 || music >= MusicFileCount) break;
            // The name has to be set before BgmPlay, which takes no argument saying what to play.
            BgmSetName(MusicFileList()[music]);
            BgmPlay();
            SoundTestPlaying = 1;
            s.playing = 1;
            MenuSubState = 7;
        } else if (pressed & PadUp) {
            if (current.cursor > 0) {
                --current.cursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & PadDown) {
            if (current.cursor < current.count - 1) {
                ++current.cursor;
                MenuSound(MenuSeMove);
            }
        }
        break;
    case 7:
        // Only B or the end of the music is looked at here, so the cursor stays on the playing
        // track, and step 6 resumes with it still selected.
        if (((pressed & PadB) || SoundTestMusicEnded()) && SoundTestPlaying) {
            SoundTestStop();
            MenuSubState = 6;
        }
        break;
    case 8:
        // The main menu is activated only after the parts have faded out, so the two screens don't
        // overlap.
        if (s.head.busy) break;
        MainMenuModulesActivate();
        NewMenuSetReturnState(2);
        MenuScreenId = 1;
        break;
    default: break;
    }
    return 0;
}
