// The karate selection screens' message ticker: a dark band across the bottom
// of the screen in which one message of the karate message file scrolls from
// right to left, message after message, under the button prompts. A message
// is a chain of texts joined into one line; the line is cut into up to three
// pictures of at most 1,024 units that scroll together, each made just before
// it comes on screen and freed once it has gone by on the left.
#include "src/Lumo/Karate.h"
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwBackBuffer.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/FrontEnd.h"
#include "src/Text/MsgFont.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>
#include <new>
#include <vector>

const KarateTickerChainEntry KarateTickerChainTable[KarateTickerChainCount] = {
    {7, -1},   {8, 127},  {9, -1},   {10, -1},  {11, 127}, {12, -1},  {13, -1},  {24, 127}, {25, 127}, {26, 127},
    {27, 127}, {28, -1},  {19, 127}, {20, 127}, {21, 127}, {22, -1},  {23, -1},  {17, -1},  {18, -1},  {19, -1},
    {20, -1},  {24, 127}, {25, 127}, {26, 127}, {27, 127}, {28, 127}, {29, -1},  {30, 127}, {31, 127}, {32, -1},
};

int KarateTickerChainNext(int e) {
    if (e < 0 || e >= KarateTickerChainCount) return -1;
    const int next = KarateTickerChainTable[e].next;
    if (next < 0) return -1;
    const int n = next == 127 ? e + 1 : next;
    return n >= 0 && n < KarateTickerChainCount ? n : -1;
}

int KarateTickerOverlap(int language) {
    switch (language) {
    case 0: return 25;
    case 1:
    case 3:
    case 4: return 60;
    case 2: return 80;
    case 5: return 75;
    default: return 50;
    }
}

namespace {

constexpr int KarateSpanish = 3;

// A measuring record with the ticker's letter and line spacing.
std::uint16_t KarateTickerMeasure(const std::string& text) {
    EfMsgTex layout;
    EfMsgTexInit(&layout, 0, 0, 0, 0, 0, nullptr, 1, 4);
    std::uint16_t width = 0, height = 0;
    EfMsgTextMeasure(text.c_str(), &layout, TextLanguage, &width, &height);
    return width;
}

float KarateTickerAspect() {
    if (ScreenWidth <= 0.0f || ScreenHeight <= 0.0f) return 1.0f;
    return (ScreenWidth / 640.0f) / (ScreenHeight / 480.0f);
}

void KarateTickerBusy() {
    if (KarateMain) KarateMain->busy = 1;
}

KarateTickerWork* KarateFlowTicker() { return KarateMain ? KarateTickerWorkOf(KarateMain->ticker) : nullptr; }

void KarateTickerResetLine(KarateTickerWork* w) {
    KarateTickerFreePieces(w);
    w->lineWidth = 0;
    w->lastPiece = 0;
    w->lastMessage = -1;
}

// A slot may take the next piece when it is empty or its piece has left the
// widened screen on the left (so nothing on screen is replaced).
bool KarateTickerSlotReusable(const KarateTickerWork* w, int slot) {
    const KarateTickerPiece& p = w->pieces[slot];
    if (!p.picture) return true;
    const float left = -320.0f * (KarateTickerAspect() - 1.0f);
    return p.start + p.width + w->scrollX < left;
}

// While the newest piece ends left of the make line the next piece of the
// chain is made; this stops at the chain's end, when no picture can be made
// and when no slot is free, so a frame makes at most three.
void KarateTickerMakeAhead(KarateTickerWork* w) {
    const int limit = TextLanguage == KarateSpanish ? 800 : 900;
    for (int made = 0; made < KarateTickerPieceCount; ++made) {
        const KarateTickerPiece& newest = w->pieces[w->lastPiece];
        if (!newest.picture) return;
        if (static_cast<int>(newest.start + newest.width + w->scrollX) >= limit) return;
        const int next = KarateTickerChainNext(w->lastMessage);
        if (next < 0) return;
        const int slot = (w->lastPiece + 1) % KarateTickerPieceCount;
        if (!KarateTickerSlotReusable(w, slot)) return;
        if (!KarateTickerMakeText(w, next, w->lineWidth + newest.width, slot)) return;
    }
}

void KarateTickerFreePiece(KarateTickerPiece& p) {
    EfMsgTexFree(p.picture);
    p = {};
}

} // namespace

std::string KarateTickerCut(const std::string& text, int limit) {
    // The character boundaries (a lead byte takes its trail byte along).
    const EfMsgFont& font = EfMsgFontOf(TextLanguage);
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        i += (c >= font.leadLow && c <= font.leadHigh && i + 1 < text.size()) ? 2 : 1;
        ends.push_back(i);
    }
    // The widest head that fits (widths grow with the head).
    std::size_t lo = 0, hi = ends.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (KarateTickerMeasure(text.substr(0, ends[mid - 1])) <= limit)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo ? text.substr(0, ends[lo - 1]) : std::string();
}

EfMsgTex* KarateTickerMakeText(KarateTickerWork* w, int e, int x, int slot) {
    if (!w || e < 0 || e >= KarateTickerChainCount || slot < 0 || slot >= KarateTickerPieceCount) return nullptr;
    if (KarateTickerChainTable[e].message < 0) return nullptr;
    // As many whole texts of the chain as fit in one piece. The first text is
    // always taken, cut to the piece's width when it is wider on its own, so
    // that the chain moves on whatever its texts' widths.
    std::string accepted, trial;
    int last = -1;
    for (int at = e; at >= 0; at = KarateTickerChainNext(at)) {
        const char* text = KarateTickerChainTable[at].message >= 0 ? AL_MsgGetStr(KarateTickerChainTable[at].message)
                                                                    : nullptr;
        if (!text || !*text) break;
        trial += text;
        if (KarateTickerMeasure(trial) > KarateTickerPieceWidth) {
            if (last < 0) {
                accepted = KarateTickerCut(text, KarateTickerPieceWidth);
                last = at;
            }
            break;
        }
        accepted = trial;
        last = at;
    }
    if (last < 0 || accepted.empty()) return nullptr;
    KarateTickerPiece& p = w->pieces[slot];
    KarateTickerFreePiece(p);
    std::uint16_t width = 0;
    EfMsgTex* picture = KarateMenuTextCreate(accepted.c_str(), &width);
    if (!picture) return nullptr;
    p.picture = picture;
    p.x = static_cast<std::uint16_t>(x);
    p.start = w->lineWidth;
    p.width = width;
    w->lineWidth = static_cast<std::int16_t>(w->lineWidth + width - KarateTickerOverlap(TextLanguage));
    w->lastPiece = static_cast<std::int8_t>(slot);
    w->lastMessage = static_cast<std::int8_t>(last);
    return picture;
}

void KarateTickerFreePieces(KarateTickerWork* w) {
    if (!w) return;
    for (KarateTickerPiece& p : w->pieces) KarateTickerFreePiece(p);
}

KarateTickerWork* KarateTickerWorkOf(Task* task) {
    return task ? static_cast<KarateTickerWork*>(task->userData.pointer) : nullptr;
}

Task* KarateTickerCreate(Task* flow) {
    if (!flow || !KarateMain) return nullptr;
    if (KarateMain->ticker) return KarateMain->ticker;
    Task* task = TaskCreateChild(0, KarateTickerExec, flow);
    if (!task) return nullptr;
    auto* w = new (std::nothrow) KarateTickerWork{};
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = w;
    task->displayOverFade = KarateTickerDisplay;
    task->destructor = KarateTickerDestructor;
    w->startDelay = 30;
    w->current = -1;
    for (std::int16_t& q : w->queue) q = -1;
    KarateMain->ticker = task;
    AL_MessageBarFree = 0;
    return task;
}

void KarateTickerDestructor(Task* task) {
    KarateTickerWork* w = KarateTickerWorkOf(task);
    KarateTickerFreePieces(w);
    delete w;
    task->userData.pointer = nullptr;
    if (KarateMain && KarateMain->ticker == task) KarateMain->ticker = nullptr;
    AL_MessageBarFree = 1;
}

void KarateTickerSetMessage(int id) {
    KarateTickerWork* w = KarateFlowTicker();
    if (!w) return;
    for (std::int16_t& q : w->queue) q = -1;
    w->queue[0] = static_cast<std::int16_t>(id < 0 ? -1 : id);
    w->current = static_cast<std::int8_t>(id < 0 ? -1 : 0);
    w->restart = 1;
    w->queued = 1;
    w->passedLast = 0;
}

void KarateTickerQueueMessage(int id) {
    KarateTickerWork* w = KarateFlowTicker();
    if (!w) return;
    if (w->current < 0) {
        KarateTickerSetMessage(id);
        return;
    }
    if (w->queued < KarateTickerQueueSize) w->queue[w->queued++] = static_cast<std::int16_t>(id);
}

bool KarateTickerPassedLast() {
    const KarateTickerWork* w = KarateFlowTicker();
    return w && w->passedLast;
}

void KarateTickerExec(Task* task) {
    KarateTickerWork* w = KarateTickerWorkOf(task);
    if (!w) return;
    const int flow = KarateMainState();
    switch (w->state) {
    case 0:
        if (w->startDelay) --w->startDelay;
        if (!w->startDelay) w->state = 1;
        break;
    case 1:
        KarateTickerBusy();
        if (w->bandAlpha + 7 > 248) {
            w->bandAlpha = 255;
            w->state = 2;
        } else {
            w->bandAlpha = static_cast<std::uint8_t>(w->bandAlpha + 7);
        }
        break;
    case 2:
        if (w->current >= 0) w->state = 3;
        break;
    case 3: {
        if (w->current < 0) {
            KarateTickerFreePieces(w);
            w->state = 2;
            break;
        }
        if (w->current < w->queued - 1) {
            if (!w->restart) ++w->current;
        } else {
            w->current = static_cast<std::int8_t>(w->queued - 1);
        }
        const int id = w->current >= 0 ? w->queue[w->current] : -1;
        if (id < 0) {
            w->state = 2;
            break;
        }
        KarateTickerResetLine(w);
        if (KarateTickerMakeText(w, id, 670, 0)) {
            w->textAlpha = 255;
            w->pieceDelay = 10;
            w->restart = 0;
            w->scrollX = 640.0f * KarateTickerAspect();
            w->state = 4;
        }
        break;
    }
    case 4:
        if (w->pieceDelay) {
            --w->pieceDelay;
        } else {
            w->scrollX -= 2.5f;
        }
        KarateTickerMakeAhead(w);
        for (KarateTickerPiece& p : w->pieces)
            if (p.picture && p.start + p.width + w->scrollX < -140.0f) KarateTickerFreePiece(p);
        if (w->restart) {
            w->state = 5;
        } else if (w->scrollX < -140.0f - w->lineWidth) {
            // Past the close of the menus a line that has another after it holds.
            const bool more = w->current < w->queued - 1;
            if (!more) w->passedLast = 1;
            if (!(flow > KarateStateConfirm && more)) w->state = 3;
        }
        break;
    case 5:
        w->textAlpha = static_cast<std::int16_t>(w->textAlpha - 20);
        w->scrollX -= 2.5f;
        if (w->textAlpha < 0) w->state = 3;
        break;
    case 6:
        KarateTickerBusy();
        w->textAlpha = static_cast<std::int16_t>(std::max(w->textAlpha - 20, 0));
        if (w->bandAlpha < 8) {
            task->exec = TaskFree;
            return;
        }
        w->bandAlpha = static_cast<std::uint8_t>(w->bandAlpha - 8);
        break;
    default: break;
    }
    if (flow > KarateStateConfirm && w->state >= 4) KarateTickerBusy();
    if (KarateMain && KarateMain->signal == 3) w->state = 6;
}

void KarateTickerDisplay(Task* task) {
    const KarateTickerWork* w = KarateTickerWorkOf(task);
    if (!w) return;
    const float left = -320.0f * (KarateTickerAspect() - 1.0f);
    const float right = ScreenWidth > 0.0f ? ScreenWidth : 640.0f;
    // Translucent at every alpha, so the texts drawn over it are never hidden.
    if (w->bandAlpha)
        kwDrawScreenTexture(nullptr, left, 415.0f, right - left, 32.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                            static_cast<std::uint32_t>(w->bandAlpha) << 24, true);
    if (w->pieceDelay == 0 && w->textAlpha > 0) {
        const std::uint32_t colour = static_cast<std::uint32_t>(std::min<int>(w->textAlpha, 255)) << 24 | 0x00FFFFFFu;
        for (const KarateTickerPiece& p : w->pieces)
            if (p.picture) EfMsgTexDraw(p.picture, &colour, p.start + w->scrollX, 419.0f, 1.0f, 1.0f);
    }
    // Once the course is chosen only the start is prompted.
    DrawButtonPrompts(1, 1, AL_ButtonPromptFlag ? 0 : 1, 0xFFFFFFFFu);
}
