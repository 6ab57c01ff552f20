// The health centre's report of the carried pet, three pages on a pale board:
// its profile (name, type, abilities with their grades, and the pet itself),
// its character and health, and its karate record with the badges it won. The
// texts are written by one string drawer, black, sized and aligned.
#include "src/Lumo/KinderHealth.h"

#include "src/Lumo/KinderMarket.h"
#include "src/Lumo/PetMind.h"

#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"

#include <string>

// The font builds text at a nominal size of 24, so every measure is scaled by size / 24. The wrap
// width goes the other way, into unscaled units: a width of 312 at size 20 wraps at 312 / (20 /
// 24) = 374 after truncation.
void KinderReportString(const char* text, float x, float y, float size, int align, float width) {
    // A null or empty text draws nothing, which lets callers pass on a failed lookup. A size of
    // zero stops here too, before it can become a divisor.
    if (!text || !*text || size <= 0.0f) return;
    const float k = size / 24.0f;
    AL_MsgString s{};
    // The string takes its colour from entry 0 of the shared colour table while it is being made.
    // The entry is black only for that call and is put back at once, or later messages elsewhere
    // would turn black too.
    const std::uint32_t white = AL_MsgColorTable[0];
    AL_MsgColorTable[0] = 0xFF000000u;
    AL_MsgFontMakeStr(&s, text, TextLanguage == 0, static_cast<int>(KinderReportWrapWidth(width, size)));
    AL_MsgColorTable[0] = white;
    // Bits 1 and 2 centre or right-align the text on x, bits 4 and 8 centre or bottom-align it on
    // y. If both bits of a pair are set, the centring one wins. The measured size is unscaled,
    // hence the factor k.
    if (align & 1) x -= s.width * k * 0.5f;
    else if (align & 2) x -= s.width * k;
    if (align & 4) y -= s.height * k * 0.5f;
    else if (align & 8) y -= s.height * k;
    AL_MsgFontDrawScaled(&s, x, y, -2.5f, k, k);
    AL_MsgFontFree(&s);
}

namespace kinder_health_report {

using W = HealthCentreWork;

// Wide is far more than the board's 348 units, for labels that need no wrapping. Line runs from
// the left margin at 288 to 600, leaving 18 units on either side of the sheet.
constexpr float Wide = 999.0f, Line = 312.0f;

// A negative number gives null instead of reaching the table, and the string drawer then skips
// that line.
const char* Text(const W* w, int n) { return n >= 0 ? AL_MsgTableText(w->file, n) : nullptr; }

void Say(const W* w, int n, float x, float y, float size, int align = 0, float width = Wide) {
    KinderReportString(Text(w, n), x, y, size, align, width);
}

void SayNumber(const W* w, int n, std::int32_t value, float x, float y, float size) {
    if (const char* t = Text(w, n)) KinderReportString(KinderFillNumber(t, value).c_str(), x, y, size, 0, Wide);
}

// The page's board: a pale sheet in a blue border, its pieces side by side.
void Board() {
    // Corners are given as left, right, top, bottom, then depth. The colours carry alpha in the
    // low byte, unlike the text colours, which carry it in the high one. The side strips start and
    // end where the top and bottom strips do, so the border never overlaps itself.
    DrawColorRect2D(0xF8F4E8FFu, 270.0f, 618.0f, 58.0f, 422.0f, -2.0f);
    DrawColorRect2D(0x3252C4FFu, 264.0f, 624.0f, 52.0f, 58.0f, -2.0f);
    DrawColorRect2D(0x3252C4FFu, 264.0f, 624.0f, 422.0f, 428.0f, -2.0f);
    DrawColorRect2D(0x3252C4FFu, 264.0f, 270.0f, 58.0f, 422.0f, -2.0f);
    DrawColorRect2D(0x3252C4FFu, 618.0f, 624.0f, 58.0f, 422.0f, -2.0f);
}

// The ability gauges go down before the board: the screen's flat quads keep what was drawn first.
void ProfileGauges(const std::uint8_t* r) {
    for (int k = 0; k < 5; ++k)
        AL_DrawGauge(PetGet16(r, 56 + 2 * static_cast<std::size_t>(k)), 380.0f, 264.0f + 32.0f * k, 92.0f, 14.0f, 255);
}

// The gauges of the same five abilities are already drawn; this adds the texts, numbers and grades
// over the board. Rows here and there share the step of 32 from 264 and must move together.
void ProfilePage(W* w, const std::uint8_t* r) {
    Say(w, 3, 288, 126, 16);
    Say(w, 4, 288, 172, 16);
    Say(w, 11, TextLanguage == 2 ? 481.0f : 501.0f, 251, 13);
    Say(w, 9, 565, 251, 13, 1);
    if (r[18] != 0) AL_DrawName(0, r + 18, 440, 78, 24, 0xFF000000u);
    // Sides 1 and 2 map to messages 18 and 17, in reverse order; any other side reads 16.
    const int side = w->pet ? AL_PetSide(w->pet) : 0;
    Say(w, side == 1 ? 18 : side == 2 ? 17 : 16, 288, 147, 20);
    const int group = w->pet ? AL_PetTypeGroup(w->pet) : 0;
    // Groups 1 to 7 map to messages 19 to 25; outside that range the line stays blank.
    if (group >= 1 && group <= 7) Say(w, 18 + group, 288, 193, 20);
    for (int k = 0; k < 5; ++k) {
        const float y = 264.0f + 32.0f * k;
        AL_DrawNumber4(PetGet16(r, 56 + 2 * static_cast<std::size_t>(k)), 476.0f, y - 3.0f, 255);
        // The grade picks one of eight columns, each 512 wide in a texture span of 4096. Grade 3
        // covers 1536 to 2048 and grade 7 ends exactly at 4096; a larger byte falls back to column
        // 0 so it can't read past the picture.
        int grade = r[40 + k];
        if (grade > 7) grade = 0;
        const auto u = static_cast<std::int16_t>(grade * 512);
        const auto top = static_cast<std::int16_t>(262 + 32 * k);
        DrawSpriteRect2D({558, 578, top, static_cast<std::int16_t>(top + 20), u, static_cast<std::int16_t>(u + 512), 0, 4096},
                         0xFFFFFFFFu, 5, -2.4f);
    }
    // The pet itself, standing beside its abilities under the room's light.
    Task* pet = w->reportPet;
    // The model is a separate task from the pet being reported on. If it is gone, dying or has no
    // display function, the page ends here, before light or depth state is touched, so there is
    // nothing to restore.
    PetWork* p = pet && !TaskIsDying(pet) ? AL_PetWorkOf(pet) : nullptr;
    if (!p || !w->reportDisplay) return;
    const float screen[3] = {548.0f, 232.0f, -26.0f};
    float at[3];
    // The model is placed by a screen point turned into a world position, so it stays at the same
    // spot on the board wherever the camera is.
    AL_ScreenPosTo3D(screen, at);
    p->head.position = {at[0], at[1], at[2]};
    p->head.rotation[1] = 0xE000;
    LightSelect(10);
    std::uint8_t lock = 0;
    // Both display passes must run between this pair, or the late one would be tested against the
    // depth of the room and board. The light is set back afterwards for whatever draws next.
    KinderFrontBegin(&lock);
    w->reportDisplay(pet);
    if (w->reportDisplayLate) w->reportDisplayLate(pet);
    KinderFrontEnd(lock);
    LightSelectForPlayer(0);
}

void HealthPage(W* w, const std::uint8_t* r) {
    Say(w, 5, 288, 74, 16);
    Say(w, 6, 288, 148, 16);
    Say(w, 8, 288, 222, 16);
    Say(w, 7, 448, 222, 15);
    Say(w, 12, 288, 286, 16);
    Say(w, KinderCharacterLineMessage(w->character), 288, 95, 20, 0, Line);
    const int characterClass = w->pet ? AL_KinderGetParamClass(w->pet) : 3;
    Say(w, KinderClassLineMessage(characterClass), 288, 169, 20, 0, Line);
    // Whole-number division drops the remainder, so a stored 150 shows as 2. The next value is
    // shown as stored.
    SayNumber(w, 65, PetGet16(r, 134) / 60, 288, 243, 20);
    SayNumber(w, 66, PetGet16(r, 142), 452, 243, 20);
    // Reading the health line leaves the pet's marks as they are: only a check-up cures.
    Say(w, KinderHealthLineMessage(r), 288, 307, 20, 0, Line);
}

void KaratePage(W* w, const std::uint8_t* r) {
    Say(w, 13, 444, 84, 20, 1);
    Say(w, 15, 288, 110, 16);
    Say(w, 10, 288, 276, 16);
    Say(w, 14, 288, 370, 16);
    // Indexed by the badge's bit in the record, giving the picture to draw; the pictures are not
    // in bit order.
    static constexpr int Badges[10] = {14, 18, 15, 11, 10, 19, 17, 13, 16, 12};
    const std::uint16_t bits = PetGet16(r, 264);
    for (int i = 0; i < 10; ++i) {
        if (!((bits >> i) & 1)) continue;
        // Badges fill columns of two, top then bottom. Bit 5 lands in column 2, row 1, at x 412
        // and y 194. A badge not won leaves its cell empty, so the others never shift.
        const auto x = static_cast<std::int16_t>(284 + 64 * (i / 2)), y = static_cast<std::int16_t>(130 + 64 * (i % 2));
        DrawSpriteRect2D({x, static_cast<std::int16_t>(x + 64), y, static_cast<std::int16_t>(y + 64), 0, 4096, 0, 4096},
                         0xFFFFFFFFu, Badges[i], -2.4f);
    }
    if (const char* t = Text(w, 67)) {
        // The three strings are named locals because the array below holds only pointers into
        // them. Their order must match the placeholders of the message: wins, losses, draws.
        const std::string wins = std::to_string(PetGet16(r, 272)), losses = std::to_string(PetGet16(r, 274)),
                          draws = std::to_string(PetGet16(r, 276));
        const char* numbers[3] = {wins.c_str(), losses.c_str(), draws.c_str()};
        KinderReportString(KinderFillText(t, numbers, 3).c_str(), 288, 298, 20, 0, Wide);
    }
    std::int32_t value = 0;
    // Three outcomes: a negative message prints a plain dash, 71 is a text without a number, and
    // any other message is filled with the value returned beside it.
    const int grade = KinderGradeLine(r[266], &value);
    if (grade < 0) KinderReportString("-", 288, 390, 20, 0, Wide);
    else if (grade == 71) Say(w, 71, 288, 390, 20);
    else SayNumber(w, grade, value, 288, 390, 20);
}

} // namespace kinder_health_report

void KinderHealthDrawReport(HealthCentreWork* w) {
    using namespace kinder_health_report;
    if (!w || !w->reportOpen) return;
    // The record is fetched anew on each draw and not kept, so a pet that is dying or gone simply
    // leaves the report undrawn.
    const std::uint8_t* r = w->pet && !TaskIsDying(w->pet) ? AL_PetRecordOf(w->pet) : nullptr;
    if (!r) return;
    if (w->reportPage == 0) ProfileGauges(r);
    Board();
    switch (w->reportPage) {
    case 0: ProfilePage(w, r); break;
    case 1: HealthPage(w, r); break;
    default: KaratePage(w, r); break;
    }
}
