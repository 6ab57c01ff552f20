// The obstacle cars of the two story courses: traffic that drives along two
// fixed point tracks, flies off when a pad-driven kart hits it, fades and is
// gone. The tracks and the six car models are the program's own: the tracks
// run along the course's outer lanes, resampled to the point counts each
// course and mission asks for, so a car moves one point (or half a point in
// the hard mission) a frame.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The car's sphere: the kart's own shape with a radius of 12.
const CollisionShape CarShape = {0x00, 0x00, 0x07, 0x21, 0x400, {0.0f, 0.0f, 0.0f}, 12.0f, 0.0f, 0.0f, 0, 0, 0, 0};

std::vector<KwVector> Tracks[2];

struct CarModels {
    CnkColourModel body[6];
    CarModels() {
        // Six cars of the road: saloon, van, truck, taxi, bus and a small car.
        static const float Size[6][3] = {{9, 7, 18}, {10, 10, 20}, {11, 13, 28}, {9, 7, 18}, {12, 14, 34}, {8, 6, 14}};
        static const std::uint32_t Colour[6] = {0xFFC03030u, 0xFFE0E0E0u, 0xFF3060C0u,
                                                0xFFE0C020u, 0xFF30A050u, 0xFFA040C0u};
        for (int i = 0; i < 6; ++i)
            body[i].Box(-Size[i][0], 0.0f, -Size[i][2], Size[i][0], 2.0f * Size[i][1], Size[i][2], Colour[i]);
    }
};

CarModels& Models() {
    static CarModels models;
    return models;
}

ObstacleCarWork* CarWorkOf(const Task* task) { return static_cast<ObstacleCarWork*>(task->userData.pointer); }

void ObstacleCarFree(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, "cartObjCar", 441);
    task->userData.pointer = nullptr;
}

// A point on the lane polyline at distance s from its first point (the path
// closes on itself), with the height of the part the segment belongs to.
KwVector LanePoint(int lane, const std::vector<float>& along, float s) {
    const int n = CartCourse.pointCount;
    const float total = along[n];
    s = std::fmod(s, total);
    if (s < 0.0f) s += total;
    const int i = static_cast<int>(std::upper_bound(along.begin(), along.begin() + n + 1, s) - along.begin()) - 1;
    const int a = std::clamp(i, 0, n - 1), b = (a + 1) % n;
    const float len = along[a + 1] - along[a];
    const float t = len > 0.0f ? (s - along[a]) / len : 0.0f;
    const CoursePathPoint& p = CartCourse.points[a];
    const CoursePathPoint& q = CartCourse.points[b];
    const float ya = CartCourse.parts[CartCourse.pointPart[a]].position.y;
    const float yb = CartCourse.parts[CartCourse.pointPart[b]].position.y;
    return {p.lane[lane][0] + (q.lane[lane][0] - p.lane[lane][0]) * t, ya + (yb - ya) * t,
            p.lane[lane][1] + (q.lane[lane][1] - p.lane[lane][1]) * t};
}

} // namespace

int ObstacleTrackLength(int variant, int mission, int track) {
    static const int Lengths[2][2][2] = {{{12234, 10199}, {9201, 8757}}, {{13209, 12900}, {10764, 10700}}};
    if (variant < 0 || variant > 1 || track < 0 || track > 1) return 0;
    return Lengths[variant][mission == 4 ? 1 : 0][track];
}

void ObstacleTracksBuild() {
    for (std::vector<KwVector>& t : Tracks) t.clear();
    const int n = CartCourse.pointCount;
    if (CartVariant > 1 || n < 2) return;
    for (int track = 0; track < 2; ++track) {
        // Track 0 keeps to the inside lane, track 1 to the outside one.
        const int lane = track == 0 ? 0 : 3;
        std::vector<float> along(n + 1, 0.0f);
        for (int i = 0; i < n; ++i) {
            const CoursePathPoint& p = CartCourse.points[i];
            const CoursePathPoint& q = CartCourse.points[(i + 1) % n];
            along[i + 1] = along[i] + std::hypot(q.lane[lane][0] - p.lane[lane][0], q.lane[lane][1] - p.lane[lane][1]);
        }
        if (!(along[n] > 0.0f)) continue;
        const int count = ObstacleTrackLength(CartVariant, MissionNumber, track);
        Tracks[track].resize(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k)
            Tracks[track][static_cast<std::size_t>(k)] = LanePoint(lane, along, along[n] * static_cast<float>(k) / count);
    }
}

const std::vector<KwVector>& ObstacleTrack(int track) { return Tracks[track & 1]; }

void ObstacleCarsCreate() {
    if (!CartStory || CartVariant > 1 || MissionNumber == 3) return;
    const bool hard = MissionNumber == 4;
    const int cars = hard ? 60 : 30;
    for (int i = 0; i < cars; ++i) {
        const std::vector<KwVector>& track = Tracks[i % 2];
        const int length = static_cast<int>(track.size());
        // A track too short for its cars leaves them out: they would start
        // beyond its end.
        const int start = i * (length / (hard ? 150 : 60)) + 10;
        if (start + 1 >= length - 10) continue;
        ObstacleCarCreate({start, i % 6, track.data(), length});
    }
}

Task* ObstacleCarCreate(const ObstacleCarDesc& desc) {
    if (!desc.track || desc.trackLength < 2) return nullptr;
    Task* task = TaskCreateWithWork(2, "jamaExecuter", jamaExecuter, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    auto* car = static_cast<ObstacleCarWork*>(MemAlloc(sizeof(ObstacleCarWork), "cartObjCar", 273));
    if (!car) {
        RuntimeDiagnostic("Kart race: no room for an obstacle car's record; the car is left out.\n");
        TaskFree(task);
        return nullptr;
    }
    *car = {};
    car->point = car->startPoint = std::clamp(desc.startPoint, 0, desc.trackLength - 2);
    car->model = desc.model;
    car->track = desc.track;
    car->trackLength = desc.trackLength;
    car->fade = 1.0f;
    task->userData.pointer = car;
    task->destructor = ObstacleCarFree;
    task->display = ObstacleCarDraw;
    ObstacleCarOrient(task, nullptr);
    const KwVector& at = car->track[car->point];
    task->work->position = {at.x, at.y, at.z};
    ColliInit(task, &CarShape, 1, 3);
    return task;
}

void ObstacleCarOrient(Task* task, KwVector* direction) {
    ObstacleCarWork* car = CarWorkOf(task);
    if (!car || !car->track || car->trackLength < 2) return;
    // The last point has no next one: the segment before it serves.
    const int i = std::clamp(car->point, 0, car->trackLength - 2);
    const KwVector& p = car->track[i];
    const KwVector& q = car->track[i + 1];
    const KwVector d = {q.x - p.x, q.y - p.y, q.z - p.z};
    if (direction) *direction = d;
    TaskWork* w = task->work;
    w->rotation[1] = 0x4000 - static_cast<Angle>(std::atan2(d.z, d.x) * kKwAnglePerRadian);
    w->rotation[0] = static_cast<Angle>(std::atan2(d.y, std::hypot(d.x, d.z)) * kKwAnglePerRadian);
    w->rotation[2] = 0;
}

void jamaExecuter(Task* task) {
    ObstacleCarWork* car = CarWorkOf(task);
    TaskWork* w = task->work;
    if (!car || !w) return;
    switch (w->mode) {
    case 0: {
        car->fade = 1.0f;
        const int i = std::clamp(car->point, 0, car->trackLength - 2);
        const KwVector& p = car->track[i];
        const KwVector& q = car->track[i + 1];
        if (MissionNumber == 4 && (GameFrameCount & 1u)) {
            w->position = {(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f};
            ++car->point;
        } else if (MissionNumber == 4) {
            w->position = {p.x, p.y, p.z};
        } else {
            w->position = {p.x, p.y, p.z};
            ++car->point;
        }
        KwVector direction{};
        ObstacleCarOrient(task, &direction);
        if (car->point >= car->trackLength - 10) car->point = 10;
        const CollisionRecord* r = w->collision;
        for (int h = 0; r && h < ColliHitSlots; ++h) {
            const CollisionHit& hit = r->hits[h];
            if (hit.otherShape == -1) break;
            const KartWork* k = KartIsKart(hit.other) ? KartWorkOf(hit.other) : nullptr;
            if (!k || !k->human) continue;
            w->mode = 1;
            w->timer = 100;
            for (Angle& s : car->spin) s = static_cast<Angle>((GameRand() / 32768.0f * 10.0f - 5.0f) * 182.044f);
            const auto unit = [] { return GameRand() / 32768.0f; };
            car->flyVelocity = {direction.x + unit() * 4.0f - 2.0f, direction.y + unit() * 5.0f + 2.0f,
                                direction.z + unit() * 4.0f - 2.0f};
            KartHitByCar(hit.other, {w->position.x, w->position.y, w->position.z});
            break;
        }
        ColliRegister(task);
        break;
    }
    case 1:
        w->position.x += car->flyVelocity.x;
        w->position.y += car->flyVelocity.y;
        w->position.z += car->flyVelocity.z;
        for (int a = 0; a < 3; ++a) w->rotation[a] += car->spin[a];
        car->flyVelocity.y -= 0.1f;
        if (w->timer > 0) --w->timer;
        car->fade = static_cast<float>(w->timer) / 100.0f;
        if (w->timer == 0) w->mode = 2;
        break;
    default:
        task->exec = TaskFree;
        break;
    }
}

void ObstacleCarDraw(Task* task) {
    const ObstacleCarWork* car = CarWorkOf(task);
    const TaskWork* w = task->work;
    if (!car || !w || w->mode > 1) return;
    if (KartTooFarFromCamera({w->position.x, w->position.y, w->position.z})) return;
    KwModel* model = &Models().body[std::clamp(car->model, 0, 5)].model;
    kwSetTextureList(&CartObstacleList);
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(w->rotation[2], w->rotation[1], w->rotation[0], m);
    if (car->fade < 1.0f) {
        // Fading out: the car's own colours with the fade as their alpha.
        const auto alpha = static_cast<std::uint32_t>(std::clamp(static_cast<int>(car->fade * 255.0f), 0, 255));
        CnkModelDrawTint(alpha << 24 | 0xFFFFFFu, model);
    } else {
        kwDrawChunkModel(model);
    }
    kwPopMatrixStack();
}
