// The ending "ENDING" and its staff roll: the credit rows scroll up over black,
// in two bitmap fonts with the logos between them, while screenshots of the
// story just finished fade in and out at the upper left; when the roll has
// passed the story goes on. The cut-scene player shows the same roll without
// screenshots at a speed of its own.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Runs a scrolling credit roll both as a game module and as functions other callers can use. The
// glyph, row and text tables are built once on first use; StaffRollLoad then brings in the
// textures and sets the picture kind, and StaffRollStart creates the task. That task lowers the
// scroll and steps the fade on each update, and names StaffRollDraw as its display, which reads
// the same values. This shared record carries the state between them: EndingExec waits while
// active is set, and the task clears it once the last row has passed. StaffRollEnd releases the
// textures.
StaffRollStateRecord StaffRollState;

namespace {

ModuleRecord EndingRecord = {{'E', 'N', 'D', 'I', 'N', 'G', ' ', ' '}, 4, EndingInit, EndingFree, EndingExec};

// The order matters: the texture numbers in the frame tables index this list, so 5 is the font
// picture and the logos use the other seven.
KwTexName StaffRollNames[8] = {{"sr_logo_10th", 0, nullptr},  {"sr_logo_adx", 0, nullptr},
                               {"sr_logo_firm_a", 0, nullptr}, {"sr_logo_firm_b", 0, nullptr},
                               {"sr_logo_sofdec", 0, nullptr}, {"sr_moji_all", 0, nullptr},
                               {"sr_vektlogo", 0, nullptr},    {"sr_teamlogo", 0, nullptr}};
KwTexList StaffRollList = {StaffRollNames, 8};

// The returned entries point into the static strings, so the strings must outlive every list made
// from them; that is why they are kept per kind and spelled only once.
std::vector<KwTexName> StaffRollShotNames(int kind) {
    std::vector<KwTexName> names;
    const int count = kind == 1 ? 38 : 47;
    static std::vector<std::string> spelled[2];
    std::vector<std::string>& spelling = spelled[kind == 1 ? 0 : 1];
    if (spelling.empty()) {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%s_%02d", kind == 1 ? "hero" : "dark", i);
            spelling.push_back(name);
        }
    }
    // Pointers are taken only after the spelling loop, since a growing vector moves its strings
    // and would leave earlier pointers dangling.
    for (const std::string& name : spelling) names.push_back({name.c_str(), 0, nullptr});
    return names;
}
// The two lists below keep data() of these vectors, so the vectors must be defined first and must
// not grow later. The counts 38 and 47 have to match those in StaffRollShotNames.
std::vector<KwTexName> StaffRollHeroNames = StaffRollShotNames(1);
std::vector<KwTexName> StaffRollDarkNames = StaffRollShotNames(2);
KwTexList StaffRollHeroList = {StaffRollHeroNames.data(), 38};
KwTexList StaffRollDarkList = {StaffRollDarkNames.data(), 47};
// One frame serves all screenshots: StaffRollDraw writes the shot number into its texIndex before
// each draw.
KwTexAnim StaffRollShotFrame[1] = {{256, 256, 0, 0, 0, 0, 256, 256, 0, 0}};

// The credit texts are our own: section headings in the second font, then
// the lines of each section in the first.
const char* const CreditHeadings[] = {"Direction", "Planning", "Programming", "Character Design", "Stage Design",
                                      "Motion",    "Effects",  "Sound",       "Voices",           "Testing",
                                      "Support",   "Thanks"};

} // namespace

KwTexAnim StaffRollFrames[StaffRollFrameCount];
CreditGlyphRecord CreditGlyph[CreditGlyphCount];
std::vector<CreditRowRecord> CreditRow;

// Character codes of the two fonts, in glyph order.
static const char CreditFont1[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ[]/&@!?+-:,.\"~'_*%0123456789=()";
// Neither font has a blank, so a space in a text is not found and StaffRollTextDraw just moves on
// by a fixed gap.
static const char CreditFont2[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// 57 is the split between the fonts in the glyph table, and 57 + 52 = 109 is the index where the
// logo frames begin. The minus one drops the terminating zero.
static_assert(sizeof CreditFont1 - 1 == 57 && sizeof CreditFont2 - 1 == 52);

namespace {

// Glyph cells of the "sr_moji_all" picture: twelve to a row, 21 x 22 texels each.
struct StaffRollTables {
    // Owns the characters that the rows' text pointers refer to, so it must live as long as
    // CreditRow is drawn.
    std::vector<std::string> texts;
    StaffRollTables() {
        for (int i = 0; i < CreditGlyphCount; ++i) {
            const char code = i < 57 ? CreditFont1[i] : CreditFont2[i - 57];
            const bool narrow = std::string(",.:'!\"_").find(code) != std::string::npos || code == 'I' || code == 'i';
            const std::int16_t width = narrow ? 4 : (i < 57 ? 16 : 14);
            const std::int16_t height = i < 57 ? 20 : 22;
            // For example i = 57, the second font's A, falls in column 9 of row 4, so x = 189 and
            // y = 88, and its frame ends at 203, 110.
            const std::int16_t x = static_cast<std::int16_t>((i % 12) * 21), y = static_cast<std::int16_t>((i / 12) * 22);
            StaffRollFrames[i] = {width, height, 0, 0, x, y, static_cast<std::int16_t>(x + width),
                                  static_cast<std::int16_t>(y + height), 5, 0};
            // The width stays 0 here; StaffRollLoad copies it from the frame. The code goes
            // through unsigned char just as in the lookup, so both sides compare alike.
            CreditGlyph[i] = {static_cast<std::uint32_t>(static_cast<unsigned char>(code)), static_cast<std::uint32_t>(i),
                              0.0f};
        }
        // Entry k becomes frame 109 + k and is drawn for row kind k + 3. The last number is the
        // index into StaffRollNames.
        const struct {
            std::int16_t width, height, texture;
        } logos[7] = {{511, 511, 1}, {255, 255, 2}, {255, 255, 4}, {255, 127, 0},
                      {255, 255, 3}, {255, 127, 6}, {255, 127, 7}};
        for (int i = 0; i < 7; ++i)
            StaffRollFrames[109 + i] = {logos[i].width, logos[i].height, 0, 0, 0, 0, 256, 256, logos[i].texture, 0};

        // The rows: the fixed logo and green rows where they stand; the rest
        // as 90 sections of blank lines, a heading and its lines.
        constexpr int green[] = {114, 143, 376, 409, 410, 444};
        const struct {
            int row, kind;
        } logoRows[] = {{190, 4}, {504, 5}, {512, 3}, {529, 6}, {536, 9}, {543, 8}};
        // -1 marks a row that is still free and takes the next entry of the sequence below.
        std::vector<int> kinds(CreditRowCount, -1);
        for (int g : green) kinds[static_cast<std::size_t>(g)] = 10; // marks a green first-font line
        for (const auto& l : logoRows) kinds[static_cast<std::size_t>(l.row)] = l.kind;
        // Sections 0 to 36 take 7 rows, 37 to 49 take 6 and 50 to 89 take 5: 259 + 78 + 200 = 537.
        // With the 12 fixed rows that makes 549, and at 40 per row 21960, the length
        // starffRollExec tests against.
        std::vector<int> sequence;
        for (int s = 0; s < 90; ++s) {
            for (int b = 0; b < (s < 50 ? 3 : 2); ++b) sequence.push_back(0);
            sequence.push_back(2);
            for (int f = 0; f < (s < 37 ? 3 : 2); ++f) sequence.push_back(1);
        }
        texts.reserve(CreditRowCount);
        CreditRow.assign(CreditRowCount, CreditRowRecord{});
        std::size_t next = 0;
        int heading = 0, line = 0;
        for (int row = 0; row < CreditRowCount; ++row) {
            int kind = kinds[static_cast<std::size_t>(row)];
            CreditRowRecord& r = CreditRow[static_cast<std::size_t>(row)];
            // Fixed rows do not use up a sequence entry, so a section simply continues after them.
            // Once the sequence is used up, rows stay blank.
            if (kind < 0) kind = next < sequence.size() ? sequence[next++] : 0;
            // The marker 10 must not reach the drawing code, where 10 + 106 would be a frame past
            // the last logo; the row turns into an ordinary line with its own colour.
            if (kind == 10) {
                r.kind = 1;
                r.colour[0] = 1.0f, r.colour[1] = 0.0f, r.colour[2] = 0.5859375f, r.colour[3] = 0.0f;
            } else {
                r.kind = static_cast<std::uint32_t>(kind);
                if (kind == 1) r.colour[0] = r.colour[1] = r.colour[2] = r.colour[3] = 1.0f;
                if (kind == 2) r.colour[0] = r.colour[1] = r.colour[2] = 1.0f, r.colour[3] = 0.0f;
            }
            if (r.kind == 1) {
                char text[40];
                // Green lines take numbers from the same count, because they too have kind 1 by
                // now.
                std::snprintf(text, sizeof text, "CREW MEMBER %03d", ++line);
                texts.push_back(text);
            } else if (r.kind == 2) {
                // The headings repeat: the thirteenth section starts again with the first of the
                // twelve.
                texts.push_back(CreditHeadings[heading++ % (sizeof CreditHeadings / sizeof *CreditHeadings)]);
            }
        }
        // Texts are pointed at only once the strings no longer move.
        std::size_t t = 0;
        // This walks the rows in the same order and with the same condition as the loop that
        // stored the texts, so text t belongs to the row reached here.
        for (CreditRowRecord& r : CreditRow)
            if (r.kind == 1 || r.kind == 2) r.text = texts[t++].c_str();
    }
};

// The function static builds the tables on the first call only, so loading and starting may both
// call this in either order.
void StaffRollTablesReady() { static StaffRollTables tables; }

// From this frame on the given shot is wanted; -1 wants no picture.
struct ShotStep {
    std::int32_t frame, shot;
};
// Frames must rise, as the search stops at the first step not yet reached. The first entry and the
// last two carry no shot, so the final picture fades out: shot 37 of the first list starts at 8907
// and ends at 9147.
const std::vector<ShotStep>& StaffRollSchedule(int kind) {
    static const std::vector<ShotStep> hero = [] {
        const int frames[] = {-60,  -33,  206,  447,  687,  926,  1167, 1406, 1646, 1886, 2126, 2367, 2608, 2847,
                              3207, 3447, 3686, 3927, 4167, 4407, 4646, 4887, 5127, 5367, 5607, 5788, 6027, 6267,
                              6507, 6747, 6988, 7228, 7467, 7707, 7947, 8187, 8426, 8668, 8907, 9147, 216000};
        std::vector<ShotStep> steps;
        for (int i = 0; i < 41; ++i) steps.push_back({frames[i], i >= 1 && i <= 38 ? i - 1 : -1});
        return steps;
    }();
    static const std::vector<ShotStep> dark = [] {
        const int frames[] = {-60,  134,  326,  548,  732,  924,  1145, 1336, 1528, 1749, 1942, 2162, 2354,
                              2545, 2766, 2958, 3149, 3370, 3561, 3784, 3975, 4166, 4389, 4579, 4800, 4992,
                              5183, 5405, 5596, 5788, 6009, 6200, 6422, 6613, 6804, 7026, 7217, 7409, 7631,
                              7822, 8043, 8235, 8427, 8648, 8839, 9061, 9252, 9443, 9665, 216000};
        std::vector<ShotStep> steps;
        for (int i = 0; i < 50; ++i) steps.push_back({frames[i], i >= 1 && i <= 47 ? i - 1 : -1});
        return steps;
    }();
    return kind == 1 ? hero : dark;
}

KwTexList* StaffRollShotList() {
    return StaffRollState.shotKind == 1 ? &StaffRollHeroList : StaffRollState.shotKind == 2 ? &StaffRollDarkList : nullptr;
}

// The comparison keeps an older task that dies late from wiping the pointer to a newer roll.
void StaffRollFree(Task* task) {
    if (StaffRollState.task == task) StaffRollState.task = nullptr;
}

} // namespace

// A step counts only when the counter has passed its frame: for kind 1, counter 206 still gives
// shot 0 and 207 gives shot 1. Any other kind gives -1.
int StaffRollScheduledShot(int kind, float counter) {
    if (kind != 1 && kind != 2) return -1;
    int shot = -1;
    for (const ShotStep& step : StaffRollSchedule(kind)) {
        if (static_cast<float>(step.frame) >= counter) break;
        shot = step.shot;
    }
    return shot;
}

void EndingSelect() { ModuleRecordSet(&EndingRecord); }

void EndingRegister() { ModuleRegister("ENDING", &EndingRecord, EndingSelect); }

// The old tasks go first, since freeing them later would take the new music and roll tasks along.
// StaffRollLoad comes before StaffRollStart so that textures and widths are ready for the first
// draw.
void EndingInit() {
    LogicUpdateCount = 1;
    LogicUpdateIndex = 0;
    HalfRateCounter = 0;
    TaskFreeAll();
    BgmTaskCreate();
    ScreenEndByte = 0;
    StaffRollLoad(StorySequence == 1 ? 1 : 2);
    StaffRollStart();
    BgmChange(StorySequence == 1 ? "t1_tavik.adx" : "t1_nocte.adx");
}

// Returns 0 while the roll runs, -2 when a soft reset is asked for meanwhile, and 1 after moving
// the story on.
std::int32_t EndingExec() {
    FadeColor = 0;
    ScreenEndByte = 0;
    PadStateRefresh();
    // At most two logic passes are made per call, however large the count, while the display runs
    // once; with two passes the roll scrolls twice as far.
    for (int update = 0; update < (LogicUpdateCount > 1 ? 2 : 1); ++update)
        for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
    TaskDisplayAll();
    if (StaffRollState.active) return SoftResetCheck() ? -2 : 0;
    StoryAdvance();
    return 1;
}

// The roll is ended on its own before the general sweep, because ending it also releases its
// texture lists.
void EndingFree() {
    SeStopAll();
    SoundPaused = false;
    if (BgmTask) TaskFree(BgmTask);
    ScreenEndByte = 1;
    StaffRollEnd();
    TaskFreeAll();
}

void StaffRollLoad(int kind) {
    StaffRollTablesReady();
    // Only logos get a centre, so a logo's y is its middle while a glyph's y stays at its top
    // edge.
    for (int i = 109; i < StaffRollFrameCount; ++i) {
        StaffRollFrames[i].centreX = static_cast<std::int16_t>(StaffRollFrames[i].width / 2);
        StaffRollFrames[i].centreY = static_cast<std::int16_t>(StaffRollFrames[i].height / 2);
    }
    for (CreditGlyphRecord& glyph : CreditGlyph) glyph.width = static_cast<float>(StaffRollFrames[glyph.frame].width);
    TexArchiveLoad("staffRoll", &StaffRollList);
    if (kind == 1) TexArchiveLoad("shotHero", &StaffRollHeroList);
    if (kind == 2) TexArchiveLoad("shotDark", &StaffRollDarkList);
    // Any other kind means a roll without screenshots. The value also tells StaffRollEnd which
    // picture list to release.
    StaffRollState.shotKind = kind == 1 || kind == 2 ? static_cast<std::uint32_t>(kind) : 0u;
}

// Restarting frees a roll that is still there. The speed is reset here, so StaffRollSpeedSet takes
// effect only when called afterwards.
void StaffRollStart() {
    StaffRollTablesReady();
    if (StaffRollState.task) TaskFree(StaffRollState.task);
    StaffRollState.speed = StorySequence == 1 ? StaffRollHeroSpeed : StaffRollDarkSpeed;
    Task* task = TaskCreateWithWork(2, "starffRollExec", starffRollExec, TaskWithWork);
    StaffRollState.task = task;
    // Row 0 starts at y = 600, below the limit of 550 where text begins to be drawn.
    StaffRollState.scroll = 600.0f;
    StaffRollState.shot = -1;
    StaffRollState.alpha = 0.0f;
    StaffRollState.endCounter = 0;
    StaffRollState.counter = 0.0f;
    // Only the task clears the active word: without it the ending must not wait.
    StaffRollState.active = task ? 1u : 0u;
    if (task) task->destructor = StaffRollFree;
}

void StaffRollEnd() {
    // A roll that ran to its end has already freed its task and cleared active, so it is not freed
    // twice.
    if (StaffRollState.active && StaffRollState.task) TaskFree(StaffRollState.task);
    StaffRollState.task = nullptr;
    StaffRollState.active = 0;
    kwReleaseTextureList(&StaffRollList);
    if (StaffRollState.shotKind == 1) kwReleaseTextureList(&StaffRollHeroList);
    if (StaffRollState.shotKind == 2) kwReleaseTextureList(&StaffRollDarkList);
}

// Writing the test as not greater than zero also turns away NaN. A zero or negative speed would
// never bring the scroll to its end.
void StaffRollSpeedSet(float speed) {
    // A cut scene whose roll length is 0 has no speed of its own: the roll keeps its default.
    if (!(speed > 0.0f) || !std::isfinite(speed)) return;
    StaffRollState.speed = speed;
}

float StaffRollSpeed() { return StaffRollState.speed; }

void starffRollExec(Task* task) {
    StaffRollState.scroll -= StaffRollState.speed;
    task->displayOverFade = StaffRollDraw;
    StaffRollState.counter += 1.0f;
    if (StaffRollState.shotKind != 0) {
        const int shot = StaffRollScheduledShot(static_cast<int>(StaffRollState.shotKind), StaffRollState.counter);
        // While the wanted shot is showing, its alpha climbs by 1/60 per update. When the schedule
        // moves on, the alpha first falls to 0 and only then is the shot swapped, so the picture
        // changes while it is invisible.
        if (shot == StaffRollState.shot) {
            ApproachValue(&StaffRollState.alpha, 1.0f, 1.0f / 60.0f);
        } else if (!ApproachValue(&StaffRollState.alpha, 0.0f, 1.0f / 60.0f)) {
            StaffRollState.shot = shot;
        }
    }
    // The counter rises only once the scroll is below -22160. At speed 2 that first happens on
    // update 11381, and the 61st such update, 11441, ends the roll.
    if (StaffRollState.scroll + 21960.0f < -200.0f && ++StaffRollState.endCounter > 60) {
        StaffRollState.active = 0;
        TaskFree(task);
    }
}

// Works in two passes, since the full width must be known before the first glyph of a centred line
// can be placed.
void StaffRollTextDraw(const CreditRowRecord& row, float y) {
    if (y < -50.0f || y > 550.0f || !row.text) return;
    const std::uint32_t andMask = kwConstantAttrAndMask;
    const std::uint32_t orMask = kwConstantAttrOrMask;
    for (int i = 0; i < 4; ++i) kwConstantMaterialColour[i] = row.colour[i];
    // The search is limited to the row's own font, because capital letters occur in both.
    const int first = row.kind == 2 ? 57 : 0, last = row.kind == 2 ? CreditGlyphCount : 57;
    struct Placed {
        int frame;
        float x;
    } placed[128];
    int count = 0;
    float advance = 0.0f;
    // The limit of 128 characters keeps placed within its bounds; anything longer is cut off.
    for (int i = 0; i < 128 && row.text[i]; ++i) {
        const auto code = static_cast<std::uint32_t>(static_cast<unsigned char>(row.text[i]));
        int found = -1;
        for (int g = first; g < last; ++g)
            if (CreditGlyph[g].code == code) {
                found = g;
                break;
            }
        if (found < 0) {
            advance += 12.0f;
            continue;
        }
        placed[count++] = {static_cast<int>(CreditGlyph[found].frame), advance};
        advance += CreditGlyph[found].width + 2.0f;
    }
    // For AB in the first font the advance is 16 + 2 + 16 + 2 = 36, so the offset is -18 and the
    // glyphs land at 422 and 440.
    const float offset = -0.5f * advance;
    KwSprite sprite{};
    sprite.scaleX = sprite.scaleY = 1.0f;
    sprite.texList = &StaffRollList;
    sprite.anim = StaffRollFrames;
    for (int i = 0; i < count; ++i) {
        sprite.position = {440.0f + offset + placed[i].x, y, 0.0f};
        kwDrawSprite2D(placed[i].frame, &sprite, -1.0f, 0x22u);
    }
    kwConstantAttrAndMask = andMask;
    kwConstantAttrOrMask = orMask;
}

void StaffRollLogoDraw(int kind, float y) {
    // The limits are wider than for text because the tallest logo reaches 255 either way from y;
    // at -280 its lower edge is already at -25.
    if (y < -280.0f || y > 760.0f) return;
    KwSprite sprite{};
    sprite.position = {440.0f, y, 0.0f};
    sprite.scaleX = sprite.scaleY = 1.0f;
    sprite.texList = &StaffRollList;
    sprite.anim = StaffRollFrames;
    // Kinds 3 to 9 map to frames 109 to 115.
    kwDrawSprite2D(kind + 106, &sprite, -1.0f, 0x20u);
}

void StaffRollDraw(Task*) {
    if (StaffRollState.shotKind != 0 && StaffRollState.shot >= 0) {
        // All four channels take the alpha, so the colours fade together with the opacity; they
        // are set back to 0 afterwards so the fade does not carry over into the rows.
        for (float& channel : kwConstantMaterialColour) channel = StaffRollState.alpha;
        StaffRollShotFrame[0].texIndex = static_cast<std::int16_t>(StaffRollState.shot);
        KwSprite sprite{};
        sprite.position = {50.0f, 50.0f, 0.0f};
        sprite.scaleX = sprite.scaleY = 1.0f;
        sprite.texList = StaffRollShotList();
        sprite.anim = StaffRollShotFrame;
        kwDrawSprite2D(0, &sprite, -2.0f, 0x22u);
        for (float& channel : kwConstantMaterialColour) channel = 0.0f;
    }
    // The size check makes this draw no rows if the tables have not been built yet.
    for (int i = 0; i < CreditRowCount && i < static_cast<int>(CreditRow.size()); ++i) {
        const CreditRowRecord& row = CreditRow[static_cast<std::size_t>(i)];
        if (row.kind == 0) continue;
        // Row 190 stands at 7600, so with a scroll of -7400 it is drawn at y = 200.
        const float y = 40.0f * static_cast<float>(i) + StaffRollState.scroll;
        if (row.kind == 1 || row.kind == 2) StaffRollTextDraw(row, y);
        else StaffRollLogoDraw(static_cast<int>(row.kind), y);
    }
}

std::uint32_t StaffRollActive() { return StaffRollState.active; }
