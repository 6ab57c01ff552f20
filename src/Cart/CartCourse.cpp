// The course on screen and under the wheels: each part's collision switched on
// only while a kart is near it, the parts drawn around the camera, and the
// backdrop that follows the camera.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"

#include <cstring>

// Switches the course's collision on and off around the karts and draws its parts around the
// camera. CourseColliCreate reads CartCourse, which must be filled by then, and makes a task for
// each part with usable collision. Each task adds its own node to the dynamic land or takes it out
// as the karts move, and its destructor undoes both registration and memory. CourseDisplay walks
// the same parts on its own and keeps no state.
std::int32_t CartBgMode = 2;

namespace {

// A part collision task's own record: its part and its node copy.
struct CoursePartColli {
    std::int32_t part;
    std::int32_t registered;
    // The land is given this node's address, so the record must stay in place while it is
    // registered.
    KwObject node;
};

CoursePartColli* PartColliOf(Task* task) { return static_cast<CoursePartColli*>(task->userData.pointer); }

void CoursePartsEntryExec(Task* task) {
    CoursePartColli* c = PartColliOf(task);
    if (!c) return;
    int parts[6];
    int count = 0;
    for (Task* kart : CartKarts) {
        // The first empty slot ends the list, so karts have to fill CartKarts from the front.
        if (!kart) break;
        parts[count++] = KartCoursePart(KartWorkOf(kart));
    }
    const bool wanted =
        CoursePartCollidable(c->part, CartCourse.partCount, CartVariant <= 1, parts, count);
    // Acts only when the answer changes; registered keeps the node from being added twice or
    // removed when it is not there.
    if (wanted && !c->registered) {
        DynamicLandAdd(0x20000001u | LandFlagRotated, &c->node, task);
        c->registered = 1;
    } else if (!wanted && c->registered) {
        DynamicLandRemove(task, &c->node);
        c->registered = 0;
    }
}

void CoursePartsEntryFree(Task* task) {
    CoursePartColli* c = PartColliOf(task);
    if (!c) return;
    // The node lies inside the record, so it must leave the land before the memory is freed.
    if (c->registered) DynamicLandRemove(task, &c->node);
    MemFree(c, "cartCourseCollision", 170);
    task->userData.pointer = nullptr;
}

} // namespace

void CartDrawBasicTree(KwObject* root) { kwDrawBasicTree(root); }

void CourseColliCreate() {
    for (int i = 0; i < CartCourse.partCount; ++i) {
        const CoursePart& part = CartCourse.parts[i];
        if (CourseKindNoCollision(part.kind) || !part.collision) continue;
        Task* task = TaskCreateWithWork(2, "coursePartsEntryExec", CoursePartsEntryExec, TaskWithWork);
        if (!task) continue;
        auto* c = static_cast<CoursePartColli*>(MemAlloc(sizeof(CoursePartColli), "cartCourseCollision", 145));
        if (!c || !task->work) {
            // A failed allocation costs only this part its collision; what was made is given back
            // and the loop goes on.
            if (c) MemFree(c, "cartCourseCollision", 145);
            TaskFree(task);
            continue;
        }
        *c = CoursePartColli{};
        c->part = i;
        // Copied by value, so placing it leaves the part's own collision node unchanged, and parts
        // that share one can stand in different places.
        c->node = *part.collision;
        c->node.flags &= ~3u;
        c->node.position = part.position;
        c->node.angles[0] = 0;
        c->node.angles[1] = part.yaw;
        c->node.angles[2] = 0;
        task->userData.pointer = c;
        task->work->flags |= 0x100u;
        task->work->position = {part.position.x, part.position.y, part.position.z};
        task->work->rotation[1] = part.yaw;
        task->destructor = CoursePartsEntryFree;
    }
}

void CourseDisplayCreate() {
    if (Task* task = TaskCreate(2, EmptyFunc, "courseDisplayExec")) task->display = CourseDisplay;
}

void CourseDisplay(Task*) {
    const CameraView* view = CameraViews[CameraCurrentScreen] ? CameraViews[CameraCurrentScreen] : CameraViews[0];
    // Squared limits, 3000 units for two players and 5000 for one, which saves a square root. A
    // part 3000 along x and 4000 along z from the camera gives exactly 25000000 and is still drawn
    // for one player, but skipped for two.
    const float far = TwoPlayerMode ? 9000000.0f : 25000000.0f;
    if (CartCourseTexList) kwSetTextureList(CartCourseTexList);
    for (int i = 0; i < CartCourse.partCount; ++i) {
        const CoursePart& part = CartCourse.parts[i];
        if (!part.model) continue;
        if (view) {
            const float dx = part.position.x - view->pos.x, dy = part.position.y - view->pos.y,
                        dz = part.position.z - view->pos.z;
            if (dx * dx + dy * dy + dz * dz > far) continue;
        }
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), part.position.x, part.position.y, part.position.z);
        kwRotateMatrixY(kwGetCurrentMatrix(), part.yaw);
        // The human karts' shades fall on the parts near them.
        KwVector sphere = {0.0f, 0.0f, 0.0f};
        float radius = 0.0f;
        kwNodeModelSphere(part.model, &sphere, &radius);
        const KwVector centre = {part.position.x + sphere.x, part.position.y + sphere.y, part.position.z + sphere.z};
        const KwVector origin = {part.position.x, part.position.y, part.position.z};
        const KwAngles angles = {0, part.yaw, 0};
        // The light is picked around the model's sphere and applied with the part's own placement.
        // It must be ended after the model is drawn, so the posters below are drawn outside it.
        PointLightPick(&centre, 3000.0f);
        PointLightApply(&origin, &angles);
        kwDrawBasicTree(part.model);
        PointLightEnd();
        if (CartPartKinds && part.kind >= 0 && part.kind < CoursePartKindCount) {
            const CoursePartKind& kind = CartPartKinds[part.kind];
            // A part has four poster slots, of which its kind may use fewer. A slot holds 0 for no
            // poster or the picture number plus one, so 3 draws picture 2. The part's matrix is
            // still on the stack because the placements are in its axes.
            for (int j = 0; j < 4 && j < kind.posterCount && kind.posters; ++j)
                if (part.posters[j]) PosterDraw(kind.posters[j], part.posters[j] - 1);
        }
        kwPopMatrixStack();
    }
}

void CartBgExec(Task*) {}

void CartBgDisplay(Task*) {
    // The backdrop's floor and distant view are models of the "bgCart" and
    // "bgEnkei" lists; the sample tree has neither, and the clear colour stands in.
}
