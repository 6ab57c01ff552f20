// The kindergarten's classroom: a menu over the 3D classroom where the pet the
// player carries is enrolled in today's lesson, the pupils are looked at, and a
// pupil whose lesson has run its time is taken back with the lesson learnt.
// Enrolments live in the garden save (the class record and each pupil's seat
// mark). Also the classroom's dialog box (a panel sized to its text, with
// YES/NO, OK or no buttons), its pupil list, and the screen drawers the other
// rooms share (title bar, screen shade, panels).
#include "src/Lumo/Kinder.h"

#include "src/Lumo/PetMind.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"

#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The one live classroom. AlgKinderClMainCreate sets it and MainDest clears it, and
// AlgKinderClExec takes null to mean the room is over, so it must not outlive the object it points
// to.
KinderClassroom* AL_KinderClassroom = nullptr;
// Picks the title's row in the title textures. AL_KinderDrawTitleBar multiplies it by 682 to get
// the texture offset.
std::int32_t AL_KinderTitleIndex = 0;
std::uint32_t AL_KinderTitleColour = 0xF21C03FFu;

// ---- Lessons and the class record ------------------------------------------------------------------

namespace kinder_class {

// Lessons 0 to 12 come up once in a round, while the five-part lessons 20 and 30 come up four
// times each. KinderTodayLesson takes its remainder by 21, so the table and that divisor must
// change together.
constexpr std::uint8_t LessonCycle[21] = {20, 0, 30, 5, 8, 20, 1, 12, 30, 3, 11, 20, 10, 2, 30, 6, 9, 20, 4, 7, 30};

void Sound(int id) { SeRequest(id, nullptr, 0, 0); }

std::uint32_t PlayTime() { return SaveBlockLive.totalPlayTime; }

// Null for a missing or dying pet. The learnt helpers then read it as "not learnt" and write
// nothing.
std::uint8_t* RecordOf(Task* pet) { return pet && !TaskIsDying(pet) ? AL_PetRecordOf(pet) : nullptr; }

} // namespace kinder_class

bool KinderLessonValid(int lesson) { return (lesson >= 0 && lesson <= 12) || lesson == 20 || lesson == 30; }

// Splits a stored seat code into lesson and part: 23 gives lesson 20, part 3, and 7 gives lesson
// 7, part 0. Codes in the gaps, such as 13 or 25, and the empty mark -1 give {-1, -1}, which the
// callers test as lesson < 0.
KinderLesson KinderLessonOfCode(int code) {
    if (code >= 20 && code <= 24) return {20, code - 20};
    if (code >= 30 && code <= 34) return {30, code - 30};
    if (code >= 0 && code <= 12) return {code, 0};
    return {-1, -1};
}

// The inverse of KinderLessonOfCode. The part counts only for lessons 20 and 30, and a part
// outside 0 to 4 makes the whole code -1, which becomes 0xFF once stored in a byte.
int KinderLessonCode(const KinderLesson& l) {
    if (l.lesson == 20 || l.lesson == 30) return l.part >= 0 && l.part <= 4 ? l.lesson + l.part : -1;
    return l.lesson >= 0 && l.lesson <= 12 ? l.lesson : -1;
}

// The lesson changes every 108000 units of play time and the round repeats after 21 changes. A
// play time of 250000 gives index 2, which is lesson 30.
int KinderTodayLesson(std::uint32_t playTime) { return kinder_class::LessonCycle[(playTime / 108000u) % 21u]; }

// Lessons 0 to 12 map to messages 99 to 111, lesson 20 to 114 and lesson 30 to 115. A negative
// lesson also lands on 114, so callers should rule out empty seats first.
int KinderLessonNameMessage(int lesson) {
    if (lesson >= 30) return 115;
    if (lesson >= 0 && lesson < 20) return 99 + lesson;
    return 114;
}

// Joins message 95 and inserts the lesson's name into it. On success the caller owns the text and
// releases it with AL_KinderTextFree, as Graduate does. The output is cleared first, so a failed
// join leaves null there.
int AL_KinderGraduationText(int lesson, char** out) {
    if (!out) return 0;
    *out = nullptr;
    std::string joined;
    const char* name = AL_KinderGetMessage(KinderLessonNameMessage(lesson), 0);
    return AL_KinderJoinMessage(95, 0, &joined) && AL_KinderInsertText(joined.c_str(), name ? name : "", out);
}

// Learnt lessons are bits in four record bytes: 352 for the parts of lesson 30, 353 for lessons 0
// to 4, 354 for the parts of lesson 20 and 355 for lessons 5 to 12. A five-part lesson counts as
// learnt only when all five bits are set. Otherwise the lowest missing part goes to *part: bits
// 01011 give part 2. Enrol uses that to choose what is taught next.
int AL_KinderLessonLearntOf(const std::uint8_t* r, int lesson, int* part) {
    if (part) *part = 0;
    if (!r) return 0;
    if (lesson >= 0 && lesson < 5) return (r[353] >> lesson) & 1;
    if (lesson >= 5 && lesson <= 12) return (r[355] >> (lesson - 5)) & 1;
    if (lesson == 20 || lesson == 30) {
        const std::uint8_t bits = r[lesson == 20 ? 354 : 352];
        for (int n = 0; n < 5; ++n)
            if (!((bits >> n) & 1)) {
                if (part) *part = n;
                return 0;
            }
        return 1;
    }
    return 0;
}

// Sets the same bits that AL_KinderLessonLearntOf reads. Negative lessons are turned away first
// because the last branch would shift by them. For lesson 20 or 30 a part outside 0 to 4 matches
// no branch and changes nothing.
void AL_KinderLessonSetLearntOf(std::uint8_t* r, int lesson, int part) {
    if (!r || lesson < 0) return;
    if (lesson == 30 && part >= 0 && part < 5) r[352] |= static_cast<std::uint8_t>(1 << part);
    else if (lesson == 20 && part >= 0 && part < 5) r[354] |= static_cast<std::uint8_t>(1 << part);
    else if (lesson >= 5 && lesson <= 12) r[355] |= static_cast<std::uint8_t>(1 << (lesson - 5));
    else if (lesson < 5) r[353] |= static_cast<std::uint8_t>(1 << lesson);
}

int AL_KinderLessonLearnt(Task* pet, int lesson, int* part) {
    return AL_KinderLessonLearntOf(kinder_class::RecordOf(pet), lesson, part);
}
void AL_KinderLessonSetLearnt(Task* pet, int lesson, int part) {
    AL_KinderLessonSetLearntOf(kinder_class::RecordOf(pet), lesson, part);
}

// Layout of the class record, four seats wide: bytes 0 to 3 hold the lesson codes, bytes 4 to 19
// the 32-bit enrolment times, byte 20 the number of pupils and bytes 21 to 24 the seat flags,
// where bit 0 means the lesson is finished. The pointer leads into the active save, so writes
// through it change the save data directly.
std::uint8_t* KinderClassRecord() { return AL_SaveGetActive() + GardenOff::Classroom; }

// Capped at the four seats, so a larger stored count cannot lead the seat loops past the slots.
int KinderClassCount(const std::uint8_t* c) { return c[20] > 4 ? 4 : c[20]; }

// Returns 1 once the seat's lesson is finished, and may write to the record. The finished bit
// stays set, so later clock changes cannot undo it. The limit is strict: enrolled at 1000, a pupil
// is still busy at 37000 and finished at 37001.
int KinderSeatState(std::uint8_t* c, int seat, std::uint32_t now) {
    if (c[21 + seat] & 1) return 1;
    const std::uint32_t enrolled = GardenGet32(c + 4 + 4 * seat);
    // Play time read below the enrolment time (a wrapped or restored clock) starts the lesson over.
    if (now < enrolled) {
        GardenPut32(c + 4 + 4 * seat, now);
        return 0;
    }
    // The check above guarantees now >= enrolled, so this unsigned subtraction cannot wrap to a
    // huge value and finish the lesson at once.
    if (now - enrolled > 36000u) {
        c[21 + seat] |= 1;
        return 1;
    }
    return 0;
}

// Removes one pupil and moves the later ones down a seat, keeping the occupied seats in front.
// With three pupils and seat 0 removed, seats 1 and 2 become 0 and 1, seat 2 is emptied and the
// count becomes 2. Slots, record and each pet's own seat byte must move together. The removed pet
// itself is not touched; Graduate deals with it beforehand.
void KinderClassCloseUp(std::uint8_t* c, KinderPupil* slots, int count, int seat) {
    if (count > 4) count = 4;
    if (seat < 0 || seat >= count) return;
    for (int s = seat; s + 1 < count; ++s) {
        slots[s] = slots[s + 1];
        c[s] = static_cast<std::uint8_t>(static_cast<std::int8_t>(KinderLessonCode({slots[s].lesson, slots[s].part})));
        // A slot can be empty although its seat is counted, when no pet was found for it on entry.
        // The line above has then written 0xFF, so the stored code is copied down instead and the
        // save keeps what it held.
        if (slots[s].lesson < 0) c[s] = c[s + 1];
        GardenPut32(c + 4 + 4 * s, GardenGet32(c + 4 + 4 * (s + 1)));
        c[21 + s] = c[21 + s + 1];
        // The pet's seat byte has to follow the move. The live pet's record is used first, and the
        // remembered record pointer serves when the pet is gone or dying.
        if (std::uint8_t* r = kinder_class::RecordOf(slots[s].pet)) r[132] = static_cast<std::uint8_t>(s);
        else if (slots[s].record) slots[s].record[132] = static_cast<std::uint8_t>(s);
    }
    // After the shift the last occupied seat is a duplicate of its new neighbour, so it is emptied
    // in both the slots and the record.
    const int last = count - 1;
    slots[last] = {-1, -1, 0, nullptr, nullptr};
    c[last] = 0xFF;
    GardenPut32(c + 4 + 4 * last, 0);
    c[21 + last] = 0;
    c[20] = static_cast<std::uint8_t>(last);
}

// Searches the active save's pet records for one of type 2 or above whose presence byte, read as
// signed, equals the value, and creates that pet. The first match wins. Null means no record
// matched or the creation failed, and callers must allow for both.
Task* AL_KinderCreatePetByMark(int value) {
    const int copy = AL_SaveActiveIndex();
    for (int i = 0; i < PetRecordCount; ++i) {
        std::uint8_t* r = AL_PetRecord(copy, i);
        if (r[PetOff::Type] >= 2 && static_cast<std::int8_t>(r[PetOff::Presence]) == value) {
            const float at[3] = {0.0f, 100.0f, 0.0f};
            return CreateLumo(r, copy, nullptr, at, 0);
        }
    }
    return nullptr;
}

// ---- Dialog box ------------------------------------------------------------------------------------

int KinderDialogHeight(int style, int t) {
    // Rounds the text height up to a multiple of 8, so 90 becomes 96. A box without buttons is
    // then 112 high, and a YES/NO box 160.
    const int up8 = (t + 7) / 8 * 8;
    switch (style) {
    case 0: return t <= 88 ? 112 : up8 + 16;
    case 1: return t <= 64 ? 128 : up8 + 64;
    // Adds 112 for the margins and the OK button and rounds up to a multiple of 64: text 40 high
    // gives 192.
    default: return (t + 112 + 63) / 64 * 64;
    }
}

// Places the text inside the panel whose height came from KinderDialogHeight. Without buttons it
// is centred. In a YES/NO box of the minimum height 128 it is set so that it ends at top + 80,
// exactly where the button row begins. Taller ones start 16 below the top.
float KinderDialogTextTop(int style, float top, int height, int t) {
    switch (style) {
    case 0: return top + height / 2.0f - t / 2.0f;
    case 1: return height > 128 ? top + 16.0f : top + height / 2.0f - t + 16.0f;
    default: return top + 80.0f;
    }
}

namespace kinder_class {

// The timer serves both the opening and the closing count, and closing takes precedence in
// DialogExec.
struct DialogWork {
    std::uint16_t flags; // 0x200 opening, 0x100 closing
    std::uint8_t style;
    std::int16_t timer;
};

// Runs a dialog's opening and closing counts. AL_KinderDialogClose sets the timer to 15, so the
// text, panel and buttons go after ten steps and the empty task follows five steps later.
void DialogExec(Task* task) {
    auto* d = static_cast<DialogWork*>(task->userData.pointer);
    if (!d) return;
    if (d->flags & 0x100) {
        --d->timer;
        if (d->timer == 5) TaskFreeChildren(task);
        if (d->timer <= 0) TaskMarkFree(task);
    } else if (d->flags & 0x200) {
        if (--d->timer <= 0) d->flags &= ~0x200;
    }
}

void DialogDest(Task* task) {
    TaskFreeChildren(task);
    delete static_cast<DialogWork*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

// A negative message number means the caller supplies the text itself, and flag 4 is then added to
// the usual 10.
KinderTextDesc DialogText(int message, const char* text) {
    KinderTextDesc t{};
    t.flags = message < 0 ? 14 : 10;
    t.message = message;
    t.text = text;
    t.colour = t.litColour = 0xFF000000u;
    t.x = 320.0f;
    t.y = 240.0f;
    t.depth = -1.2f;
    t.scale = 1.0f;
    t.maxWidth = 336.0f;
    return t;
}

} // namespace kinder_class

// Builds a dialog centred on y = 240. The panel's height depends on the wrapped text, so a first
// label is made only to be measured, then freed, and the real one follows once the layout is
// known. For a YES/NO box with text 40 high, the panel is 128 high from y = 176, the text starts
// at 216 and the buttons at 256. The watched byte is handed to the buttons and must outlive the
// dialog.
Task* AL_KinderDialogCreate(Task* parent, int message, const char* text, int style, std::uint8_t* watched,
                            int openingTime) {
    using namespace kinder_class;
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(0, DialogExec, parent);
    if (!task) return nullptr;
    task->userData.pointer = new DialogWork{0x200, static_cast<std::uint8_t>(style), static_cast<std::int16_t>(openingTime)};
    task->destructor = DialogDest;
    const KinderTextDesc desc = DialogText(message, text);
    int t = 0;
    if (Task* measure = AL_KinderPMessageCreate(task, &desc)) {
        t = static_cast<int>(AL_KinderLabelOf(measure)->height);
        TaskFree(measure);
    }
    const int H = KinderDialogHeight(style, t);
    const float top = 240.0f - H / 2.0f;
    KinderWindowDesc panel{};
    panel.x = 144.0f;
    panel.y = top;
    panel.depth = -1.8f;
    panel.width = 352.0f;
    panel.height = static_cast<float>(H);
    ALO_KinderPanelCreate(task, style, &panel);
    // The label is made at the default position and moved here, since its place depends on the
    // panel height worked out above.
    if (KinderLabel* label = AL_KinderLabelOf(AL_KinderPMessageCreate(task, &desc)))
        label->y = KinderDialogTextTop(style, top, H, t);
    KinderWindowDesc button{};
    button.depth = -1.7f;
    button.width = 96.0f;
    button.height = 32.0f;
    button.flags = 1;
    button.watched = watched;
    button.y = top + H - 48.0f;
    if (style == 1) {
        button.litColour = 0xFF0050A7u;
        button.x = 168.0f;
        ALO_KinderTextButtonCreate(task, 0, &button, TextLanguage == 5 ? "S\xCC" : "YES");
        button.x = 376.0f;
        ALO_KinderTextButtonCreate(task, 1, &button, "NO");
    } else if (style == 2) {
        button.litColour = 0xFF988E00u;
        button.x = 272.0f;
        ALO_KinderTextButtonCreate(task, 0, &button, "OK");
    }
    return task;
}

// Starts the closing count and returns while the task still exists. Callers drop their pointer
// straight away, because the dialog frees itself later. Null and dying dialogs are accepted.
void AL_KinderDialogClose(Task* dialog) {
    if (!dialog || TaskIsDying(dialog)) return;
    auto* d = static_cast<kinder_class::DialogWork*>(dialog->userData.pointer);
    if (!d) return;
    d->flags |= 0x100;
    d->timer = 15;
}

// ---- Pupil list ------------------------------------------------------------------------------------

const KinderSprite KinderClassSpriteTable[15] = {
    {16, 32, 0, 0, 152, 8, 168, 40, 1, 32},  {1, 32, 0, 0, 176, 8, 192, 40, 1, 32},  {16, 32, 0, 0, 200, 8, 216, 40, 1, 32},
    {16, 1, 0, 0, 152, 48, 168, 64, 1, 32},  {1, 1, 0, 0, 176, 48, 192, 64, 1, 32},  {16, 1, 0, 0, 200, 48, 216, 64, 1, 32},
    {16, 16, 0, 0, 152, 72, 168, 88, 1, 32}, {1, 16, 0, 0, 176, 72, 192, 88, 1, 32}, {16, 16, 0, 0, 200, 72, 216, 88, 1, 32},
    {32, 24, 0, 0, 224, 8, 256, 32, 1, 32},  {1, 24, 0, 0, 248, 8, 256, 32, 1, 32},  {32, 24, 0, 0, 224, 48, 256, 72, 1, 32},
    {1, 1, 0, 0, 96, 72, 104, 96, 0, 34},    {24, 24, 0, 0, 128, 232, 152, 255, 0, 32},
    {24, 24, 0, 0, 152, 232, 176, 255, 0, 32},
};

namespace kinder_class {

// The watched pointer leads to the caller's cursor, or to the spare field below when there is
// none. In that case the items point into this struct.
struct ListWork {
    std::uint8_t count;
    float x, y;
    std::int8_t* watched;
    std::int8_t spare;
};

// The finished mark is a copy taken at creation, but the slot pointer leads into the classroom's
// live slots. The list therefore has to be closed and rebuilt whenever the slots change.
struct ItemWork {
    std::uint8_t id;
    std::uint16_t flags; // 0x100 lit
    std::int32_t angle;
    const KinderPupil* slot;
    const std::int8_t* watched;
    std::uint8_t finished;
    float x, y, depth, scale, amplitude;
};

void Draw(int row, float x, float y, float sx, float sy, float depth) {
    KinderDrawSprite(KinderClassSpriteTable[row], x, y, sx, sy, depth, "kinder.pupils");
}

void ListDisplay(Task* task) {
    const auto* l = static_cast<const ListWork*>(task->userData.pointer);
    if (!l) return;
    // Each pupil takes 56 units of height, and an empty list keeps 32 so the frame does not
    // collapse. Three pupils give 168, which stretches the sides and pushes the lower edge down.
    const float H = l->count ? 56.0f * l->count : 32.0f, y = l->y;
    KinderSetSpriteColor(0xFFFFFFFFu);
    Draw(0, 32, y, 1, 1, -2.4f);
    Draw(2, 224, y, 1, 1, -2.4f);
    Draw(1, 44, y, 184, 1, -2.4f);
    Draw(3, 32, y + 24, 1, H + 10, -2.42f);
    Draw(5, 224, y + 24, 1, H + 10, -2.42f);
    Draw(6, 32, y + 30 + H, 1, 1, -2.42f);
    Draw(8, 224, y + 30 + H, 1, 1, -2.42f);
    Draw(7, 46, y + 30 + H, 180, 1, -2.42f);
    KinderSetSpriteColor(0xFFCEF3D4u);
    Draw(12, 40, y + 32, 192, H, -2.99f);
    // The sprite colour is shared by all drawers, so it is put back to 0 to keep this tint off
    // later sprites.
    KinderSpriteColour = 0;
}

void ListDest(Task* task) {
    // The items must go before the ListWork is deleted, because their watched pointer may lead to
    // its spare field.
    TaskFreeChildren(task);
    delete static_cast<ListWork*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

// Follows the cursor: the item whose id it holds becomes lit and wobbles briefly in size. Losing
// the cursor clears the light and restores the plain size at once, even in mid-wobble.
void ItemExec(Task* task) {
    auto* it = static_cast<ItemWork*>(task->userData.pointer);
    if (!it || !it->watched) return;
    const bool chosen = *it->watched == static_cast<std::int8_t>(it->id);
    if (!(it->flags & 0x100)) {
        if (chosen) {
            it->flags |= 0x100;
            it->amplitude = 0.1f;
        }
        return;
    }
    if (it->amplitude > 0.0f) {
        // 0x8000 is half a turn, so each step adds 45 degrees. The first step gives a scale of
        // about 1.07 and the second 1.09. The amplitude shrinks by a tenth each step, and after 22
        // steps it falls below 0.01 and the wobble ends at exactly 1.
        it->angle += 0x2000;
        it->scale = 1.0f + std::sin(static_cast<float>(it->angle) * (3.14159265f / 32768.0f)) * it->amplitude;
        it->amplitude *= 0.9f;
        if (it->amplitude < 0.01f) {
            it->angle = 0;
            it->amplitude = 0.0f;
            it->scale = 1.0f;
        }
    }
    if (!chosen) {
        it->flags &= ~0x100;
        it->scale = 1.0f;
        it->angle = 0;
    }
}

void ItemDisplay(Task* task) {
    const auto* it = static_cast<const ItemWork*>(task->userData.pointer);
    if (!it) return;
    const float s = it->scale, d = it->depth, y = it->y;
    KinderSpriteColour = 0;
    // The plate scales about its centre, x = 136. At scale 1 it runs from 32 to 240, the width of
    // the list's frame. The middle piece starts 2 units under the left end and runs 6 under the
    // right one, so no gap shows while it wobbles.
    Draw(9, 136 - 104 * s, y + 4, s, s, d + 0.01f);
    Draw(11, 136 + 104 * s - 32 * s, y + 4, s, s, d + 0.01f);
    Draw(10, 136 - 104 * s + 32 * s - 2, y + 4, 208 * s - 56 * s, s, d + 0.01f);
    if (it->flags & 0x100) {
        KinderSetSpriteColor(0x7FFFFFFFu);
        Draw(12, 48, y + 32, 176, 24, d);
        KinderSpriteColour = 0;
    }
    Draw(it->finished ? 13 : 14, 46, y + 34, 1, 1, d + 0.02f);
    // The name is read from the pet's record on each draw. Without a record the plate is drawn
    // nameless.
    const std::uint8_t* r = it->slot ? it->slot->record : nullptr;
    if (r) AL_DrawNameStr(-1, r + 18, 66, y + 32, 22, 0xFFFFFFFFu, 0);
    KinderSpriteColour = 0;
}

void ItemDest(Task* task) {
    TaskFreeChildren(task);
    delete static_cast<ItemWork*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

} // namespace kinder_class

// Makes one row of the list. An empty slot gets no row and returns null. The slot and the cursor
// are kept by pointer, so both must outlive the item, and id must be the cursor value that selects
// this row.
Task* AL_KinderPupilItemCreate(Task* list, float x, float y, float depth, const KinderPupil* slot,
                               const std::int8_t* cursor, int id) {
    using namespace kinder_class;
    if (!list || !slot || slot->lesson < 0) return nullptr;
    Task* task = TaskCreateChild(0, ItemExec, list);
    if (!task) return nullptr;
    auto* it = new ItemWork{};
    it->id = static_cast<std::uint8_t>(id);
    it->slot = slot;
    it->watched = cursor;
    it->finished = slot->finished;
    it->x = x;
    it->y = y;
    it->depth = depth + 0.01f;
    it->scale = 1.0f;
    task->userData.pointer = it;
    task->display = ItemDisplay;
    task->destructor = ItemDest;
    KinderTextDesc t{};
    t.flags = 10;
    t.message = KinderLessonNameMessage(slot->lesson);
    t.colour = t.litColour = 0xFFFFFFFFu;
    t.x = 136.0f;
    t.y = y + 14.0f;
    t.depth = it->depth + 0.03f;
    t.scale = 0.9f;
    t.maxWidth = 176.0f;
    AL_KinderPMessageCreate(task, &t);
    return task;
}

// Builds the frame, its heading and one row for each occupied slot. With four pupils everything
// starts 16 higher to make room. Rows begin 32 below the list's top in both layouts. An empty slot
// leaves its 56-unit gap, which keeps row numbers equal to seat numbers.
Task* AL_KinderPupilListCreate(Task* parent, const KinderPupil* slots, int count, std::int8_t* cursor) {
    using namespace kinder_class;
    if (!parent || !slots) return nullptr;
    if (count < 0) count = 0;
    if (count > 4) count = 4;
    Task* task = TaskCreateChild(0, EmptyFunc, parent);
    if (!task) return nullptr;
    auto* l = new ListWork{};
    l->count = static_cast<std::uint8_t>(count);
    l->x = 32.0f;
    l->y = count == 4 ? 96.0f : 112.0f;
    l->spare = -1;
    // Without a cursor the items watch the spare value -1, which matches no id, so no row lights
    // up.
    l->watched = cursor ? cursor : &l->spare;
    task->userData.pointer = l;
    task->display = ListDisplay;
    task->destructor = ListDest;
    KinderTextDesc t{};
    t.flags = 10;
    t.message = 120;
    t.colour = t.litColour = 0xFFFFFFFFu;
    t.x = 136.0f;
    t.y = l->y + 16.0f;
    t.depth = -2.0f;
    t.scale = 1.0f;
    t.maxWidth = 192.0f;
    AL_KinderPMessageCreate(task, &t);
    const float y0 = count == 4 ? 128.0f : 144.0f;
    for (int i = 0; i < count; ++i) AL_KinderPupilItemCreate(task, 32.0f, y0 + 56.0f * i, -2.0f, &slots[i], l->watched, i);
    return task;
}

// ---- Shared screen drawers -------------------------------------------------------------------------

void AL_KinderDrawTitleBar() {
    const std::uint32_t c = AL_KinderTitleColour;
    DrawSpriteRect2D({32, 64, 49, 102, 0, 512, 0, 1760}, c, 0, -3.0f);
    DrawSpriteRect2D({64, 575, 64, 102, 512, 2048, 0, 1760}, c, 0, -3.0f);
    DrawSpriteRect2D({575, 607, 64, 102, 2048, 2560, 0, 1760}, c, 0, -3.0f);
    DrawSpriteRect2D({35, 75, 51, 99, 0, 2560, 0, 1760}, 0xFFFFFFFFu, 0, -2.9f);
    // Language 0 has the large and the small title in the opposite texture order from the others.
    const int big = TextLanguage == 0 ? 2 : 3, small = TextLanguage == 0 ? 3 : 2;
    // Each title takes 682 units of the texture's height, so six rows fit in 4096. The classroom's
    // index 4 covers 2728 to 3410.
    const auto row = static_cast<std::int16_t>(AL_KinderTitleIndex * 682);
    DrawSpriteRect2D({87, 327, 70, 102, 0, 4096, row, static_cast<std::int16_t>(row + 682)}, 0xFFFFFFFFu, big, -2.9f);
    DrawSpriteRect2D({455, 595, 74, 96, 0, 4096, row, static_cast<std::int16_t>(row + 682)}, 0xFFFFFFFFu, small, -2.9f);
}

// Covers the visible width of the screen, which is symmetrical about x = 320. The fade fills the
// lowest byte of the colour, so it is held at 255; 256 would spill into the next byte.
void AL_KinderDrawScreenShade(std::uint16_t fade) {
    const float left = KinderVisibleLeft();
    DrawColorRect2D(fade > 255 ? 255u : fade, left, 640.0f - left, 0.0f, 480.0f, -1000.0f);
}

// Draws up to four panels as the flags ask: 0 the wide lower box, 1 the narrow lower box, and 2
// and 3 the upper bar with one of two captions. Both captions share the same place, so setting
// both flags draws one over the other.
void AL_KinderDrawPanels(const std::uint8_t flags[4]) {
    constexpr std::uint32_t Red = 0x99282FFFu;
    // The lower edge is drawn in three pieces with ends fixed at 16 units, so only the middle
    // stretches with the box's width and the corners keep their shape.
    const auto box = [](std::int16_t l, std::int16_t r) {
        DrawSpriteRect2D({l, r, 364, 404, 0, 2560, 0, 1760}, Red, 0, -3.0f);
        DrawSpriteRect2D({l, static_cast<std::int16_t>(l + 16), 404, 436, 0, 512, 0, 1760}, Red, 0, -3.0f);
        DrawSpriteRect2D({static_cast<std::int16_t>(l + 16), static_cast<std::int16_t>(r - 16), 404, 436, 512, 2048, 0, 1760},
                         Red, 0, -3.0f);
        DrawSpriteRect2D({static_cast<std::int16_t>(r - 16), r, 404, 436, 2048, 2560, 0, 1760}, Red, 0, -3.0f);
    };
    if (flags[0]) box(32, 428);
    if (flags[1]) box(444, 608);
    for (int caption = 0; caption < 2; ++caption) {
        if (!flags[2 + caption]) continue;
        DrawSpriteRect2D({32, 48, 44, 80, 0, 512, 0, 1760}, Red, 0, -3.0f);
        DrawSpriteRect2D({48, 592, 44, 80, 512, 2048, 0, 1760}, Red, 0, -3.0f);
        DrawSpriteRect2D({592, 608, 44, 80, 2048, 2560, 0, 1760}, Red, 0, -3.0f);
        const std::int16_t v0 = caption == 0 ? 1544 : 3592, v1 = caption == 0 ? 2040 : 4088;
        DrawSpriteRect2D({54, 310, 49, 81, 0, 4096, v0, v1}, 0xFFFFFFFFu, TextLanguage == 0 ? 2 : 3, -2.9f);
    }
}

// Moves the current matrix to the 3D point behind a screen position. It does not push the matrix,
// so the caller has to save and restore it.
void TranslateToScreenPoint(float x, float y, float depth) {
    const float screen[3] = {x, y, depth};
    float at[3];
    AL_ScreenPosTo3D(screen, at);
    kwTranslateMatrix(kwGetCurrentMatrix(), at[0], at[1], at[2]);
}

// Draws nothing if the model is not in the data library or no frame is given. The push and pop
// leave the caller's matrix as it was.
void AL_KinderDrawMotionModel(const float* frame) {
    KwObject* object = DataDllLookupBasicObject("object_al_kinder_motion");
    if (!object || !frame) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), -2.4f, 3.4f, -9.0f);
    kwDrawBasicTree(object);
    kwPopMatrixStack();
}

// ---- Classmates ------------------------------------------------------------------------------------

namespace kinder_class {

// Background pets that fill the room. They have no slot and no seat in the class record; the seat
// here only picks their place on the floor.
struct Classmate {
    std::uint8_t seat;
    std::int32_t heading;
    Task* pet;
    std::int16_t frames;
};

constexpr int ClassmateMotions[13] = {311, 325, 340, 355, 349, 389, 387, 391, 92, 573, 289, 472, 88};

// Masking to 15 bits keeps the fraction below 1, so the pick stays within 0 to 12. A random value
// of 16384 gives 6.5, cut to 6, which is motion 387.
int ClassmateMotion() {
    const int pick = static_cast<int>((std::rand() & 0x7FFF) / 32768.0f * 13.0f);
    return ClassmateMotions[pick < 13 ? pick : 12];
}

void ClassmateExec(Task* task) {
    auto* c = static_cast<Classmate*>(task->userData.pointer);
    if (!c) return;
    if (--c->frames <= 0) {
        if (c->pet && !TaskIsDying(c->pet)) AL_MotionRequestOver(c->pet, ClassmateMotion(), 30);
        // The next wait is 3600 to just under 6000 steps, drawn anew each time so the classmates
        // do not move in unison. The value fits the 16-bit counter.
        c->frames = static_cast<std::int16_t>(((std::rand() & 0x7FFF) / 32768.0f * 40.0f + 60.0f) * 60.0f);
    }
}

// The Classmate holds the only pointer to its pet here, so the pet is released before the struct
// is deleted.
void ClassmateDest(Task* task) {
    auto* c = static_cast<Classmate*>(task->userData.pointer);
    if (c && c->pet && !TaskIsDying(c->pet)) TaskMarkFree(c->pet);
    delete c;
    task->userData.pointer = nullptr;
}

} // namespace kinder_class

// Creates a pet without a save record at one of four fixed places, turned by a random heading from
// -8192 to just under 8192, and a task that changes its motion now and then. If the task cannot be
// made, the pet is released again so it is not left without an owner.
Task* AL_KinderClassmateCreate(Task* parent, int seat) {
    using namespace kinder_class;
    static constexpr float Seats[4][3] = {{-18, 0, 8}, {10, 0, 12}, {-7, 0, -6}, {-2, 0, 6}};
    if (!parent || seat < 0 || seat > 3) return nullptr;
    const auto heading = static_cast<std::int32_t>((std::rand() & 0x7FFF) / 32768.0f * 16384.0f - 8192.0f);
    Task* pet = CreateLumo(nullptr, 0, nullptr, Seats[seat], heading);
    if (!pet) return nullptr;
    if (PetWork* w = AL_PetWorkOf(pet)) w->flags &= ~(0x8u | 0x2u | 0x10u | 0x20u | 0x20000u);
    AL_MotionRequest(pet, ClassmateMotion());
    Task* task = TaskCreateChild(0, ClassmateExec, parent);
    if (!task) {
        TaskMarkFree(pet);
        return nullptr;
    }
    task->userData.pointer = new Classmate{static_cast<std::uint8_t>(seat), heading, pet, 3600};
    task->destructor = ClassmateDest;
    return task;
}

// ---- The classroom ---------------------------------------------------------------------------------

namespace kinder_class {

void Show(int message) { AL_KinderBarShow(message); }

// A return phase of -1 means "use the fallback". Phases 2 and 3 make that choice when their dialog
// is dismissed.
void SetPhase(KinderClassroom* k, int phase, int back, int fallback) {
    k->phase = static_cast<std::int8_t>(phase);
    k->returnPhase = static_cast<std::int8_t>(back);
    k->fallbackPhase = static_cast<std::int8_t>(fallback);
}

// Overwrites the dialog pointer, so an earlier dialog must already be closed. All dialogs share
// the one answer byte.
void OpenDialog(KinderClassroom* k, int message, const char* text, int style, int opening) {
    k->dialog = AL_KinderDialogCreate(k->main, message, text, style, &k->answer, opening);
}

// Frees the list at once, not at the end of the frame. MainMenu makes a new one when its input
// delay next runs out.
void ClosePupilList(KinderClassroom* k) {
    if (k->pupilList && !TaskIsDying(k->pupilList)) TaskFree(k->pupilList);
    k->pupilList = nullptr;
}

// Phase 0, run once. It lays out the message bar, the title, today's lesson and the three menu
// buttons, which all watch menuChoice. The lesson is fixed from the play time read on entry, so it
// does not change while the player is inside.
void BuildScreen(KinderClassroom* k) {
    Task* main = k->main;
    AL_KinderMessageBarCreate(main);
    KinderWindowDesc title{328, 112, -13, 0xFFF21C03u, 288, 72, 3, 6, 0xFF000000u, 1.0f, 0, 0, 0, 0, 0, nullptr};
    ALO_KinderWindowCreate(main, &title);
    KinderTextDesc t{};
    t.flags = 10;
    t.message = 118;
    t.colour = t.litColour = 0xFFFFFFFFu;
    t.x = title.x + title.width / 2.0f;
    t.y = title.y + 16.0f;
    t.depth = title.depth + 0.5f;
    t.scale = 1.0f;
    t.maxWidth = title.width;
    AL_KinderPMessageCreate(main, &t);
    KinderWindowDesc lesson{344, 144, -12, 0xFFFFCE9Du, 256, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr};
    ALO_KinderButtonCreate(main, 0, &lesson);
    k->today = static_cast<std::uint8_t>(KinderTodayLesson(k->playTime));
    t.message = KinderLessonNameMessage(k->today);
    t.colour = t.litColour = 0xFF000000u;
    t.x = lesson.x + lesson.width / 2.0f;
    t.y = lesson.y + lesson.height / 2.0f;
    t.depth = lesson.depth + 0.5f;
    t.maxWidth = lesson.width - 2.0f;
    AL_KinderPMessageCreate(main, &t);
    KinderWindowDesc menu{328, 192, -13, 0xFFFFAE23u, 288, 152, 3, 5, 0xFFF21C03u, 1.0f, 0, 0, 0, 0, 0, nullptr};
    ALO_KinderWindowCreate(main, &menu);
    for (int i = 0; i < 3; ++i) {
        KinderWindowDesc b{344, 208.0f + 42.0f * i, -12, 0xFFD9941Eu, 256, 32, 1, 0, 0, 0, 0, 0, 0, 0,
                           0xFFF21C03u, &k->menuChoice};
        ALO_KinderButtonCreate(main, static_cast<std::uint8_t>(i), &b);
        KinderTextDesc l{};
        // The exit entry uses its own text instead of a message number, so it needs flag 4 as
        // well.
        l.flags = i == 2 ? 15 : 11;
        l.value = static_cast<std::uint8_t>(i);
        l.colour = 0xFF595959u;
        l.litColour = 0xFFFFFFFFu;
        l.message = i == 0 ? 126 : 127;
        l.text = TextLanguage == 5 ? "ESCI" : "EXIT";
        l.watched = &k->menuChoice;
        l.x = b.x + b.width / 2.0f;
        l.y = b.y + b.height / 2.0f;
        l.depth = b.depth + 0.5f;
        l.scale = 1.0f;
        l.maxWidth = b.width - 2.0f;
        AL_KinderPMessageCreate(main, &l);
    }
    Show(65);
    // The delay must not be zero: MainMenu builds the pupil list only on the step that counts it
    // down to 0.
    k->inputDelay = 20;
    k->phase = 1;
}

// Puts the carried pet in the first free seat. MainMenu has already checked that the pet can be
// enrolled, that the class has room and that the lesson is not yet learnt. Slot, class record and
// the pet's seat byte are all written before AL_SaveDataFinish, because the next visit rebuilds
// the class from them.
void Enrol(KinderClassroom* k) {
    const int seat = KinderClassCount(k->classRecord);
    if (seat >= 4) return;
    Task* pet = k->carried;
    KinderPupil& slot = k->slots[seat];
    int part = 0;
    // Only the part is wanted here. If today's lesson is 20 and its parts 0 and 1 are learnt, part
    // 2 is taught and the stored code is 22.
    AL_KinderLessonLearnt(pet, k->today, &part);
    slot = {k->today, k->today == 20 || k->today == 30 ? part : 0, 0, pet, RecordOf(pet)};
    if (PetWork* w = AL_PetWorkOf(pet)) w->flags = (w->flags & ~(0x2u | 0x10u | 0x20u | 0x20000u)) | 0x2000u;
    std::uint8_t* c = k->classRecord;
    c[seat] = static_cast<std::uint8_t>(static_cast<std::int8_t>(KinderLessonCode({slot.lesson, slot.part})));
    // Uses the play time of this moment, not the one read on entry, so time spent in the room
    // beforehand does not count towards the lesson.
    GardenPut32(c + 4 + 4 * seat, PlayTime());
    c[21 + seat] = 0;
    AL_KinderSetRecordByte132(pet, static_cast<std::int8_t>(seat));
    if (TaskWork* player = PlayerTaskWorks[0]) PlayerReleaseHeldObject(0, player);
    k->count = static_cast<std::uint8_t>(seat + 1);
    c[20] = k->count;
    // The pet now belongs to its slot. Leaving it here as well would make MainDest hand it on as
    // the carried pet.
    k->carried = nullptr;
    k->notice = 85;
    Sound(0x1005);
    AL_SaveDataFinish();
    ClosePupilList(k);
    k->inputDelay = 20;
    SetPhase(k, 5, -1, 1);
}

// Takes a finished pupil out of the class. The slot is copied first because KinderClassCloseUp
// overwrites it. The text is made before anything is changed, so if that fails the class stays as
// it was and the menu returns.
void Graduate(KinderClassroom* k, int seat) {
    KinderPupil pupil = k->slots[seat];
    char* text = nullptr;
    if (AL_KinderGraduationText(pupil.lesson, &text)) {
        OpenDialog(k, -1, text, 0, 30);
        AL_KinderTextFree(text);
    } else {
        k->pupilCursor = -1;
        k->inputDelay = 20;
        k->phase = 1;
        return;
    }
    AL_KinderLessonSetLearntOf(pupil.record, pupil.lesson, pupil.part);
    // 0xFF is -1 when read as signed and matches no seat, so the pet is no longer taken for a
    // pupil.
    if (pupil.record) pupil.record[132] = 0xFF;
    AL_SaveDataFinish();
    Sound(0x1005);
    // The player takes the pupil along only with empty hands. Otherwise message 135 is shown and
    // just the pet's task goes; the learnt lesson is already in its record.
    if (!k->carried && CarryObjectCategory < 0) {
        k->carried = pupil.pet;
    } else {
        Show(135);
        if (pupil.pet && !TaskIsDying(pupil.pet)) TaskMarkFree(pupil.pet);
    }
    // The count must still be the old one here, since the close-up needs it to find the last seat
    // and then lowers it itself. The list is closed in the same step because its items point at
    // the slots that have just moved.
    KinderClassCloseUp(k->classRecord, k->slots, KinderClassCount(k->classRecord), seat);
    k->count = static_cast<std::uint8_t>(KinderClassCount(k->classRecord));
    ClosePupilList(k);
    SetPhase(k, 2, -1, 1);
    k->inputDelay = 20;
}

// Phase 1. Input is ignored while the delay runs, and the list of pupils appears as it ends. Entry
// 0 enrols the carried pet, 1 takes a pupil back and 2 leaves.
void MainMenu(KinderClassroom* k, std::uint32_t pressed, std::uint32_t menu) {
    if (k->inputDelay > 0) {
        if (--k->inputDelay == 0 && !k->pupilList && k->count > 0) {
            k->pupilCursor = -1;
            k->pupilList = AL_KinderPupilListCreate(k->main, k->slots, k->count, &k->pupilCursor);
        }
        return;
    }
    if (((menu & 0x20) && k->menuCursor < 2) || ((menu & 0x10) && k->menuCursor > 0)) {
        k->menuCursor = static_cast<std::uint8_t>(k->menuCursor + ((menu & 0x20) ? 1 : -1));
        k->menuChoice = k->menuCursor;
        static constexpr int Messages[3] = {66, 83, 0};
        Show(Messages[k->menuChoice]);
        Sound(0x8000);
    }
    // The back button first jumps to the exit entry and leaves only when that is already chosen,
    // so one stray press does not end the visit.
    if (pressed & 0x02) {
        if (k->menuChoice == 2) {
            Show(-1);
            k->inputDelay = 60;
            Sound(0x102A);
            k->phase = 7;
            return;
        }
        Sound(0x100A);
        Show(0);
        k->menuCursor = k->menuChoice = 2;
        k->inputDelay = 5;
    }
    if (!(pressed & 0x04)) return;
    if (k->menuChoice == 2) {
        Show(-1);
        k->inputDelay = 60;
        Sound(0x102A);
        k->phase = 7;
    } else if (k->menuChoice == 1) {
        if (k->count == 0) return;
        OpenDialog(k, 88, nullptr, 1, 20);
        Sound(0x1007);
        k->returnPhase = k->phase;
        k->phase = 3;
    } else {
        const std::uint8_t* r = RecordOf(k->carried);
        int part = 0;
        // Empty hands and a record of type 1 get the same refusal. The order of the checks decides
        // which message shows: a full class is reported before a lesson already learnt.
        if (!r || r[PetOff::Type] == 1) {
            Show(121);
            Sound(0x8009);
        } else if (k->count >= 4) {
            OpenDialog(k, 81, nullptr, 2, 20);
            Show(80);
            k->inputDelay = 20;
            Sound(0x100A);
            SetPhase(k, 2, k->phase, 1);
        } else if (AL_KinderLessonLearntOf(r, k->today, &part)) {
            // The message follows the kind of lesson: 0 to 4 give 72, 5 to 12 give 76, 30 gives 74
            // and 20 gives 78.
            const int m = k->today <= 4 ? 72 : k->today <= 14 ? 76 : k->today == 30 ? 74 : 78;
            OpenDialog(k, m, nullptr, 2, 20);
            Sound(0x8009);
            SetPhase(k, 2, -1, 1);
        } else {
            k->answer = 0;
            OpenDialog(k, 68, nullptr, 1, 20);
            Sound(0x1007);
            k->returnPhase = k->phase;
            k->phase = 3;
        }
    }
}

// The room's state machine: 0 builds the screen, 1 is the menu, 2 waits for a box to be dismissed,
// 3 asks YES or NO, 4 chooses a pupil, 5 brings up the enrolment notice and 7 leaves. Phase 8 has
// no case, so the room then idles until it is torn down.
void MainStep(KinderClassroom* k) {
    const std::uint32_t pressed = KinderPressed(), menu = MenuPressed[0];
    // The exit signal lasts for a single step, so AlgKinderClExec has to see it before this runs
    // again.
    k->exitSignal = 0;
    switch (k->phase) {
    case 0: BuildScreen(k); break;
    case 1: MainMenu(k, pressed, menu); break;
    case 2:
        if (k->inputDelay > 0) {
            --k->inputDelay;
        } else if (pressed & 0x06) {
            k->inputDelay = 20;
            AL_KinderDialogClose(k->dialog);
            k->dialog = nullptr;
            Show(-1);
            // Going back to choosing a pupil brings back its prompt, which the line above has just
            // cleared.
            if (k->returnPhase == 4) Show(91);
            k->phase = k->returnPhase >= 0 ? k->returnPhase : k->fallbackPhase;
            Sound(0x1007);
        }
        break;
    case 3:
        if (k->inputDelay > 0) {
            --k->inputDelay;
            break;
        }
        if (menu & 0x40) {
            k->answer = 0;
            Sound(0x8000);
        }
        if (menu & 0x80) {
            k->answer = 1;
            Sound(0x8000);
        }
        if (pressed & 0x04) {
            AL_KinderDialogClose(k->dialog);
            k->dialog = nullptr;
            k->inputDelay = 20;
            // Answer 1 is NO. After YES the menu entry tells which question was asked, so
            // menuChoice must not change while the box is open.
            if (k->answer == 1) {
                k->phase = k->returnPhase >= 0 ? k->returnPhase : k->fallbackPhase;
                Sound(0x100A);
            } else if (k->menuChoice == 1) {
                Show(91);
                Sound(0x1007);
                k->phase = 4;
            } else {
                Enrol(k);
            }
        } else if (pressed & 0x02) {
            AL_KinderDialogClose(k->dialog);
            k->dialog = nullptr;
            k->inputDelay = 20;
            Sound(0x100A);
            k->phase = k->returnPhase >= 0 ? k->returnPhase : k->fallbackPhase;
        }
        break;
    case 4:
        if (k->inputDelay > 0) {
            --k->inputDelay;
            break;
        }
        if ((menu & 0x10) && k->pupilCursor > 0) {
            --k->pupilCursor;
            Sound(0x8000);
        }
        if ((menu & 0x20) && k->pupilCursor < k->count - 1) {
            ++k->pupilCursor;
            Sound(0x8000);
        }
        if (pressed & 0x02) {
            k->pupilCursor = -1;
            k->inputDelay = 20;
            Sound(0x100A);
            k->phase = 1;
        } else if (pressed & 0x04) {
            // The cursor starts at -1 with no row lit. The first confirm only moves it to the
            // first pupil, and a second one chooses.
            if (k->pupilCursor < 0) {
                k->pupilCursor = 0;
                Sound(0x8000);
            } else if (k->pupilCursor < k->count) {
                AL_KinderDialogClose(k->dialog);
                k->dialog = nullptr;
                if (!k->slots[k->pupilCursor].finished) {
                    OpenDialog(k, 93, nullptr, 2, 20);
                    Sound(0x8009);
                    // The current phase is 4, so dismissing the box returns to the pupil choice
                    // and not to the menu.
                    SetPhase(k, 2, k->phase, 1);
                } else {
                    Graduate(k, k->pupilCursor);
                }
            }
        }
        break;
    // Separates the question from the notice after enrolling. The 20 steps of delay outlast the 15
    // the old dialog takes to close, so the two boxes do not overlap.
    case 5:
        if (k->inputDelay > 0) {
            --k->inputDelay;
        } else if (k->notice == 85) {
            OpenDialog(k, 85, nullptr, 0, 30);
            k->notice = 0;
            k->inputDelay = 20;
            SetPhase(k, 2, -1, 1);
        }
        break;
    case 7:
        if (k->inputDelay > 0) --k->inputDelay;
        // The 60 steps of leaving can be cut short with the confirm button.
        if (k->inputDelay == 0 || (pressed & 0x04)) {
            // Hands the carried pet to the kindergarten and clears it here, so that MainDest does
            // not move it to the player as it would on an unplanned exit.
            AlgKinder.carriedPet = k->carried;
            k->carried = nullptr;
            k->phase = 8;
            k->exitSignal = 6;
            if (MusicWork && MusicWork->player) StreamStop(0);
            BgmChange("lumo_k_m.adx");
            // A negative counter switches Music off, so it cannot start a song over the track just
            // requested.
            k->musicCounter = -1;
        }
        break;
    default: break;
    }
}

// Starts one of six songs at random after ten steps in a row without a music player. A playing
// track resets the count, which rides over the short gap while a new stream starts.
void Music(KinderClassroom* k) {
    if (k->musicCounter < 0) return;
    const bool playing = MusicWork && MusicWork->player;
    if (playing) {
        k->musicCounter = 0;
        return;
    }
    if (++k->musicCounter >= 10) {
        static const char* Songs[6] = {"lumo_k_sing_hero1.adx", "lumo_k_sing_hero2.adx", "lumo_k_sing_hero3.adx",
                                       "lumo_k_sing_dark1.adx", "lumo_k_sing_dark2.adx", "lumo_k_sing_dark3.adx"};
        int pick = static_cast<int>((std::rand() & 0x7FFF) / 32768.0f * 6.0f);
        if (pick > 5) pick = 5;
        BgmChange(Songs[pick]);
        k->musicCounter = 0;
    }
}

void MainExec(Task*) {
    KinderClassroom* k = AL_KinderClassroom;
    if (!k) return;
    Music(k);
    MainStep(k);
}

// Tears the room down on a normal exit or an early one. The children go first: buttons, dialogs
// and list items hold pointers into the classroom object, so it is deleted only after them.
void MainDest(Task* task) {
    KinderClassroom* k = AL_KinderClassroom;
    TaskFreeChildren(task);
    if (k) {
        // Reached with a pet still set only if phase 7 did not finish. The pet is handed on and
        // placed at the player.
        if (k->carried && !TaskIsDying(k->carried)) {
            AlgKinder.carriedPet = k->carried;
            if (TaskWork* player = PlayerTaskWorks[0])
                if (PetWork* w = AL_PetWorkOf(k->carried)) w->head.position = player->position;
        }
        if (k->classRecord) k->classRecord[20] = k->count;
        // Only the pupils' tasks are removed. Their seat bytes stay in the save, and the next
        // visit creates them again from those.
        for (KinderPupil& p : k->slots)
            if (p.pet && p.pet != k->carried && !TaskIsDying(p.pet)) TaskMarkFree(p.pet);
        if (k->cameraLevel > 0) CameraReleaseMode(0, k->cameraLevel);
        delete k;
    }
    AL_KinderClassroom = nullptr;
    if (LandManagerTask) LandManagerKill();
}

} // namespace kinder_class

// Sets up the room and rebuilds the class from the save. The new object is zeroed, so it starts in
// phase 0 and the first step builds the screen. If the land is not in the data library, the room
// still runs without it.
Task* AlgKinderClMainCreate(Task* parent) {
    using namespace kinder_class;
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(0, MainExec, parent);
    if (!task) return nullptr;
    task->destructor = MainDest;
    if (LandTable* land = DataDllLookupLandTable("objLandTableKinderCl")) LandManagerInitLit(land);
    else RuntimeDiagnostic("Kindergarten: the data library holds no \"objLandTableKinderCl\"; the classroom has no land.\n");
    auto* k = new KinderClassroom{};
    AL_KinderClassroom = k;
    k->main = task;
    AL_KinderSetCamera(0.0f, 10.0f, 45.0f);
    // Takes the camera level above the current top one. If that is outside 1 to 15 or refused, -1
    // is kept, so MainDest releases no level that was not taken.
    k->cameraLevel = CameraTopLevel(0) + 1;
    if (k->cameraLevel < 1 || k->cameraLevel > 15 || !CameraSetUserFunc(0, k->cameraLevel, AL_KinderCameraFunc))
        k->cameraLevel = -1;
    if (TaskWork* player = PlayerTaskWorks[0]) player->position.y = 100.0f;
    AL_SuspendPlayerOnce();
    AL_KinderTitleIndex = 4;
    AL_KinderTitleColour = 0xF21C03FFu;
    k->returnPhase = -1;
    k->fallbackPhase = 1;
    k->pupilCursor = -1;
    k->carried = AlgKinder.carriedPet;
    k->classRecord = KinderClassRecord();
    k->playTime = kinder_class::PlayTime();
    const int count = KinderClassCount(k->classRecord);
    k->count = static_cast<std::uint8_t>(count);
    for (int seat = 0; seat < 4; ++seat) {
        KinderPupil& slot = k->slots[seat];
        slot = {-1, -1, 0, nullptr, nullptr};
        if (seat >= count) continue;
        // Read as signed, so the empty mark 0xFF becomes -1 and yields no lesson.
        const KinderLesson lesson = KinderLessonOfCode(static_cast<std::int8_t>(k->classRecord[seat]));
        Task* pet = lesson.lesson >= 0 ? AL_KinderCreatePetByMark(seat) : nullptr;
        // A seat without its pet stays an empty slot but is still counted. The seat numbers of the
        // pupils behind it therefore stay right.
        if (!pet) continue;
        if (PetWork* w = AL_PetWorkOf(pet))
            w->flags = (w->flags & ~(0x8u | 0x2u | 0x10u | 0x20u | 0x20000u | 0x200u | 0x80000u)) | 0x2000u;
        slot = {lesson.lesson, lesson.part, static_cast<std::uint8_t>(KinderSeatState(k->classRecord, seat, k->playTime)),
                pet, AL_PetRecordOf(pet)};
    }
    for (int seat = 0; seat < 4; ++seat) AL_KinderClassmateCreate(task, seat);
    return task;
}

void AlgKinderClDisp(Task*) { AL_KinderDrawTitleBar(); }

// On its first run it marks itself through userData and creates the room, and from then on it only
// watches for the end. If the room could not be created, the pointer is null and the change of
// room is requested straight away.
void AlgKinderClExec(Task* task) {
    if (!task->userData.pointer) {
        task->userData.word = 1;
        task->display = AlgKinderClDisp;
        // The bought items' strip stays off over the classroom's menu screen.
        ItemIconSwitch = 0;
        AlgKinderClMainCreate(task);
    }
    if (!AL_KinderClassroom || AL_KinderClassroom->exitSignal >= 5) AlgKinderRequestRoom(1, 3);
}
