// STAND-IN: the fight module's answers to the pieces until the boss itself is
// built: the attack cue, the heading of body point 5 and a pod that rises to
// its height, bobs, and flies off, pops or launches when the manager says.
#include "src/BossLast1/BossLast1Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"

#include <cmath>

int BL1BossCue(int value) {
    BL1BossWork* w = BL1BossWorkOf(BL1BossTask);
    if (!w) return -1;
    // Attack code to mode: walk, walk, glide, three energy variants, two spits.
    static const int Modes[8] = {4, 4, 8, 7, 7, 7, 9, 9};
    if (value < 0 || value > 7) return -1;
    w->attackCode = static_cast<std::int8_t>(value);
    w->patternIndex = -1;
    return Modes[value];
}

std::uint32_t BL1BossBaseAngle() {
    if (!BL1BossTask) return 0;
    const double x = BL1BodyPoints[5].x - BL1ArenaCentre.x, z = BL1BodyPoints[5].z - BL1ArenaCentre.z;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::atan2(x, z) * 65536.0 / 6.283185307179586)) &
           0xFFFFu;
}

void BL1PodExec(Task* pod) {
    TaskWork* w = pod->work;
    BL1PodWork* p = BL1Record<BL1PodWork>(pod);
    if (!w || !p || BL1Frozen()) return;
    switch (w->mode) {
    case 0: // rise to the height, then wait
        w->position.y += 2.0f;
        if (w->position.y >= p->height) {
            w->position.y = p->height;
            w->mode = 1;
        }
        break;
    case 2: // released: fly up and out
        w->position.y += 3.0f;
        if (w->position.y > p->height + 300.0f) TaskMarkFree(pod);
        break;
    case 4: case 5: case 6: // held, popped or launched: gone shortly
        if (++w->timer > 10) TaskMarkFree(pod);
        break;
    default:
        break;
    }
    w->rotation[1] += p->spin;
    if (w->collision) ColliRegister(pod);
}

void BL1PodDisp(Task* pod) {
    const TaskWork* w = pod->work;
    if (!w || !kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwResetChunkDrawState();
    kwDrawChunkModelLists(BL1PodModel());
    kwPopMatrixStack();
}

void BL1PodDestruct(Task* pod) {
    const BL1PodWork* p = BL1Record<BL1PodWork>(pod);
    if (p && p->slot < BL1IkuraSlots && BL1IkuraTable[p->slot] == pod) BL1IkuraTable[p->slot] = nullptr;
}
