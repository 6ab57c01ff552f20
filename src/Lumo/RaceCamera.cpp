// The race camera: eight records, one per racer slot, each computing an eye and
// a target every update, laid over the game cameras as a user level. Record 0
// flies over the starting line in time with the music, every record then
// follows its racer through the course's camera cells, and at the ceremony
// record 0 glides past the podium. In a party race the first screen switches
// between the players' pets.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwMatrix.h"
#include "platform/runix/base/ByteOrder.h"
#include "src/Camera/Camera.h"
#include "src/file_ctl/FileCtl.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"

#include <cmath>
#include <cstdio>

RaceCameraRecord ALR_CameraRecords[8]{};
RaceCameraCell ALR_CameraCells[RaceCameraCellMax]{};
std::int32_t ALR_CameraCellCount = 0;
// The record each screen shows, as an index into ALR_CameraRecords; RaceUserCamera masks it to
// 0..7 when reading it.
std::uint16_t ALR_CameraShown[4]{};
// The record asked for on the first screen of a party race, -1 for none. ALR_PartyCameraTarget
// uses it up at its next 182nd update.
std::int32_t ALR_CameraRequest = -1;
Task* ALR_CameraManagerTask = nullptr;

namespace {

std::uint8_t CameraScreens = 1;
// PartyCount runs on through the race and paces the requests; PartyRandomCount starts again at
// every switch that ALR_PartyCameraTarget makes.
std::int32_t PartyCount = 0, PartyRandomCount = 0;

// Point p (x, y, z) turned about the vertical axis by angle a.
void Rotated(const float* p, std::int32_t a, float* out) {
    // At angle 0x4000, a quarter turn, (0, 0, 1) becomes (1, 0, 0). The output must not be the
    // input array: out[2] still needs p[0] after out[0] is written.
    const float s = kwGetSine(static_cast<Angle>(a & 0xFFFF)), c = kwGetCosine(static_cast<Angle>(a & 0xFFFF));
    out[0] = p[0] * c + p[2] * s;
    out[1] = p[1];
    out[2] = -p[0] * s + p[2] * c;
}
// Places a point given relative to the starting line into the world: it is turned by the course's
// angle first, then moved to the start position.
void FromStart(const float* local, float* out) {
    const RaceCourse& c = RaceCourseTable[ALR_CurrentCourse % RaceCourseCount];
    float r[3];
    Rotated(local, c.angle, r);
    for (int i = 0; i < 3; ++i) out[i] = c.start[i] + r[i];
}
bool Narrow() { return ALR_CurrentCourse == 0 || ALR_CurrentCourse == 1 || ALR_CurrentCourse == 3; }

// Hands the finished record of the current screen to the game camera. Nothing is computed here, so
// what is shown is what the record's function last wrote.
void RaceUserCamera(CameraBlock*, CameraEntry*) {
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < 4 ? CameraCurrentScreen : 0;
    const RaceCameraRecord& r = ALR_CameraRecords[ALR_CameraShown[screen] & 7];
    CameraWorking.calc = r.mode;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
    CameraWorking.pos = {r.eye[0], r.eye[1], r.eye[2]};
    CameraWorking.ang[0] = CameraWorking.ang[1] = CameraWorking.ang[2] = 0;
    CameraWorking.target = {r.target[0], r.target[1], r.target[2]};
    CameraWorking.dist = 5.0f;
}

// The view a record holds before any function has written to it, and which it keeps if no camera
// cell is ever taken.
void InitialBlock(RaceCameraRecord& r, int k) {
    r.mode = 0;
    r.eye[0] = 10.0f * static_cast<float>(k);
    r.eye[1] = 7.5f;
    r.eye[2] = 21.0f;
    r.target[0] = 0.0f;
    r.target[1] = k == 2 ? 0.0f : 20.0f;
    r.target[2] = k == 2 ? 50.0f : 0.0f;
}

void ALR_CameraManagerExecutor(Task*) {
    for (int k = 0; k < 8; ++k)
        if (ALR_CameraRecords[k].function) ALR_CameraRecords[k].function(k);
    // During the opening the first screen must stay on record 0, so the choice of a pet waits
    // until that record's function has changed.
    if (RaceChoice.kind == RaceParty && ALR_CameraRecords[0].function != ALR_OpeningCamera) ALR_PartyCameraTarget();
}

void ALR_CameraManagerDestructor(Task*) {
    ALR_CameraManagerTask = nullptr;
    // Every game camera got the race's level: every one gives it back.
    for (int c = 0; c < 4; ++c) CameraReleaseMode(c, CameraTopLevel(c));
}

} // namespace

int ALR_CameraCellsDecode(const std::uint8_t* data, std::size_t size, RaceCameraCell* cells, int capacity) {
    int n = 0;
    // Tests that the whole next cell fits before reading it: a 200-byte file gives two cells,
    // since a third would need 288 bytes.
    while (n < capacity && data && static_cast<std::size_t>(n + 1) * RaceCameraCellBytes <= size) {
        const std::uint8_t* p = data + static_cast<std::size_t>(n) * RaceCameraCellBytes;
        if (p[0] == 0) break;
        RaceCameraCell& c = cells[n];
        c.used = p[0];
        c.targetMode = p[1];
        c.eyeMode = p[2];
        for (int i = 0; i < 3; ++i) {
            // The file's numbers are big-endian and lie at fixed byte offsets, so each field is
            // read singly instead of copying the cell as a whole.
            c.target[i] = ReadBeFloat(p + 8 + 4 * i);
            c.eye[i] = ReadBeFloat(p + 40 + 4 * i);
            c.eyeStep[i] = ReadBeFloat(p + 52 + 4 * i);
        }
        c.eyeFrames = ReadBe32(p + 64);
        c.progress = ReadBeFloat(p + 92);
        ++n;
    }
    return n;
}

void ALR_CameraDataLoad(std::int32_t cameraSet) {
    char name[48];
    std::snprintf(name, sizeof name, "LumoRaceCam%s.bin", RaceCourseTable[cameraSet >= 0 && cameraSet < RaceCourseCount ? cameraSet : 0].name);
    std::size_t size = 0;
    auto* data = static_cast<std::uint8_t*>(FileLoad(name, &size));
    // Cleared before the load can fail, so the cells of an earlier race are not followed when the
    // file is absent.
    ALR_CameraCellCount = 0;
    if (!data) {
        RuntimeDiagnostic("Race: no camera file \"%s\"; the cameras keep the opening's view.\n", name);
        return;
    }
    // Cells are decoded once, here: a file of more than 160 cells or without an
    // end cell stops at the 160th cell or at its end.
    ALR_CameraCellCount = ALR_CameraCellsDecode(data, size, ALR_CameraCells, RaceCameraCellMax);
    FileFree(data);
}

void ALR_CameraManagerCreate(std::int32_t cameraSet) {
    if (ALR_CameraManagerTask) return;
    Task* task = TaskCreateWithWork(2, "ALR_CameraManager", ALR_CameraManagerExecutor, TaskWithWork);
    if (!task) return;
    if (!task->work) {
        TaskFree(task);
        return;
    }
    ALR_CameraManagerTask = task;
    task->display = EmptyFunc;
    task->destructor = ALR_CameraManagerDestructor;
    FullScreenFlag = 1;
    CameraScreenCount = 1;
    CameraScreens = 1;
    for (int c = 0; c < 4; ++c) {
        // The race's level goes one above each camera's current top, leaving the levels below
        // untouched. The destructor releases whatever is on top, so this level must be the top one
        // again by then.
        CameraSetUserFunc(c, CameraTopLevel(c) + 1, RaceUserCamera);
        ALR_CameraShown[c] = static_cast<std::uint16_t>(2 * c);
    }
    for (int k = 0; k < 8; ++k) {
        RaceCameraRecord& r = ALR_CameraRecords[k];
        // Clearing also empties the function, so the executor skips records 1 to 7 until
        // ALR_CameraSwitchToFollow gives them one.
        r = {};
        InitialBlock(r, k);
        r.slot = static_cast<std::uint8_t>(k);
        r.nextCell = -1;
    }
    ALR_CameraRecords[0].function = ALR_OpeningCamera;
    ALR_CameraRequest = -1;
    PartyCount = PartyRandomCount = 0;
    ALR_CameraDataLoad(cameraSet);
}

// Runs as phases timed by the beat: a pull back from the line, a cut to the side, a pause, a
// sideways travel and a short hold. With a beat of 40 frames the pull back takes about 220
// updates, the pause 41 and the travel 282.
void ALR_OpeningCamera(int record) {
    RaceCameraRecord& r = ALR_CameraRecords[record];
    const float beat = static_cast<float>(ALR_Beat(RaceChoice.kind));
    const RaceCourse& course = RaceCourseTable[ALR_CurrentCourse % RaceCourseCount];
    r.mode = 0;
    switch (r.phase) {
    case 0:
        r.phase = 1;
        r.time = 0.0f;
        [[fallthrough]];
    case 1: {
        r.time += 1.0f / (beat * 5.5f);
        if (r.time <= 1.0f) {
            const float eye[3] = {0.0f, 7.5f + (4.5f - 7.5f) * r.time, 21.0f + (60.0f - 21.0f) * r.time};
            const float target[3] = {0.0f, 20.0f, 0.0f};
            FromStart(eye, r.eye);
            FromStart(target, r.target);
        } else {
            r.time = 1.0f;
            const float x = Narrow() ? -12.85f : -25.7f;
            const float eye[3] = {x, 3.5f, 15.0f}, target[3] = {x, 3.5f, 0.0f};
            FromStart(eye, r.eye);
            FromStart(target, r.target);
            r.phase = 2;
            r.eyeFrames = 0;
        }
        break;
    }
    case 2:
        if (++r.eyeFrames > beat) {
            r.phase = 3;
            r.eyeFrames = 0;
        }
        break;
    case 3: {
        const float speed = (Narrow() ? 3.7f : 7.4f) / beat;
        // A quarter turn added to the course's angle gives the direction of the starting line's
        // own x axis, the one along which FromStart placed the eye.
        const Angle a = static_cast<Angle>((course.angle + 0x4000) & 0xFFFF);
        const float dx = kwGetSine(a) * speed, dz = kwGetCosine(a) * speed;
        r.eye[0] += dx, r.eye[2] += dz, r.target[0] += dx, r.target[2] += dz;
        // Speed is divided by the beat and the duration multiplied by it, so the distance is the
        // same at every tempo: about 52 units, or 26 on a narrow course. The eye thus goes from x
        // -25.7 to about 26.3, or from -12.85 to about 13.15.
        if (++r.eyeFrames > beat * 7.027027f) {
            r.phase = 4;
            r.eyeFrames = 0;
        }
        break;
    }
    case 4:
        // The 26th update creates the screen managers and starts the line-up; the update after it
        // falls to the default case and switches to following.
        if (++r.eyeFrames > 25) {
            r.phase = 5;
            ALR_ADV_ManagersCreate();
            ALR_SetRaceState(RaceLineUp);
        }
        break;
    default: ALR_CameraSwitchToFollow(); break;
    }
}

void ALR_CameraSwitchToFollow() {
    CameraScreenCount = CameraScreens;
    for (RaceCameraRecord& r : ALR_CameraRecords) {
        // This replaces record 0's opening function while that function is still running; the
        // executor then calls the new one for records 1 to 7 in the same update.
        r.function = AL_RaceCameraKeyStep;
        r.time = 0.0f;
        // ALR_CeremonyCamera starts from phase 0, and the follow step leaves the phase alone, so
        // the opening's last phase must not remain here.
        r.phase = 0;
    }
    if (RaceChoice.kind == RaceParty && RacePlayerCount > 0) {
        // Scales the random number to an index: 16384 with three players gives 1.5, hence 1. An
        // index that reaches the count falls back to 0.
        const int pick = static_cast<int>(static_cast<float>(GameRand()) * RacePlayerCount / 32768.0f);
        ALR_CameraShown[0] = static_cast<std::uint16_t>(ALR_SlotOrder[pick < RacePlayerCount ? pick : 0]);
    }
}

void ALR_FollowCamera(int record) {
    RaceCameraRecord& r = ALR_CameraRecords[record];
    const PetWork* w = AL_PetWorkOf(ALR_Slots[r.slot & 7].pet);
    // Without a pet in the slot the record keeps its last view.
    if (!w) return;
    const int next = r.nextCell < 0 ? 0 : r.nextCell;
    // At most one cell is taken per update, in file order. A pet that passes two at once gets the
    // second an update later, and after the last cell its modes stay in force.
    if (next < ALR_CameraCellCount && w->mind.raceProgress >= ALR_CameraCells[next].progress) {
        const RaceCameraCell& c = ALR_CameraCells[next];
        r.targetMode = c.targetMode;
        r.eyeMode = c.eyeMode;
        for (int i = 0; i < 3; ++i) {
            r.target[i] = c.target[i];
            r.eye[i] = c.eye[i];
        }
        // The same three cell values serve two purposes: in eye mode 1 a movement per frame for
        // eyeFrames frames, in mode 2 a fixed offset from the target.
        if (c.eyeMode == 1) {
            for (int i = 0; i < 3; ++i) r.eyeStep[i] = c.eyeStep[i];
            r.eyeFrames = static_cast<std::uint16_t>(c.eyeFrames & 0xFFFF);
        } else if (c.eyeMode == 2) {
            for (int i = 0; i < 3; ++i) r.eyeOffset[i] = c.eyeStep[i];
        }
        r.nextCell = static_cast<std::int16_t>(next + 1);
    }
    // The target must be settled before the eye, because eye mode 2 is computed from this update's
    // target.
    if (r.targetMode == 2) {
        r.target[0] = w->head.position.x;
        r.target[1] = w->head.position.y + 3.0f;
        r.target[2] = w->head.position.z;
    }
    if (r.eyeMode == 1) {
        if (r.eyeFrames > 0) {
            for (int i = 0; i < 3; ++i) r.eye[i] += r.eyeStep[i];
            --r.eyeFrames;
        }
    } else if (r.eyeMode == 2) {
        for (int i = 0; i < 3; ++i) r.eye[i] = r.target[i] + r.eyeOffset[i];
    }
    r.mode = 0;
}

// The garden core's key follower of a race camera is the race's own follow
// step; a camera number outside the eight records moves nothing.
void AL_RaceCameraKeyStep(int camera) {
    if (camera < 0 || camera >= 8) return;
    ALR_FollowCamera(camera);
}

// Glides the eye in a straight line for about 500 updates while looking at a fixed point, then
// holds the end position. At time 0.5 the eye is at (-136.5, -16, -560).
void ALR_CeremonyCamera(int record) {
    RaceCameraRecord& r = ALR_CameraRecords[record];
    if (r.phase == 0) {
        r.phase = 1;
        r.time = 0.0f;
    } else if (r.phase == 1) {
        r.time += 0.002f;
        if (r.time > 1.0f) {
            r.time = 1.0f;
            r.phase = 2;
        }
    }
    static constexpr float from[3] = {-170.0f, -12.5f, -570.0f}, to[3] = {-103.0f, -19.5f, -550.0f};
    for (int i = 0; i < 3; ++i) r.eye[i] = from[i] + (to[i] - from[i]) * r.time;
    r.target[0] = -175.0f;
    r.target[1] = -12.5f;
    r.target[2] = -570.0f;
    r.mode = 0;
}

void ALR_PartyCameraTarget() {
    if (ALR_RaceState() >= RaceCeremonySetUp) {
        ALR_CameraShown[0] = 0;
        return;
    }
    // No player pets: nothing to show but the first screen's own record.
    if (RacePlayerCount <= 0) return;
    // The counter advances on every call that gets here, with or without a request, so a request
    // waits up to 182 updates. Taking it also restarts the random count, giving the chosen pet its
    // full time on screen.
    if (++PartyCount % 182 == 0 && ALR_CameraRequest >= 0) {
        ALR_CameraShown[0] = static_cast<std::uint16_t>(ALR_CameraRequest & 7);
        ALR_CameraRequest = -1;
        PartyRandomCount = 0;
    }
    // After 482 updates without a switch a player's pet is drawn at random, which may be the one
    // already shown.
    if (++PartyRandomCount >= 482) {
        const int pick = static_cast<int>(static_cast<float>(GameRand()) * RacePlayerCount / 32768.0f);
        ALR_CameraShown[0] = static_cast<std::uint16_t>(ALR_SlotOrder[pick < RacePlayerCount ? pick : 0]);
        PartyRandomCount = 0;
    }
}
