// The race's progress and results: places by course progress, the goal and the
// two times, and at the ceremony the prize toy, the medal, the level won, the
// pet's best time, the course record, the race emblems and the podium; the toy
// presenter that shows a won toy.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Misc.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads three base-60 digits, highest first, as one number so that two times can be compared with
// a plain less-than. For example {1, 2, 3} gives 3 + 60 * (2 + 60 * 1) = 3723.
std::uint32_t Frames(const std::uint8_t* t) {
    return t[2] + 60u * (t[1] + 60u * t[0]);
}
// The ceremony takes an all-zero time as no time stored yet; otherwise zero would beat every real
// time.
bool Zero(const std::uint8_t* t) { return t[0] == 0 && t[1] == 0 && t[2] == 0; }

// Byte offsets into a pet record. The best times take three bytes per course, so course 3 starts
// at 0xE0 + 9 = 0xE9; the medals and toys are 16-bit masks.
constexpr std::size_t PetBestTimes = 0xE0, PetMedal = 0xD7, PetMedals = 0x108, PetToys = 0x164;

// Highest level won of a course (signed byte of the race block).
int LevelWon(int course) { return static_cast<std::int8_t>(AL_RaceWorking[RaceLevelB + static_cast<std::size_t>(course)]); }

// Returns early for an emblem already held, so ALR_EmblemEarned is raised only when a new one is
// won.
void SetEmblem(int n) {
    if (SaveBlockLive.gardenEmblems[n]) return;
    SaveBlockLive.gardenEmblems[n] = 1;
    ALR_EmblemEarned = 1;
}

// The single medal byte is overwritten by the latest medal, while the mask keeps the bits of those
// won before.
void Medal(std::uint8_t* record, int medal, int bit) {
    record[PetMedal] = static_cast<std::uint8_t>(medal);
    PetPut16(record, PetMedals, static_cast<std::uint16_t>(PetGet16(record, PetMedals) | (1u << bit)));
}

// Both ends of the course range are included.
bool AllAtLeast(int from, int to, int level) {
    for (int c = from; c <= to; ++c)
        if (LevelWon(c) < level) return false;
    return true;
}

struct PodiumPlace {
    float x, y, z;
};
// Indexed by finishing place from 0. The first three stand at falling heights (-15, -19, -21.5);
// the other five share one height and line up along z.
constexpr PodiumPlace Podium[8] = {{-181.2f, -15.0f, -570.0f}, {-172.3f, -19.0f, -582.0f}, {-171.3f, -21.5f, -558.0f},
                                   {-140.3f, -18.0f, -550.0f}, {-138.3f, -18.0f, -560.0f}, {-137.3f, -18.0f, -570.0f},
                                   {-138.3f, -18.0f, -580.0f}, {-140.3f, -18.0f, -590.0f}};

// ---- Toy presenter ---------------------------------------------------------------------------------

struct ToyPresenterView {
    std::int32_t toy, gardenToy;
    // Grows by 0x200 per executor run. Only the low 16 bits are used, so the turn repeats every
    // 128 runs.
    std::int32_t spin;
    float scale;
};
static_assert(sizeof(ToyPresenterView) <= sizeof(ExtraWork));
ToyPresenterView* ToyOf(Task* task) { return TaskWorkView<ToyPresenterView>(task->extraWork); }

// Steps through wait, grow, hold, shrink and rest. Mode 4 does nothing, so the task stays alive
// but undrawn, its scale being zero.
void ToyPresenterExecutor(Task* task) {
    TaskWork* w = task->work;
    ToyPresenterView* t = ToyOf(task);
    t->spin += 0x200;
    switch (w->mode) {
    case 0:
        if (++w->timer > 570) w->mode = 1;
        break;
    case 1:
        // From zero, the thirteenth step reaches 1.04 and is clamped to 1.
        t->scale += 0.08f;
        if (t->scale > 1.0f) {
            t->scale = 1.0f;
            // The wait left the timer above 570. Without this reset the hold would end at once and
            // the test for 30 would never match, so the music would not start.
            w->timer = 0;
            w->mode = 2;
        }
        break;
    case 2:
        if (++w->timer == 30) {
            BgmSetName("lumo_r_item_get.adx");
            BgmPlay();
        }
        if (w->timer > 330) w->mode = 3;
        break;
    case 3:
        t->scale -= 0.08f;
        if (t->scale < 0.0f) {
            t->scale = 0.0f;
            w->mode = 4;
        }
        break;
    default: break;
    }
}

void ToyPresenterDisplay(Task* task) {
    const TaskWork* w = task->work;
    const ToyPresenterView* t = ToyOf(task);
    // Hides the toy during the wait, once shrunk, and from the RaceEmblem state on, though the
    // executor keeps running.
    if (w->mode == 0 || ALR_RaceState() >= RaceEmblem || t->scale <= 0.001f) return;
    char name[48];
    std::snprintf(name, sizeof name, t->gardenToy ? "object_al_race_gtoy_%02d" : "object_al_race_ptoy_%02d", t->toy);
    KwObject* model = DataDllLookupBasicObject(name);
    if (!model) model = DataDllLookupBasicObject("object_al_toy_box_popup");
    if (!model) return;
    const CameraWork& cam = CameraWorking;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Moving to the camera and taking on its yaw and pitch makes the next offset camera-relative,
    // so the toy keeps its place on screen. The spin comes after that offset, so the toy turns
    // about its own axis and not around the camera.
    kwTranslateMatrix(m, cam.pos.x, cam.pos.y, cam.pos.z);
    if (cam.ang[1]) kwRotateMatrixY(m, static_cast<Angle>(cam.ang[1]));
    if (cam.ang[0]) kwRotateMatrixX(m, static_cast<Angle>(cam.ang[0]));
    kwTranslateMatrix(m, 0.0f, -3.8f, -20.0f);
    if (t->spin & 0xFFFF) kwRotateMatrixY(m, static_cast<Angle>(t->spin & 0xFFFF));
    const float s = 0.8f * t->scale;
    kwScaleCurrentMatrix(s, s, s);
    LightSelectForPlayer(0);
    kwDrawBasicTree(model);
    kwPopMatrixStack();
}

} // namespace

Task* ToyPresenterCreate(std::int32_t toy, std::int32_t gardenToy) {
    Task* task = TaskCreateWithWork(2, "ToyPresenterExecutor", ToyPresenterExecutor, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    if (!task->work || !task->extraWork) {
        // A task lacking either work block is freed here, since the executor and display use both
        // unchecked.
        TaskFree(task);
        return nullptr;
    }
    *ToyOf(task) = {toy, gardenToy, 0, 0.0f};
    task->display = ToyPresenterDisplay;
    task->destructor = EmptyFunc;
    return task;
}

void ALR_RacerGoal(Task* pet) {
    // Outside a party race the clock stops when slot 0 finishes, so this test also turns away
    // racers who arrive later.
    if (ALR_RaceState() >= RaceGoalState || !ALR_ClockRunning) return;
    int slot = -1;
    for (int i = 0; i < 8; ++i)
        if (ALR_Slots[i].pet == pet) slot = i;
    // A repeated call for the same pet must not raise the finished count again.
    if (slot < 0 || ALR_Slots[slot].finished) return;
    ALR_Slots[slot].finished = 1;
    if (slot == 0) {
        std::memcpy(ALR_PlayerTime, AL_RaceClock, 3);
        if (RaceChoice.kind != RaceParty) ALR_ClockRunning = 0;
    }
    // The count is raised first, so places start at 1 and the first racer home also sets the
    // winner's time.
    ALR_Slots[slot].place = ++ALR_Result.finished;
    if (ALR_Result.finished == 1) std::memcpy(ALR_WinnerTime, AL_RaceClock, 3);
}

// Unfinished racers all start just behind the finishers, then each pair pushes its trailing member
// back one place. With two finished and progress 5, 9 and 7, all start at 3 and end at 5, 3 and 4.
// On a tie the later slot drops back, so places stay distinct.
void ALR_UpdatePlaces() {
    const auto progress = [](const RaceSlot& s) {
        const PetWork* w = AL_PetWorkOf(s.pet);
        return w ? w->mind.raceProgress : 0.0f;
    };
    for (RaceSlot& s : ALR_Slots)
        if (s.pet && !s.finished) s.place = ALR_Result.finished + 1;
    for (int i = 0; i < 8; ++i) {
        if (!ALR_Slots[i].pet || ALR_Slots[i].finished) continue;
        for (int j = i + 1; j < 8; ++j) {
            if (!ALR_Slots[j].pet || ALR_Slots[j].finished) continue;
            if (progress(ALR_Slots[j]) > progress(ALR_Slots[i])) ++ALR_Slots[i].place;
            else ++ALR_Slots[j].place;
        }
    }
    for (RaceSlot& s : ALR_Slots) {
        // After a change the shown place holds for 20 calls, so two racers trading places don't
        // make it flicker.
        if (s.holdTimer > 0) --s.holdTimer;
        if (s.shownPlace != s.place && s.holdTimer < 1) {
            s.shownPlace = s.place;
            s.holdTimer = 20;
        }
    }
}

// Needs ALR_Result.order and both times filled in beforehand. Slot 0 is the player, who wins only
// by standing first in that order.
void ALR_CeremonySetUp() {
    const RaceCourseEntry* entry = ALR_GetCourseEntry();
    const int course = RaceChoice.course, level = RaceChoice.level, kind = RaceChoice.kind;
    Task* player = ALR_Slots[0].pet;
    const bool won = player && ALR_Result.order[0] == player;
    std::uint8_t* record = AL_PetRecordOf(player);
    if ((kind == RaceBeginner || kind == RaceJewel) && entry) {
        if (won && record) {
            // A negative prize means no toy. The presenter appears only if the pet's mask lacks
            // the toy's bit, so a repeated win shows nothing.
            if (entry->prize >= 0 && !(PetGet16(record, PetToys) & (1u << entry->prize))) {
                ToyPresenterCreate(entry->prize, 0);
                PetPut16(record, PetToys, static_cast<std::uint16_t>(PetGet16(record, PetToys) | (1u << entry->prize)));
            }
            ALR_ADV_CongraManagerCreate();
            // Comes before the medal and emblem tests, which read the won levels back from the
            // race block.
            AL_RaceSetLevelB(course, level);
            if (kind == RaceBeginner && level == 2 && AllAtLeast(0, 3, 2)) Medal(record, 7, 1);
            // Course 5, for example, gives medal 2 and bit 5.
            if (kind == RaceJewel && level == 4) Medal(record, course - 3, course);
            if (AllAtLeast(0, 3, 2)) SetEmblem(0);
            if (AllAtLeast(4, 9, 4)) SetEmblem(1);
        } else {
            ALR_ADV_TryAgainManagerCreate();
        }
        // Runs after a loss too: the pet's best time doesn't depend on winning, and the course
        // record uses the winner's time, whoever that was.
        if (record && course >= 0 && course <= 9) {
            std::uint8_t* best = record + PetBestTimes + 3 * static_cast<std::size_t>(course);
            if (Zero(best) || Frames(ALR_PlayerTime) < Frames(best)) std::memcpy(best, ALR_PlayerTime, 3);
            std::uint8_t* stored = AL_RaceWorking + RaceRecordsAt + static_cast<std::size_t>(course) * RaceRecordSize;
            std::uint8_t current[RaceRecordSize];
            AL_RaceGetRecord(course, current);
            // Byte 0 marks the record as used and bytes 1 to 3 hold its time. An equal time leaves
            // the old record in place.
            if (Zero(current + 1) || current[0] == 0 || Frames(ALR_WinnerTime) < Frames(current + 1)) {
                current[0] = 1;
                std::memcpy(current + 1, ALR_WinnerTime, 3);
                if (std::uint8_t* holder = AL_PetRecordOf(ALR_Result.order[0])) AL_RaceRecordHolderCopy(current, holder);
                std::memcpy(stored, current, RaceRecordSize);
            }
        }
    } else if (kind >= RaceChallenge && kind <= RaceHero && entry) {
        if (won && record) {
            // These toys belong to the garden's save, not to the pet, hence the 32-bit mask and
            // the presenter's second argument of 1.
            const std::uint32_t toys = GardenGet32(AL_SaveGetActive() + GardenOff::EventBits);
            if (entry->prize >= 0 && !(toys & (1u << entry->prize))) {
                ToyPresenterCreate(entry->prize, 1);
                GardenPut32(AL_SaveGetActive() + GardenOff::EventBits, toys | (1u << entry->prize));
            }
            ALR_ADV_CongraManagerCreate();
            AL_RaceSetLevelB(course, level);
            if (kind == RaceChallenge && level == 11) Medal(record, 8, 0);
            if (kind == RaceDark && level == 3) Medal(record, 9, 2);
            if (kind == RaceHero && level == 3) Medal(record, 10, 3);
            if (LevelWon(10) >= 11) SetEmblem(2);
            if (LevelWon(11) >= 3) SetEmblem(3);
            if (LevelWon(12) >= 3) SetEmblem(4);
        } else {
            ALR_ADV_TryAgainManagerCreate();
        }
    }
    for (int place = 0; place < 8; ++place) {
        Task* pet = ALR_Result.order[place];
        PetWork* w = AL_PetWorkOf(pet);
        if (!w) continue;
        AL_SetBehavior(pet, place < 3 ? ALR_BhvPodiumCheer : ALR_BhvPodiumStand, -1);
        // The two headings are half a turn apart, so the top three and the others face opposite
        // ways.
        w->head.rotation[1] = place < 3 ? 0x4000 : 0xC000;
        w->flags &= ~(0x40u | 0x80u | 0x2u);
        w->head.position = {Podium[place].x, Podium[place].y, Podium[place].z};
        if (MoveWork* move = MoveWorkOf(pet)) {
            // Clears motion left from the race, which could otherwise carry the pet off its spot.
            move->velocity = {0, 0, 0};
            move->acceleration = {0, 0, 0};
        }
        AL_EmotionMarkUpdate(pet, 1);
    }
    RaceCameraRecord& r = ALR_CameraRecords[0];
    r.function = ALR_CeremonyCamera;
    r.time = 0.0f;
    r.phase = 0;
    CameraScreenCount = 1;
}

// The record holder's fields of a course record, from the holder's pet record.
void AL_RaceRecordHolderCopy(std::uint8_t* out, const std::uint8_t* pet) {
    // Bytes 0 to 3, the used mark and time, are left to the caller. The last copy ends at byte 53,
    // so the output needs at least 54 bytes.
    out[4] = pet[0x80];
    // Skips 0xD4. 0xD7 is the medal byte, so a medal given earlier in the ceremony is already in
    // the copy.
    static constexpr std::size_t bytes[10] = {0xD1, 0xD2, 0xD3, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB};
    for (int i = 0; i < 10; ++i) out[5 + i] = pet[bytes[i]];
    std::memcpy(out + 15, pet + 0x11C, 4);
    std::memcpy(out + 19, pet + 0x120, 4);
    static constexpr std::size_t floats[4] = {0xA8, 0xAC, 0xB0, 0xC0};
    for (int i = 0; i < 4; ++i) {
        float f;
        std::memcpy(&f, pet + floats[i], 4);
        // Stored as ten-thousandths in a signed 16-bit value, high byte first: 0.5 becomes 5000,
        // or 0x13 then 0x88. The largest value that fits is 3.2767.
        const auto v = static_cast<std::int16_t>(f * 10000.0f);
        out[24 + 2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
        out[25 + 2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    }
    std::memcpy(out + 32, pet + 0x12, 8);
    std::memcpy(out + 40, pet + 0x38, 14);
}
