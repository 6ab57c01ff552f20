#pragma once
// What the stage duels use of the bosses and rival battles: the health gauge, the
// title card and the rival's facing test.
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cstdint>

struct KwVector;

// The boss health gauge watching the float (it never writes it): a child task
// of the parent, or a level-3 task "BossPowerGuageExec" without one; null when
// the value is null or the task or its work cannot be had. It waits 41
// frames, fills at 0.8 pixels a frame (32 pixels a unit of the value at
// creation), drains toward the value at 0.4, folds away once the value is
// spent and then ends itself.
Task* CreateBossPowerGuage(Task* parent, const float* health);
void BossPowerGuageExec(Task* task);
void BossPowerGuageDisp(Task* task);
// The right end of the gauge in 640 x 480 units (582 on a 4:3 window, further
// right on wider ones).
float BossPowerGuageRightX();
// The gauge's texture list ("boss_pwguage_tex"): 0 the bar, 1 to 5 the frame
// pieces, 6 to 10 the label cells, 11 unused.
constexpr int BossPowerGuageTextures = 12;
extern TexList BossPowerGuageTexList;
// The title card of a boss or rival: the opponent's name spelled out letter by
// letter in the middle of the screen (each letter with a sound), an optional
// smaller line under it fading in slowly. The owner closes it when the fight
// starts: the name grows and fades away. At most one card exists at a time.
//
// One letter of a card's table, 16 bytes. In the static tables a texture id of
// 1 means the previous id + 1 and 2 the previous id again (resolved when the
// card copies the table); 0 is a blank that only advances the pen.
struct BossTitleGlyph {
    std::uint32_t texture;      // global texture id of the letter picture
    std::int16_t advance;       // letter width and advance, unscaled pixels
    std::int16_t height;        // letter height, unscaled pixels
    std::uint16_t delay;        // frames from the previous letter (low byte used)
    std::int16_t textureWidth;  // the letter texture's size in texels
    std::int16_t textureHeight;
    std::uint16_t unused;
};
static_assert(sizeof(BossTitleGlyph) == 16);

enum : std::uint8_t {
    BossTitleUseLifetime = 1,  // the lifetime field ends the card by itself
    BossTitleUseScale = 2,     // the scale field is used (else 1.0)
    BossTitleOwnDelays = 4,    // keep each glyph's delay instead of the letter delay
};

// One opponent's card, a static table of the owning module; the module fills in
// the texture list before it creates the card.
struct BossTitleDesc {
    const BossTitleGlyph* name;
    std::int16_t nameCount;
    std::int16_t spacing;       // extra advance between name letters, unscaled
    std::uint16_t letterDelay;  // frames between name letters
    const BossTitleGlyph* sub;  // the smaller line under the name, or null
    std::int16_t subCount;
    std::uint8_t flags;         // BossTitleUseLifetime | BossTitleUseScale | BossTitleOwnDelays
    std::uint16_t lifetime;     // frames, with BossTitleUseLifetime
    KwTexList* texList;         // the letters' textures; no card without it
    float centreX;              // 640 x 480 units
    float y;                    // base line: the name above it, the sub-line on it
    float scale;
    std::uint32_t colour;       // 0x00RRGGBB, drawn opaque until the card closes
};

// The card's flag bits in its TaskWork flags.
constexpr std::uint16_t BossTitleClosingBit = 0x400;
constexpr std::uint16_t BossTitleHoldBit = 0x200;

// The current card (null when none) and its texture list.
extern Task* BossTitleTask;
extern KwTexList* BossTitleTexList;

// Null when a card already exists, the descriptor or its texture list is null,
// or the card cannot be had. A child task of the parent, or a level-3 task
// "BossTitleExec" without one. The first letter shows after its delay + 20
// frames, the next ones their delay apart.
Task* CreateBossTitle(Task* parent, const BossTitleDesc* descriptor);
void BossTitleExec(Task* task);
void BossTitleDestruct(Task* task);
// Starts the card's closing: it grows by 1.08 a frame while its alpha falls by
// the step from 1.0, then ends (owners use 0.05, 20 frames).
void BossTitleStartClosing(Task* card, float fadeStep);
// 1 while a card exists and closes, else 0.
int BossTitleIsClosing();
// The width of a row: each glyph's advance plus the spacing (after the last
// glyph too), scaled.
float BossTitleRowWidth(int count, const BossTitleGlyph* glyphs, float spacing, float scale);
// Copies count records, resolving the texture ids 1 (previous + 1) and 2
// (previous); an override above 0 replaces every delay.
void BossTitleGlyphCopy(BossTitleGlyph* destination, const BossTitleGlyph* source, int count, int delayOverride);
void BossTitleLetterExec(Task* task);
void BossTitleLetterDisp(Task* task);
void BossTitleSubExec(Task* task);
void BossTitleSubDisp(Task* task);

// The stage-19 rival battle's facing test: false when a's action number (a
// signed byte) is above 68; otherwise whether b faces a: its heading within
// 0x5000 (of 65,536 a turn) of the direction from b to a.
bool Stg19FacesAttacker(const TaskWork* a, const TaskWork* b);

// The speed family's title cards, stage 19's and the stage-42 duel's: the
// lead's name (model kind 0, "TITLETEX_TAVIK", five letters) or the rival's
// (model kind 1, "TITLETEX_NOCTEL", six), 12 apart, one each 20 frames, at twice
// their size in the middle of the screen, white, for 360 frames. The letters'
// textures load into Stg19TitleTexList.
extern TexList Stg19TitleTexList;
// The title archive of a model kind, null for any other kind.
const char* Stg19TitleTexFile(int modelKind);
// The card's descriptor of a model kind; false (and nothing written) for any other.
bool Stg19TitleDesc(int modelKind, BossTitleDesc* out);

// Stage 19's threat: a threatens b when a attacks (action 13) and b faces a, or
// when a is at action 3, 4 or 6 with b facing it and the two less than 20 apart.
bool Stg19Threatens(const TaskWork* a, const TaskWork* b);
