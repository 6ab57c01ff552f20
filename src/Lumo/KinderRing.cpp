// The ring of decorations a pet's behaviour grows around it in the
// kindergarten: ten items, one every ninth frame, a tenth of a turn apart,
// growing while the behaviour keeps asking and shrinking away once it stops.
#include "src/Lumo/Kinder.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"

#include <cmath>
#include <cstdlib>

namespace kinder_ring {

// Runs a decoration ring as a small task tree: a spawner under the pet, and items under the
// spawner. The asking code must set a shared request flag again for each spawner frame; the
// spawner consumes it, marks itself active and adds an item when its counter is due. Items read
// that mark through their parent task to grow or shrink. One frame without a request ends the
// spawning for good, so asking again later needs a new spawner.
float Draw() { return static_cast<float>(std::rand() & 0x7FFF) / 32768.0f; }

void SpawnerDest(Task* task) {
    delete static_cast<KinderRingSpawner*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

// Without a parent or its spawner data the item counts as not asked for and shrinks away. A full
// item takes about 34 frames to vanish, against about ten to grow.
void ItemExec(Task* task) {
    KinderRingItem* it = AL_KinderRingItemOf(task);
    const KinderRingSpawner* s = task->parent ? static_cast<KinderRingSpawner*>(task->parent->userData.pointer) : nullptr;
    if (!it) return;
    if (s && s->active) {
        it->growth = it->growth + 0.1f > 1.0f ? 1.0f : it->growth + 0.1f;
    } else {
        it->growth -= 0.03f;
        if (it->growth <= 0.0f) {
            it->growth = 0.0f;
            TaskMarkFree(task);
        }
    }
}

void ItemDisplay(Task* task) {
    const KinderRingItem* it = AL_KinderRingItemOf(task);
    if (!it) return;
    KwObject* object = DataDllLookupBasicObject(it->model ? "object_al_kinder_ring_1" : "object_al_kinder_ring_0");
    if (!object) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, it->x, it->y, it->z);
    kwRotateMatrixY(m, it->angle);
    // Grown to half size: the model is scaled through its points' distance from the origin.
    const float k = it->growth * 0.5f;
    // The translation elements are left unscaled, so the item grows in place at x, y, z.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m->m[r * 4 + c] *= k;
    kwDrawBasicTree(object);
    kwPopMatrixStack();
}

void ItemDest(Task* task) {
    delete static_cast<KinderRingItem*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

} // namespace kinder_ring

KinderRingSpawner* AL_KinderRingSpawnerOf(Task* task) {
    return task && task->exec != TaskFree ? static_cast<KinderRingSpawner*>(task->userData.pointer) : nullptr;
}

KinderRingItem* AL_KinderRingItemOf(Task* task) {
    return task && task->exec != TaskFree ? static_cast<KinderRingItem*>(task->userData.pointer) : nullptr;
}

// The request pointer is kept and read every frame, so it must outlive the spawner; centre is
// copied. Setting the flag here carries the ring through its first frame.
Task* AL_KinderRingSpawn(Task* parent, const float centre[3], std::uint32_t* request) {
    using namespace kinder_ring;
    if (!parent || !request) return nullptr;
    Task* task = TaskCreateChild(0, AL_KinderRingSpawnerExec, parent);
    if (!task) return nullptr;
    task->userData.pointer = new KinderRingSpawner{0, 0, 0, 0, 0, centre[0], centre[1], centre[2], request};
    task->destructor = SpawnerDest;
    *request = 1;
    return task;
}

Task* AL_KinderRingCreate(Task* pet) {
    PetWork* w = AL_PetWorkOf(pet);
    if (!w) return nullptr;
    const float centre[3] = {w->head.position.x, w->head.position.y, w->head.position.z};
    return AL_KinderRingSpawn(pet, centre, &w->kinderRing);
}

void AL_KinderRingSpawnerExec(Task* task) {
    KinderRingSpawner* s = AL_KinderRingSpawnerOf(task);
    if (!s) return;
    // On the frame without a request this 0 stays, because the exec is then replaced and nothing
    // here sets it again.
    s->active = 0;
    if (!*s->request) {
        // No longer asked for: wait for the items to shrink away, then end.
        task->exec = TaskFreeChildren;
        return;
    }
    *s->request = 0;
    s->active = 1;
    // State 1 stops only the spawning; the request is still consumed above, which keeps the ten
    // items grown.
    if (s->state != 0) return;
    if (++s->counter > 8) {
        s->counter = 0;
        const float radius = (kinder_ring::Draw() * 0.1f + 0.9f) * 5.0f;
        // A turn is 65536 units, so a tenth is rounded up to 6554: the first items stand near -36
        // and -72 degrees.
        s->angle -= 6554;
        const float a = static_cast<float>(s->angle) * 3.14159265f / 32768.0f;
        const float x = s->x + std::sin(a) * radius, y = s->y + 2.0f, z = s->z + std::cos(a) * radius;
        AL_KinderRingItemCreate(task, x, LandGroundHeight(x, y, z, nullptr), z);
        if (++s->count >= 10) s->state = 1;
    }
}

Task* AL_KinderRingItemCreate(Task* spawner, float x, float y, float z) {
    using namespace kinder_ring;
    if (!spawner) return nullptr;
    Task* task = TaskCreateChild(0, ItemExec, spawner);
    if (!task) return nullptr;
    const auto angle = static_cast<std::int32_t>(Draw() * 65536.0f);
    const auto model = static_cast<std::uint8_t>(Draw() < 0.5f ? 0 : 1);
    task->userData.pointer = new KinderRingItem{model, angle, x, y, z, 0.0f};
    task->display = ItemDisplay;
    task->destructor = ItemDest;
    return task;
}
