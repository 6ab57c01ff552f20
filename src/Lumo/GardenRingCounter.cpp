// The ring counter of the transporter and the black market: seven digit wheels
// that roll, wheel by wheel, to the player's ring total. One counter exists at a
// time; its state is one static record.
#include "src/Lumo/Lumo.h"

#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cstdlib>

RingCounterState RingCounter = {};
Task* RingCounterTask = nullptr;

namespace {

// The owner only the ring total's sound uses.
constexpr int RingSoundOwnerTag = 0;
constexpr const void* RingSoundOwner = &RingSoundOwnerTag;

std::int32_t ClampRings(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, GameRingTotalMax));
}

void CopyDigits(std::int8_t* to, const std::int8_t* from) { std::copy(from, from + 7, to); }

// A wheel's digit between y0 and y1 of its window: a light tile (the digit sheet's
// glyphs are not drawn yet), none for a blank.
void RingGlyph(int code, float x, float y0, float y1) {
    if (code >= 0 && y1 > y0) AL_DrawRectColor(0xF0F0F0FEu, x + 2.0f, y0, x + 16.0f, y1, 0.98f);
}

void FTaskDisplay(Task*) {
    const RingCounterState& c = RingCounter;
    AL_DrawRectColor(0x203050FEu, c.x, c.y, c.x + 32.0f, c.y + 40.0f, 0.99f);
    AL_DrawRectColor(0x203050FEu, c.x + 32.0f, c.y, c.x + 172.0f, c.y + 40.0f, 0.99f);
    AL_DrawRectColor(0x203050FEu, c.x + 172.0f, c.y, c.x + 188.0f, c.y + 40.0f, 0.99f);
    const float shift = static_cast<float>(c.phase) * 22.0f / 3.0f;
    const float top = c.y + 9.0f, bottom = top + 22.0f;
    for (int i = 0; i < 7; ++i) {
        const float x = c.x + 172.0f - 20.0f * static_cast<float>(i + 1);
        // The current digit slides up out of the window as the next slides in.
        const float currentTop = top - shift, nextTop = top + 22.0f - shift;
        if (currentTop + 22.0f > top)
            RingGlyph(c.currentDigits[i], x, std::max(currentTop, top), currentTop + 22.0f);
        if (nextTop < bottom) RingGlyph(c.nextDigits[i], x, nextTop, bottom);
    }
}

void FTaskDestructor(Task*) {}

} // namespace

void AL_RingDigits(std::int32_t value, std::int8_t digits[7]) {
    std::int32_t v = ClampRings(value);
    for (int i = 0; i < 7; ++i) {
        if (v == 0 && i > 0) {
            digits[i] = -1;
        } else {
            digits[i] = static_cast<std::int8_t>(v % 10);
            v /= 10;
        }
    }
}

std::int32_t AL_RingDigitsValue(const std::int8_t digits[7]) {
    std::int32_t v = 0;
    for (int i = 6; i >= 0; --i) v = v * 10 + (digits[i] < 0 ? 0 : digits[i]);
    return v;
}

Task* FTaskCreate(float x, float y) {
    RingCounter = {};
    RingCounterTask = TaskCreate(2, FTaskExec, "FTaskExec");
    RingCounter.x = x;
    RingCounter.y = y;
    return RingCounterTask;
}

void FTaskDelete() {
    if (!RingCounterTask) return;
    RingCounterTask->exec = TaskMarkFree;
    RingCounterTask = nullptr;
}

void AL_SetRingTotal(std::int32_t value) {
    const std::int32_t v = ClampRings(value);
    RingCounter.target = v;
    GameRingTotal = static_cast<std::uint32_t>(v);
    AL_RingDigits(v, RingCounter.targetDigits);
    SeRequestTimed(0x8004, RingSoundOwner, 0, 0, 120);
    SeHoldAtTop(RingSoundOwner, 0x8004);
}

void FTaskExec(Task* task) {
    RingCounterState& c = RingCounter;
    if (c.state == 0) {
        task->displayOverFade = FTaskDisplay;
        task->destructor = FTaskDestructor;
        // The total is whatever the game holds: kept within the wheels' range.
        c.target = c.shown = ClampRings(GameRingTotal);
        c.phase = 0;
        c.state = 1;
        AL_RingDigits(c.target, c.targetDigits);
        CopyDigits(c.currentDigits, c.targetDigits);
        CopyDigits(c.nextDigits, c.targetDigits);
        return;
    }
    if (c.phase == 1 || c.phase == 2) {
        c.phase = static_cast<std::int8_t>(c.phase + c.step);
        return;
    }
    if (c.shown == c.target) {
        CopyDigits(c.currentDigits, c.targetDigits);
        CopyDigits(c.nextDigits, c.targetDigits);
        return;
    }
    AL_RingDigits(c.shown, c.currentDigits);
    CopyDigits(c.nextDigits, c.currentDigits);
    const std::int32_t d = std::abs(c.target - c.shown) * 9 / 10;
    int p = 0;
    for (std::int32_t v = d; v >= 10; v /= 10) ++p;
    if (c.shown < c.target) {
        while (p < 6 && c.nextDigits[p] == 9) ++p;
        for (int i = p; i >= 0; --i) {
            std::int8_t& digit = c.nextDigits[i];
            digit = digit < 0 ? 1 : digit == 9 ? 0 : static_cast<std::int8_t>(digit + 1);
        }
        c.shown = AL_RingDigitsValue(c.nextDigits);
        c.phase = 1;
        c.step = 1;
    } else {
        while (p < 6 && c.nextDigits[p] == 0) ++p;
        for (int i = p; i >= 0; --i) {
            std::int8_t& digit = c.currentDigits[i];
            if (digit <= 0) {
                digit = 9;
            } else {
                --digit;
                if (digit == 0 && i > 0 && (i == 6 || c.currentDigits[i + 1] < 0)) digit = -1;
            }
        }
        c.shown = AL_RingDigitsValue(c.currentDigits);
        c.phase = 2;
        c.step = -1;
    }
}
