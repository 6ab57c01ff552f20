// The title card of boss fights and rival battles. The card knows nothing of the
// opponent: each module hands it a table of letters, and the card spells them
// out one by one with a sound, fades the sub-line in under them, and when the
// owner closes it, grows the name from its centre while it fades away.
#include "src/boss/RivalBattle.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>

Task* BossTitleTask = nullptr;
KwTexList* BossTitleTexList = nullptr;

namespace {

// Letters and the sub-line stand just in front of the far plane of the 2D pass.
constexpr float TitleDepth = -0.9f;
constexpr int TitleFirstLetterExtra = 20;
constexpr int SubLineDelay = 60;
constexpr float SubLineFadeStep = 0.003f;
constexpr float SubLineCell = 16.0f;
constexpr float ClosingGrowth = 1.08f;
// Rival battles (stages below 60) use the rival's letter sound, boss stages theirs.
constexpr int RivalLetterSound = 0x801E;
constexpr int BossLetterSound = 2;
constexpr int RivalStagesBelow = 60;

// The card's record, hung in its fourth work slot: the descriptor with its two
// glyph tables replaced by the card's own resolved copies. Its scale is the
// card's current scale.
struct CardRecord {
    BossTitleDesc desc;
    BossTitleGlyph* name;
    BossTitleGlyph* sub;
};

// The card's state in its TaskWork: mode the next letter, subMode the countdown
// to it, timer the lifetime countdown, rotation[0] the letter sound, position
// the pen, scale.x the alpha and scale.y the fade step while closing.
struct CardView {
    TaskWork* w;
    CardRecord* r;
    float& alpha() const { return w->scale.x; }
    float& fadeStep() const { return w->scale.y; }
};
CardView CardOf(Task* card) { return {card->work, reinterpret_cast<CardRecord*>(card->auxWork)}; }

bool Closing(const Task* card) { return card && card->work && (card->work->flags & BossTitleClosingBit); }

std::uint8_t AlphaByte(float alpha) { return static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f); }

// A letter: position, the card's scale in scale.x, u and v extents in scale.y
// and scale.z, id its index in the name, rotation[0] its ARGB colour; the
// glyph (in the card's copy) hangs from the user word.
const BossTitleGlyph* LetterGlyph(const Task* letter) {
    return static_cast<const BossTitleGlyph*>(letter->userData.pointer);
}

// The name's pen at the row's start for the card's current scale.
float NameLeft(const CardRecord* r) {
    const BossTitleDesc& d = r->desc;
    return d.centreX - BossTitleRowWidth(d.nameCount, r->name, d.spacing, d.scale) / 2.0f;
}
float NameTop(const CardRecord* r) {
    return r->desc.nameCount > 0 ? r->desc.y - static_cast<float>(r->name[0].height) * r->desc.scale : r->desc.y;
}

void TitleDrawBegin() {
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 5);
    kwSetTextureList(BossTitleTexList);
}
void TitleDrawEnd() { EffFogSwitch(true); }

// The first child of the card begins the card's drawing, the last one ends it.
bool FirstOfCard(const Task* child) { return child->parent && child->parent->child == child; }
bool LastOfCard(const Task* child) { return child->parent && child->next == child->parent->child; }

void TitleQuad(float x, float y, float w, float h, float u, float v, std::uint32_t colour, std::uint32_t texture) {
    const KwTexturedVertex quad[4] = {{x, y, TitleDepth, 0.0f, 0.0f, colour},
                                      {x, y + h, TitleDepth, 0.0f, v, colour},
                                      {x + w, y, TitleDepth, u, 0.0f, colour},
                                      {x + w, y + h, TitleDepth, u, v, colour}};
    kwDrawTexturedStrip2D(4, static_cast<std::int32_t>(texture), quad, 1);
}

Task* LetterCreate(Task* card, float x, float y, const BossTitleGlyph* glyph, int index) {
    Task* letter = TaskCreateChild(TaskWithWork, BossTitleLetterExec, card);
    if (!letter) return nullptr;
    if (!letter->work) {
        TaskFree(letter);
        return nullptr;
    }
    const CardRecord* r = CardOf(card).r;
    TaskWork* w = letter->work;
    w->position = {x, y, 0.0f};
    w->id = static_cast<std::uint8_t>(index);
    w->scale.x = r->desc.scale;
    w->scale.y = glyph->textureWidth ? static_cast<float>(glyph->advance) / static_cast<float>(glyph->textureWidth) : 1.0f;
    w->scale.z = glyph->textureHeight ? static_cast<float>(glyph->height) / static_cast<float>(glyph->textureHeight) : 1.0f;
    w->rotation[0] = static_cast<std::int32_t>(0xFF000000u | (r->desc.colour & 0xFFFFFFu));
    letter->userData.pointer = const_cast<BossTitleGlyph*>(glyph);
    letter->name = "BossTitleLetter";
    letter->displayLate = BossTitleLetterDisp;
    return letter;
}

// A sub-line: position, scale.x its scale, scale.y its alpha, rotation[0] the
// RGB colour, timer the delay before it fades in; the glyphs are the card's.
Task* SubCreate(Task* card, float x, float y) {
    Task* sub = TaskCreateChild(TaskWithWork, BossTitleSubExec, card);
    if (!sub) return nullptr;
    if (!sub->work) {
        TaskFree(sub);
        return nullptr;
    }
    const CardRecord* r = CardOf(card).r;
    TaskWork* w = sub->work;
    w->position = {x, y, 0.0f};
    w->scale.x = r->desc.scale;
    w->scale.y = 0.0f;
    w->rotation[0] = static_cast<std::int32_t>(r->desc.colour & 0xFFFFFFu);
    w->timer = SubLineDelay;
    sub->name = "BossTitleSub";
    sub->displayLate = BossTitleSubDisp;
    return sub;
}

// Frees a card that could not be completed (its destructor lets go of what it holds).
Task* CardAbandon(Task* card) {
    TaskFree(card);
    return nullptr;
}

} // namespace

float BossTitleRowWidth(int count, const BossTitleGlyph* glyphs, float spacing, float scale) {
    float width = 0.0f;
    for (int i = 0; glyphs && i < count; ++i) width += static_cast<float>(glyphs[i].advance) * scale + spacing * scale;
    return width;
}

void BossTitleGlyphCopy(BossTitleGlyph* destination, const BossTitleGlyph* source, int count, int delayOverride) {
    std::uint32_t previous = 0;
    for (int i = 0; i < count; ++i) {
        BossTitleGlyph g = source[i];
        if (g.texture == 1)
            g.texture = previous + 1;
        else if (g.texture == 2)
            g.texture = previous;
        if (delayOverride > 0) g.delay = static_cast<std::uint16_t>(delayOverride);
        destination[i] = g;
        previous = g.texture;
    }
}

int BossTitleIsClosing() { return Closing(BossTitleTask) ? 1 : 0; }

void BossTitleStartClosing(Task* card, float fadeStep) {
    if (!card || !card->work) return;
    card->work->flags |= BossTitleClosingBit;
    CardOf(card).alpha() = 1.0f;
    CardOf(card).fadeStep() = fadeStep;
}

void BossTitleDestruct(Task* card) {
    if (CardRecord* r = CardOf(card).r) {
        if (r->name) GAME_FREE(r->name);
        if (r->sub) GAME_FREE(r->sub);
        r->name = r->sub = nullptr;
    }
    if (BossTitleTask == card) {
        BossTitleTask = nullptr;
        BossTitleTexList = nullptr;
    }
}

Task* CreateBossTitle(Task* parent, const BossTitleDesc* descriptor) {
    if (BossTitleTask || !descriptor || !descriptor->texList) return nullptr;
    Task* card = parent ? TaskCreateChild(TaskWithWork, BossTitleExec, parent)
                        : TaskCreateWithWork(3, "BossTitleExec", BossTitleExec, TaskWithWork);
    if (!card) return nullptr;
    card->name = "BossTitleExec";
    if (!card->work) return CardAbandon(card);
    auto* r = static_cast<CardRecord*>(GAME_CALLOC(1, sizeof(CardRecord)));
    if (!r) return CardAbandon(card);
    card->auxWork = reinterpret_cast<AuxWork*>(r);
    card->destructor = BossTitleDestruct;
    r->desc = *descriptor;
    BossTitleDesc& d = r->desc;
    d.nameCount = std::max<std::int16_t>(d.name ? d.nameCount : 0, 0);
    d.subCount = std::max<std::int16_t>(d.sub ? d.subCount : 0, 0);
    const CardView c = CardOf(card);
    c.w->rotation[0] = StageNumber < RivalStagesBelow ? RivalLetterSound : BossLetterSound;
    c.w->timer = (d.flags & BossTitleUseLifetime) ? d.lifetime : 0;
    if (!(d.flags & BossTitleUseScale)) d.scale = 1.0f;

    if (d.subCount > 0) {
        r->sub = static_cast<BossTitleGlyph*>(GAME_CALLOC(static_cast<std::size_t>(d.subCount), sizeof(BossTitleGlyph)));
        if (!r->sub) return CardAbandon(card);
        BossTitleGlyphCopy(r->sub, d.sub, d.subCount, 0);
        const float w = BossTitleRowWidth(d.subCount, r->sub, 0.0f, d.scale);
        if (!SubCreate(card, d.centreX - w / 2.0f, d.y)) return CardAbandon(card);
    }
    if (d.nameCount > 0) {
        r->name = static_cast<BossTitleGlyph*>(GAME_CALLOC(static_cast<std::size_t>(d.nameCount), sizeof(BossTitleGlyph)));
        if (!r->name) return CardAbandon(card);
        BossTitleGlyphCopy(r->name, d.name, d.nameCount, (d.flags & BossTitleOwnDelays) ? 0 : d.letterDelay);
    }
    d.name = r->name;
    d.sub = r->sub;
    c.w->position = {NameLeft(r), NameTop(r), 0.0f};
    c.w->mode = 0;
    c.w->subMode = d.nameCount > 0 ? static_cast<std::uint8_t>((r->name[0].delay & 0xFF) + TitleFirstLetterExtra) : 0;
    BossTitleTexList = d.texList;
    BossTitleTask = card;
    return card;
}

void BossTitleExec(Task* card) {
    if (!card->work || GameFreeze || MiniEventRunning || (card->work->flags & BossTitleHoldBit)) return;
    const CardView c = CardOf(card);
    TaskWork* w = c.w;
    const BossTitleDesc& d = c.r->desc;
    if (w->mode < d.nameCount && w->subMode > 0 && --w->subMode == 0) {
        const BossTitleGlyph* g = &c.r->name[w->mode];
        if (g->texture != 0) {
            LetterCreate(card, w->position.x, w->position.y, g, w->mode);
            SeRequest(w->rotation[0], nullptr, 0, 0);
        }
        w->position.x += static_cast<float>(g->advance + d.spacing) * d.scale;
        ++w->mode;
        if (w->mode < d.nameCount) w->subMode = static_cast<std::uint8_t>(c.r->name[w->mode].delay & 0xFF);
    }
    if (w->timer > 0 && --w->timer == 0) {
        card->exec = TaskFree;
        return;
    }
    if (w->flags & BossTitleClosingBit) {
        c.r->desc.scale *= ClosingGrowth;
        c.alpha() -= c.fadeStep();
        if (c.alpha() <= 0.0f) card->exec = TaskFree;
    }
}

void BossTitleLetterExec(Task* letter) {
    Task* card = letter->parent;
    if (!letter->work || !Closing(card)) return;
    const CardView c = CardOf(card);
    const BossTitleDesc& d = c.r->desc;
    TaskWork* w = letter->work;
    w->scale.x = d.scale;
    w->rotation[0] = static_cast<std::int32_t>((static_cast<std::uint32_t>(AlphaByte(c.alpha())) << 24) |
                                               (static_cast<std::uint32_t>(w->rotation[0]) & 0xFFFFFFu));
    // Re-centred on the grown row: the letters before it, each with its spacing.
    w->position.x = NameLeft(c.r) + BossTitleRowWidth(w->id, c.r->name, d.spacing, d.scale);
    w->position.y = NameTop(c.r);
}

void BossTitleLetterDisp(Task* letter) {
    if (MiniEventRunning || !OverlayVisible || !letter->work) return;
    const TaskWork* w = letter->work;
    const BossTitleGlyph* g = LetterGlyph(letter);
    if (FirstOfCard(letter)) TitleDrawBegin();
    const float a = static_cast<float>(g->advance) * w->scale.x, h = static_cast<float>(g->height) * w->scale.x;
    TitleQuad(w->position.x, w->position.y, a, h, w->scale.y, w->scale.z, static_cast<std::uint32_t>(w->rotation[0]),
              g->texture);
    if (LastOfCard(letter)) TitleDrawEnd();
}

void BossTitleSubExec(Task* sub) {
    TaskWork* w = sub->work;
    if (!w) return;
    if (w->timer > 0)
        --w->timer;
    else
        w->scale.y = std::min(w->scale.y + SubLineFadeStep, 1.0f);
    Task* card = sub->parent;
    if (Closing(card)) {
        const CardView c = CardOf(card);
        const BossTitleDesc& d = c.r->desc;
        w->position.x = d.centreX - BossTitleRowWidth(d.subCount, c.r->sub, 0.0f, d.scale) / 2.0f;
        w->position.y = d.y;
        w->scale.x = d.scale;
        w->scale.y = c.alpha();
    }
}

void BossTitleSubDisp(Task* sub) {
    const TaskWork* w = sub->work;
    if (!w || !sub->parent) return;
    const CardRecord* r = CardOf(sub->parent).r;
    if (!r) return;
    if (FirstOfCard(sub)) TitleDrawBegin();
    const float cell = SubLineCell * w->scale.x;
    const std::uint32_t colour =
        (static_cast<std::uint32_t>(AlphaByte(w->scale.y)) << 24) | (static_cast<std::uint32_t>(w->rotation[0]) & 0xFFFFFFu);
    for (int i = 0; i < r->desc.subCount; ++i)
        TitleQuad(w->position.x + cell * static_cast<float>(i), w->position.y, cell, cell, 1.0f, 1.0f, colour,
                  r->sub[i].texture);
    if (LastOfCard(sub)) TitleDrawEnd();
}
