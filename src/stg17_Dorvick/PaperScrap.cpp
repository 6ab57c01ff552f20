// Paper scraps: one list, one manager, a bounce of 0.6 and a 15-frame fade.
#include "src/stg17_Dorvick/PaperScrap.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>

Task* PaperScrapManager = nullptr;
PaperScrap* PaperScrapList = nullptr;

namespace {

constexpr const char* PaperSource = "ef_dv_paper";
// 65536 / 360 = 182.04444, so a full turn is 65536 angle units.
constexpr float DegToAngle = 182.04444f;

float Rand01() { return static_cast<float>(GameRand()) / 32768.0f; }

float ModelRadius(const PaperScrap* s) { return s->model ? s->model->radius : 1.0f; }

void ScrapFree(PaperScrap* s) { MemFree(s, PaperSource, 2); }

// The road scraps: dust in flight, tinted fading, flutter.
const PaperKind DvKind = {"EfDvPaper3DExec", EfDvPaper3DExec, EfDvPaper3DDisplay, EfDvPaper3DDestructor,
                          &PaperScrapManager, &PaperScrapList, PaperDust | PaperTinted | PaperFlutter, 0.02f, 0.1f};

} // namespace

void EfDvPaper3DCreate(const KwVector* position, const std::int32_t* angles, float ground, const KwVector* velocity,
                       const std::int32_t* spin, KwModel* model, KwTexList* texList) {
    PaperKindCreate(DvKind, position, angles, ground, velocity, spin, model, texList);
}

void EfDvPaper3DExec(Task* task) { PaperKindStep(DvKind, task); }

void EfDvPaper3DDisplay(Task*) { PaperKindDraw(DvKind); }

void EfDvPaper3DDestructor(Task* task) { PaperKindRelease(DvKind, task); }

void PaperKindCreate(const PaperKind& kind, const KwVector* position, const std::int32_t* angles, float ground,
                     const KwVector* velocity, const std::int32_t* spin, KwModel* model, KwTexList* texList) {
    // Only the spin and the model may be null here: a null spin means random spins, a null model a
    // centre of zero.
    if (!position || !angles || !velocity) return;
    if (!*kind.manager) {
        Task* task = TaskCreateWithWork(3, kind.taskName, kind.exec, TaskWithWork);
        // A task that came without work is freed before the destructor is set, and the handle
        // stays null, so the spawn ends at the next test.
        if (task && !task->work) {
            TaskFree(task);
            task = nullptr;
        }
        if (task) {
            task->display = kind.display;
            task->destructor = kind.destructor;
            *kind.manager = task;
        }
    }
    if (!*kind.manager) return;
    auto* s = static_cast<PaperScrap*>(MemCalloc(1, sizeof(PaperScrap), PaperSource, 1));
    // A manager made just above may now have an empty list; its next step sees that and ends it.
    if (!s) return;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, position->x, position->y, position->z);
    kwRotateMatrixZ(&m, static_cast<Angle>(angles[2]));
    kwRotateMatrixY(&m, static_cast<Angle>(angles[1]));
    kwRotateMatrixX(&m, static_cast<Angle>(angles[0]));
    const KwVector centre = model ? model->centre : KwVector{0.0f, 0.0f, 0.0f};
    // The stored position is the model's centre, not its origin. PaperKindDraw takes the centre
    // off again, so both must use the same turn order.
    kwTransformPoint(&m, &s->position, &centre, 0);
    s->alpha = 1.0f;
    s->flags = kind.flags;
    // Truncation gives 80 to 84 steps before the timed fade begins.
    s->life = static_cast<std::int16_t>(80 + static_cast<int>(Rand01() * 5.0f));
    if (spin) {
        for (int i = 0; i < 3; ++i) s->spin[i] = static_cast<float>(spin[i]);
    } else {
        // Truncated toward zero, the random spins are whole degrees: -9 to 9 about X, -5 to 5
        // about Y and -4 to 4 about Z.
        s->spin[0] = static_cast<float>(static_cast<int>((Rand01() - 0.5f) * 18.204444f));
        s->spin[1] = static_cast<float>(static_cast<int>((Rand01() - 0.5f) * 10.922666f));
        s->spin[2] = static_cast<float>(static_cast<int>((Rand01() - 0.5f) * 9.102222f));
    }
    s->velocity = *velocity;
    for (int i = 0; i < 3; ++i) s->rotation[i] = angles[i];
    s->ground = ground;
    s->model = model;
    s->texList = texList;
    s->next = *kind.list;
    *kind.list = s;
}

// One pass moves each scrap, answers the ground, turns and ages it, then unlinks it once its alpha
// is used up. The manager ends when the list is empty.
void PaperKindStep(const PaperKind& kind, Task* task) {
    // Points at the pointer that leads to the current scrap, so removing the head needs no special
    // case.
    PaperScrap** link = kind.list;
    while (PaperScrap* s = *link) {
        KwVector& v = s->velocity;
        s->position.x += v.x;
        s->position.y += v.y;
        s->position.z += v.z;
        const float radius = ModelRadius(s);
        const float puff = radius * ((s->flags & PaperLargePuffs) ? 0.9f : 0.3f);
        // The test is strict: a resting scrap sits exactly at ground height and so takes the
        // landing branch again on each step.
        if (s->position.y > s->ground) {
            if ((s->flags & PaperDust) && Rand01() < 0.1f) {
                const KwVector dv = {v.x * 0.7f, v.y * 0.7f, v.z * 0.7f};
                DustPtclCreateDepth(&s->position, &dv, puff, radius + 1.0f);
            }
            if ((s->flags & PaperFlutter) && Rand01() < 0.05f) {
                // A sideways kick of at most 0.3 on each axis.
                v.x += (Rand01() - 0.5f) * 0.6f;
                v.z += (Rand01() - 0.5f) * 0.6f;
            }
            v.x *= 0.99f;
            v.z *= 0.99f;
            // Drag and fall balance at fall / 0.01, so a fall of 0.02 levels off at 2 units a
            // frame downward.
            v.y = v.y * 0.99f - kind.fall;
        } else {
            v.x *= 0.99f;
            v.z *= 0.99f;
            // Without ground the scrap sinks on under drag alone, and the clamp, bounce, puff and
            // vanish steps are skipped.
            if (s->flags & PaperNoGround) {
                v.y *= 0.99f;
            } else {
                s->position.y = s->ground;
                // With a least speed of 0.1, landing at -0.5 rebounds at 0.3, while landing at
                // -0.05 comes to rest and starts fading.
                if (std::fabs(v.y) >= kind.bounceMin) {
                    v.y *= -0.6f;
                    for (float& a : s->spin) a *= 0.6f;
                } else {
                    v.y = 0.0f;
                    v.x *= 0.6f;
                    v.z *= 0.6f;
                    for (float& a : s->spin) a = 0.0f;
                    s->alpha = s->alpha < 1.0f / 15.0f ? 0.0f : s->alpha - 1.0f / 15.0f;
                }
                if (s->flags & PaperPuffOnLanding) {
                    // Cleared at first contact, so later bounces make no further puff.
                    s->flags &= static_cast<std::uint16_t>(~PaperPuffOnLanding);
                    const KwVector still = {0.0f, 0.0f, 0.0f};
                    BombPtclCreateDepth(&s->position, &still, puff, radius + 1.0f);
                }
                // Comes after the puff so that a scrap with both flags still shows it; the zero
                // alpha removes the scrap later in this same step.
                if (s->flags & PaperVanishOnLanding) s->alpha = 0.0f;
            }
        }
        for (int i = 0; i < 3; ++i) {
            // A spin of 9 degrees adds 1638 units, the fraction being dropped.
            s->rotation[i] += static_cast<std::int32_t>(s->spin[i] * DegToAngle);
            s->spin[i] *= 0.99f;
        }
        // Ends scraps that never settle: 80 steps of life plus 15 of fading make 95. A scrap at
        // rest with no life left loses alpha twice a step.
        if (s->life > 0) --s->life;
        else s->alpha -= 1.0f / 15.0f;
        if (s->alpha <= 0.0f) {
            *link = s->next;
            ScrapFree(s);
            // The link already leads to the following scrap; advancing it here would skip one.
            continue;
        }
        link = &s->next;
    }
    if (!*kind.list) {
        // A spawn after this pass makes a new manager; this one's end frees nothing.
        if (*kind.manager == task) *kind.manager = nullptr;
        TaskFree(task);
    }
}

void PaperKindDraw(const PaperKind& kind) {
    for (PaperScrap* s = *kind.list; s; s = s->next) {
        if (!s->model) continue;
        kwSetTextureList(s->texList);
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, s->position.x, s->position.y, s->position.z);
        kwRotateMatrixZ(m, static_cast<Angle>(s->rotation[2]));
        kwRotateMatrixY(m, static_cast<Angle>(s->rotation[1]));
        kwRotateMatrixX(m, static_cast<Angle>(s->rotation[0]));
        // Applied to the vertices first, this puts the model's centre at the origin, so the scrap
        // tumbles about its middle.
        kwTranslateMatrix(m, -s->model->centre.x, -s->model->centre.y, -s->model->centre.z);
        if (s->alpha < 1.0f) {
            // Saved so that the fading setup does not carry over to whatever is drawn next.
            const std::uint32_t saved = kwDrawControlFlags;
            kwDrawControlFlags = (kwDrawControlFlags | 0x0810u) & ~0x0220u;
            // An alpha of 0.5 becomes 127, giving the tint 0x7FFFFFFF.
            const auto a = static_cast<std::uint32_t>(std::clamp(static_cast<int>(s->alpha * 255.0f), 0, 255));
            if (s->flags & PaperTinted) CnkModelDrawTint(a << 24 | 0x00FFFFFFu, s->model);
            else kwDrawChunkModel(s->model);
            kwDrawControlFlags = saved;
        } else {
            kwDrawChunkModel(s->model);
        }
        kwPopMatrixStack();
    }
}

void PaperKindRelease(const PaperKind& kind, Task* task) {
    // A task that is no longer the manager must leave the list alone, since a newer manager may
    // own it.
    if (*kind.manager != task) return;
    *kind.manager = nullptr;
    while (PaperScrap* s = *kind.list) {
        *kind.list = s->next;
        ScrapFree(s);
    }
}
