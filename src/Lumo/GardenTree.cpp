// The gardens' trees. Each of a garden's seven spots is empty, holds a planted
// seed that sprouts, a young tree that grows (faster when watered), a grown
// tree bearing up to three fruits that fall when it is shaken, or a dead tree
// that fades away and frees the spot again. The tree writes its state into its
// save record every frame, so leaving the garden at any moment keeps it.
#include "src/Lumo/PetMindInternal.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace petmind;

namespace {

// Runs one garden spot per task as a state machine over head.mode: 0 empty, 1 seed, 2 and 3
// sprouting, 4 growing, 5 and 6 a spurt after watering, 7 grown, 8 to 10 dead and vanishing.
// ALO_GrowTreeCreate rebuilds mode, shapes and model from the save record. The executor then steps
// the mode, writes the record and registers the collision, in that order, while TreeDisplay draws
// by the same mode. The record keeps the coarser stage, so a mode is resumed through its stage.
// Planted trees are drawn from a private model copy that TreeMorph rewrites.
const char TreeSource[] = "Lumo\\alo_growtree";
// Kinds 1 to 7 are planted from seeds; 8 is the garden's own tree, which has stage 5, does not age
// and draws a shared model. Kind 0 means an empty spot.
constexpr int TreeLastKind = 8, TreeOwnKind = 8;
constexpr std::int32_t TreeFullWater = 10000;
constexpr float TreeFruitRipe = 0.9f, TreeFruitFull = 2.0f;

// 0-2 the grown trunk and crown, 3 an empty spot (pets plant there), 4 the
// watering target, 5 a thirsty tree's call, 6 and 8 a young trunk, 7 the top.
const CollisionShape TreeShapes[9] = {
    {0, ColliFormCylinder, 0x70, 0, 0x2000u, {0.0f, 16.0f, 0.0f}, 8.0f, 16.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0x208000u, {0.0f, 14.0f, 0.0f}, 2.0f, 14.0f, 0.0f, 0, 0, 0, 0},
    {150, ColliFormCylinder, 0x70, 0, 0x3C8000u, {0.0f, 15.0f, 0.0f}, 12.0f, 15.0f, 0.0f, 0, 0, 0, 0},
    {172, ColliFormSphere, 0x70, 0, 0x3C8000u, {0.0f, 0.0f, 0.0f}, 30.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0, 0x248000u, {0.0f, 0.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {174, ColliFormSphere, 0x70, 0, 0x3C8000u, {0.0f, 0.0f, 0.0f}, 20.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0, 0x20A000u, {0.0f, 5.0f, 0.0f}, 0.4f, 5.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0x8000u, {0.0f, 28.0f, 0.0f}, 2.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0, 0x8000u, {0.0f, 10.0f, 0.0f}, 2.5f, 0.0f, 0.0f, 0, 0, 0, 0},
};
constexpr int TreeCollisionKind = 5;

// The branches sway each by their own offset, taken in the order the tree is
// walked; a tree of more branches starts the list again.
constexpr Angle TreeBranchOffsets[11] = {0x1000, 0x3200, 0x5300, (Angle)0xB500, (Angle)0xA000, 0x3000,
                                     0x4000, 0x6000, 0x2000, 0x3000, 0x5000};
constexpr Angle TreeFruitOffsets[3] = {0x1000, 0x3200, 0x5300};

// The values index the name table in TreeModel, so the order of both must match.
enum TreeForm { TreeYoung, TreeGrown, TreeDead };

// Tries the kind's own model, then the common one: kind 3 grown asks for object_al_tree3_grown,
// then object_al_tree_grown. The result may be null, and it is shared, which is why a growing tree
// works on a copy.
KwObject* TreeModel(int kind, TreeForm form) {
    static const char* const forms[3] = {"young", "grown", "dead"};
    char name[48];
    std::snprintf(name, sizeof name, "object_al_tree%d_%s", kind, forms[form]);
    if (KwObject* model = DataDllLookupBasicObject(name)) return model;
    std::snprintf(name, sizeof name, "object_al_tree_%s", forms[form]);
    return DataDllLookupBasicObject(name);
}

KwObject* OwnTreeModel(int garden) {
    static const char* const names[3] = {"object_al_tree_neut", "object_al_tree_hero", "object_al_tree_dark"};
    if (garden >= 1 && garden <= 3)
        if (KwObject* model = DataDllLookupBasicObject(names[garden - 1])) return model;
    return TreeModel(1, TreeGrown);
}

void TreeShape(Task* task, int n, bool on) {
    if (on) ColliShapeEnable(task, n);
    else ColliShapeDisable(task, n);
}
void TreeShapesOff(Task* task) {
    for (int n = 0; n < 9; ++n) TreeShape(task, n, false);
}

// Modes time themselves by the counter. TreeRunMode raises it before the mode runs, so after a
// reset a mode's first step sees 1.
void TreeEnter(GrowTreeWork* t, int mode, bool keepCounter = false) {
    t->head.mode = static_cast<std::uint8_t>(mode);
    if (!keepCounter) t->counter = 0;
}

bool TreeShown() { return GardenCurrentArea == GardenNextArea; }

void TreeSound(Task* task, int id) {
    if (!TreeShown()) return;
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAt(id, at, task, 0, 0);
}

// A private copy of a tree of basic models that the morph may write into: the
// nodes, and of each model its points and colours (the rest is shared).
KwBasicModel* TreeCopyModel(const KwBasicModel* from) {
    auto* m = static_cast<KwBasicModel*>(MemCalloc(1, sizeof(KwBasicModel), TreeSource, 2));
    if (!m) return nullptr;
    *m = *from;
    // The struct copy above still points at the source's arrays. Both pointers are cleared before
    // anything can fail, so the cleanup below cannot free memory that belongs to the shared model.
    m->points = nullptr;
    m->meshSets = nullptr;
    if (from->pointCount > 0 && from->points) {
        m->points = static_cast<KwVector*>(MemCalloc(from->pointCount, sizeof(KwVector), TreeSource, 3));
        if (m->points) std::memcpy(m->points, from->points, from->pointCount * sizeof(KwVector));
    }
    if (from->meshSetCount > 0 && from->meshSets) {
        m->meshSets = static_cast<KwBasicMeshSet*>(MemCalloc(from->meshSetCount, sizeof(KwBasicMeshSet), TreeSource, 4));
        for (int i = 0; m->meshSets && i < from->meshSetCount; ++i) {
            KwBasicMeshSet& set = m->meshSets[i];
            set = from->meshSets[i];
            set.colours = nullptr;
            if (from->meshSets[i].colours && set.indexWords) {
                set.colours = static_cast<std::uint32_t*>(MemCalloc(set.indexWords, 4, TreeSource, 5));
                if (set.colours) std::memcpy(set.colours, from->meshSets[i].colours, set.indexWords * 4u);
            }
        }
    }
    if (!m->points || !m->meshSets) {
        if (m->meshSets)
            for (int i = 0; i < m->meshSetCount; ++i) MemFree(m->meshSets[i].colours, TreeSource, 6);
        MemFree(m->meshSets, TreeSource, 6);
        MemFree(m->points, TreeSource, 6);
        MemFree(m, TreeSource, 6);
        return nullptr;
    }
    return m;
}

// Frees siblings in the loop and children by recursion, reading the sibling link before its node
// goes. It frees the models too, so it must be given trees made by TreeCopy, not shared ones.
void TreeCopyFree(KwObject* node) {
    while (node) {
        KwObject* next = node->sibling;
        TreeCopyFree(node->child);
        if (auto* m = static_cast<KwBasicModel*>(node->model)) {
            for (int i = 0; m->meshSets && i < m->meshSetCount; ++i) MemFree(m->meshSets[i].colours, TreeSource, 7);
            MemFree(m->meshSets, TreeSource, 7);
            MemFree(m->points, TreeSource, 7);
            MemFree(m, TreeSource, 7);
        }
        MemFree(node, TreeSource, 7);
        node = next;
    }
}

// Copies siblings in the loop and children by recursion; link is where the next sibling is hung.
// Models that are not basic are left out, so a model pointer in the copy is one that TreeCopyFree
// may free.
KwObject* TreeCopy(const KwObject* from) {
    KwObject* first = nullptr;
    KwObject** link = &first;
    for (; from; from = from->sibling) {
        auto* node = static_cast<KwObject*>(MemCalloc(1, sizeof(KwObject), TreeSource, 8));
        if (!node) break;
        *node = *from;
        node->child = node->sibling = nullptr;
        node->model = nullptr;
        *link = node;
        link = &node->sibling;
        if (from->model && from->form == KwModelForm::Basic)
            node->model = TreeCopyModel(static_cast<const KwBasicModel*>(from->model));
        node->child = TreeCopy(from->child);
    }
    return first;
}

void TreeFreeCopy(GrowTreeWork* t) {
    TreeCopyFree(t->model);
    t->model = nullptr;
}

// Writes the blend of two shared models into the private copy. The clamp matters in mode 6, where
// the spring carries growth past 1 before it settles.
void TreeMorph(GrowTreeWork* t, TreeForm from, TreeForm to, float growth) {
    if (!t->model) return;
    AL_MorphObject(TreeModel(t->kind, from), TreeModel(t->kind, to), t->model, std::clamp(growth, 0.0f, 1.0f));
}

void TreeCopyYoung(GrowTreeWork* t) {
    TreeFreeCopy(t);
    if (const KwObject* young = TreeModel(t->kind, TreeYoung)) t->model = TreeCopy(young);
}

// A size below zero is a waiting time: it climbs by 0.00005 a frame, so -0.3 takes about 6000
// frames to reach zero. Until then the fruit is neither drawn nor shaken off.
void TreeNewFruit(GrowTreeFruit& f) {
    f.size = f.target = -0.3f * PetRand();
    f.shakesLeft = PetRandRange(11, 25);
}

// Both ways to full size end here, the slow growth of mode 4 and the spurt of mode 6. Life is
// saved in hundredths in one byte, so 15000 becomes 150 and nothing above 25500 would fit.
void TreeBecomeGrown(Task* task, GrowTreeWork* t) {
    t->growth = 1.0f;
    t->stage = 3;
    TreeMorph(t, TreeYoung, TreeGrown, 1.0f);
    for (GrowTreeFruit& f : t->fruit) TreeNewFruit(f);
    TreeShapesOff(task);
    for (int n : {0, 1, 2, 7}) TreeShape(task, n, true);
    ObjectSetHoldClass(&t->head, 13);
    t->life = t->kind == 1 ? 15000 : 6000;
    TreeEnter(t, 7);
}

bool TreeWatered(Task* task) { return ALO_GetHitTask(task, 4, 173) != nullptr; }

// The flag makes this act once per dry spell. It is not saved: a tree loaded with less than 6000
// water comes here with the flag at zero and gets its shapes back.
void TreeBeginThirst(Task* task, GrowTreeWork* t) {
    if (t->water < 6000 && !t->thirsty) {
        t->thirsty = 1;
        TreeShape(task, 4, true);
        TreeShape(task, 5, true);
    }
}

// The fruit places: the nodes without a model, in walk order, as offsets from
// the tree's foot (the branches' own turns left out).
int TreeFruitPlaces(const KwObject* node, KwVector at, KwVector out[3], int found) {
    // found runs through the recursion, so the limit of three holds for the whole tree. Children
    // come before the next sibling, the order in which TreeDrawSwaying hands out fruit places; the
    // two must stay alike or fruit would fall from the wrong spot.
    for (; node && found < 3; node = node->sibling) {
        const KwVector here = {at.x + node->position.x, at.y + node->position.y, at.z + node->position.z};
        if (!node->model) out[found++] = here;
        found = TreeFruitPlaces(node->child, here, out, found);
    }
    return found;
}

// Starts from three fallback places, overwrites as many as the model supplies and turns them by
// the heading. At 0x4000 the sine is 1 and the cosine 0, so (4, 16, 0) lands at (0, 16, -4) from
// the foot.
void TreeFruitPositions(GrowTreeWork* t) {
    KwVector places[3] = {{4.0f, 16.0f, 0.0f}, {-3.0f, 17.0f, 3.0f}, {-1.0f, 15.0f, -4.0f}};
    const KwObject* model = t->kind == TreeOwnKind ? OwnTreeModel(t->garden) : TreeModel(t->kind, TreeGrown);
    if (model) TreeFruitPlaces(model, {0.0f, 0.0f, 0.0f}, places, 0);
    const float s = kwGetSine(static_cast<Angle>(t->head.rotation[1])),
                c = kwGetCosine(static_cast<Angle>(t->head.rotation[1]));
    for (int i = 0; i < 3; ++i) {
        const KwVector& p = places[i];
        t->fruit[i].world[0] = t->head.position.x + p.x * c + p.z * s;
        t->fruit[i].world[1] = t->head.position.y + p.y;
        t->fruit[i].world[2] = t->head.position.z - p.x * s + p.z * c;
    }
}

void TreeDropFruit(Task* task, GrowTreeWork* t, GrowTreeFruit& f) {
    f.shakesLeft = PetRandRange(11, 25);
    const float at[3] = {f.world[0], f.world[1] - 1.5f, f.world[2]};
    f.size = f.target = -0.3f * PetRand();
    float v[3] = {kwGetSine(static_cast<Angle>(t->shakeDirection)) * 0.03f + (0.5f - PetRand()) * 0.01f, 0.0f,
                  kwGetCosine(static_cast<Angle>(t->shakeDirection)) * 0.03f + (0.5f - PetRand()) * 0.01f};
    if (PetRand() < 0.5f) v[0] = -v[0], v[2] = -v[2];
    // Fruit kinds 0 to 2 belong to the gardens' own trees in areas 1 to 3, and 3 to 9 to planted
    // kinds 1 to 7. TreeFruitModel uses the same rule, so the fruit on the branch matches the one
    // that falls.
    const int kind = t->kind == TreeOwnKind ? std::clamp(t->garden - 1, 0, 2) : t->kind + 2;
    const std::int32_t heading = PetRandRange(0, 0xFFFF);
    ALO_FruitCreate(kind, at, heading, v, AL_SaveFindFreeSlot(ALW_Fruit));
    TreeSound(task, 0x1009);
}

int TreeRegisteredFruits() {
    int n = 0;
    while (ALW_GetEntry(ALW_Fruit, n)) ++n;
    return n;
}

void TreeGrownStep(Task* task, GrowTreeWork* t) {
    t->watered = 0;
    if (TreeWatered(task)) {
        t->water = TreeFullWater;
        TreeShape(task, 4, false);
        TreeShape(task, 5, false);
        t->thirsty = 0;
        t->watered = 1;
    }
    // Ageing and drying go in steps of 112 frames. Full water of 10000 falls below 6000 after 286
    // steps of 14, at 5996, and thirst begins. Life drops by 1, 2 or 3 a step as the tree gets
    // drier.
    if (t->counter % 112 == 0) {
        if (t->stage != 5) t->life -= t->water > 5000 ? 1 : t->water > 2000 ? 2 : 3;
        t->water = std::max(0, t->water - 14);
        // Stage goes to 0 at once, so the record already says empty while the dead tree still
        // stands; leaving the garden now means the spot comes back free.
        if (t->stage == 3 && t->life <= 0) {
            t->stage = 0;
            TreeEnter(t, 8);
            return;
        }
        TreeBeginThirst(task, t);
    }
    // The shake the player's pull or a pet's push gave this frame.
    t->shakeEvent = 0;
    if (task->velocityWork) {
        KwVector& push = TaskWorkView<ObjectPhysicsView>(task->velocityWork)->acceleration;
        const float s = std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z);
        t->shake = s;
        t->shakeTilt = static_cast<std::int32_t>(s * 6.0f * 65536.0f / 360.0f);
        // Gives a heading where 0 is +z and 0x4000 is +x: a push along +z has an arc tangent of a
        // quarter turn, and 0x4000 - 0x4000 is 0. TreeDropFruit relies on this when it takes sine
        // for x and cosine for z.
        t->shakeDirection = static_cast<Angle>(0x4000 - static_cast<std::int32_t>(std::atan2(push.z, push.x) *
                                                                                   65536.0f / 6.2831853f));
        // The push is used up here, or it would count again next frame.
        push = {0.0f, 0.0f, 0.0f};
        // Two limits keep a trembling push from counting many times: it must pass 0.95 to start a
        // shake and fall below 0.1 to end it. Both moments raise shakeEvent, so a full pull and
        // release takes two off a ripe fruit's shakesLeft.
        if (s > 0.95f && !t->strongShake) {
            t->strongShake = 1;
            t->shakeEvent = 1;
        } else if (s < 0.1f && t->strongShake) {
            t->strongShake = 0;
            t->shakeEvent = 1;
            TreeSound(task, 0x1008);
        }
    }
    TreeFruitPositions(t);
    // Too many fruits about hold back the waiting ones alone; those already at zero or above go on
    // growing.
    const bool room = TreeRegisteredFruits() < 10 && AL_SaveCountObjects(ALW_Fruit) < 40;
    for (GrowTreeFruit& f : t->fruit) {
        if (f.size < 0.0f) {
            if (room) f.size += 0.00005f;
            continue;
        }
        f.size = std::min(f.size + 0.00005f, TreeFruitFull);
        f.target = std::max(f.target, f.size);
        // Watering lifts the target by 0.6 and the size follows at 0.08 a frame: a fruit of 0.5
        // gets a target of 1.1 and passes it in 8 frames. Without water it gains 0.00005 a frame.
        if (t->watered && f.target < TreeFruitFull) f.target = std::min(f.target + 0.6f, TreeFruitFull);
        if (f.size < f.target) f.size = std::min(f.size + 0.08f, TreeFruitFull);
        if (f.size <= TreeFruitRipe) continue;
        bool drop = false;
        if (t->shakeEvent && --f.shakesLeft <= 0) drop = true;
        if (!drop && f.size > 1.9f && t->counter % 10 == 1 && PetRand() < 0.002f) drop = true;
        if (drop) TreeDropFruit(task, t, f);
    }
}

// Swing A moves the fruits and B the branches, both in degrees. The shake feeds them up to a cap
// and they fade a little each frame. A phase step of 0x720 makes a swing of about 36 frames, 0x600
// one of about 43.
void TreeSway(GrowTreeWork* t) {
    t->swayA = std::min(t->swayA + t->shake * 0.9f, 14.0f) * 0.98f;
    t->phaseA = (t->phaseA + 0x720) & 0xFFFF;
    t->swayB = std::min(t->swayB + t->shake * 0.3f, 6.0f) * 0.986f;
    t->phaseB = (t->phaseB + 0x600) & 0xFFFF;
}

// A damped spring that pulls value to 1, overshooting before it settles; the 202 frames of modes 3
// and 6 are ample for that. From 0.01 at rest, the first step gives a value of 0.1585.
void TreeSpring(float& value, float& speed) {
    speed += (1.0f - value) * 0.15f;
    value += speed;
    speed *= 0.85f;
}

void TreeRunMode(Task* task, GrowTreeWork* t) {
    ++t->counter;
    switch (t->head.mode) {
    case 0:
        if (ALW_Entry* e = ALW_EntryOf(task); e && e->message == 5) {
            e->message = 0;
            // The planting pet leaves the seed's kind in the entry's word.
            const int seed = static_cast<std::int16_t>(e->word1);
            e->word1 = 0xFFFFu;
            // Seeds 0 to 6 become kinds 1 to 7; 7 would give the garden's own tree, which cannot
            // be planted. The 0xFFFF written above reads back as -1, so a used-up word is refused
            // here too.
            if (seed < 0 || seed + 1 > 7) break;
            t->kind = static_cast<std::uint8_t>(seed + 1);
            TreeShape(task, 3, false);
            TreeShape(task, 4, true);
            TreeShape(task, 5, true);
            t->thirsty = 0;
            t->water = 0;
            t->stage = 1;
            TreeEnter(t, 1);
        }
        break;
    case 1:
        if (TreeWatered(task)) t->water = TreeFullWater;
        // A seed also takes up water by itself, so from dry it sprouts after 6100 frames without
        // being watered.
        if (t->counter % 61 == 0) t->water += 100;
        if (t->water >= TreeFullWater) {
            t->water = 6000;
            TreeShape(task, 4, false);
            t->stage = 2;
            t->growth = 0.0f;
            // The counter is kept, so the 181 frames of mode 2 are measured from the start of mode
            // 1: a seed that lay longer sprouts on the next frame.
            TreeEnter(t, 2, true);
        }
        break;
    case 2:
        if (t->counter > 181) {
            TreeCopyYoung(t);
            TreeShape(task, 6, true);
            t->springScale = 0.01f;
            t->springSpeed = 0.0f;
            TreeEnter(t, 3);
        }
        break;
    case 3:
        TreeSpring(t->springScale, t->springSpeed);
        if (t->counter >= 202) {
            t->springScale = 1.0f;
            t->water = TreeFullWater;
            t->thirsty = 0;
            TreeEnter(t, 4);
        }
        break;
    case 4:
        // Watering cuts the slow growth short: mode 5 waits 182 frames and mode 6 springs growth
        // to 1. Stage stays 2 through both, so leaving the garden in between resumes in mode 4
        // with the growth reached.
        if (TreeWatered(task)) {
            t->water = TreeFullWater;
            t->thirsty = 0;
            TreeShape(task, 4, false);
            TreeShape(task, 5, false);
            TreeEnter(t, 5);
            break;
        }
        if (t->counter % 17 == 0) t->water = std::max(0, t->water - 14);
        // From zero this takes about 20000 frames at the faster rate and 50000 at the slower one,
        // which applies once water is at 5000 or less.
        t->growth += t->water > 5000 ? 0.00005f : 0.00002f;
        TreeBeginThirst(task, t);
        TreeMorph(t, TreeYoung, TreeGrown, t->growth);
        if (t->growth >= 1.0f) TreeBecomeGrown(task, t);
        break;
    case 5:
        if (t->counter >= 182) {
            t->springSpeed = 0.0f;
            TreeSound(task, 0x1014);
            TreeEnter(t, 6);
        }
        break;
    case 6:
        TreeSpring(t->growth, t->springSpeed);
        TreeMorph(t, TreeYoung, TreeGrown, t->growth);
        if (t->counter >= 202) TreeBecomeGrown(task, t);
        break;
    case 7: TreeGrownStep(task, t); break;
    case 8:
        t->growth += 0.01f;
        TreeMorph(t, TreeGrown, TreeDead, t->growth);
        if (t->growth > 1.0f) {
            t->growth = 1.0f;
            TreeEnter(t, 9);
        }
        break;
    case 9:
        if (t->counter >= 18002) {
            t->springScale = 1.0f;
            TreeEnter(t, 10);
        }
        break;
    case 10:
        // From 1 this falls below zero after about 100 frames. The spot is then handed back as
        // mode 0 expects it: shape 3 on, no model, kind 0.
        t->springScale -= 0.01f;
        if (t->springScale < 0.0f) {
            TreeShapesOff(task);
            TreeShape(task, 3, true);
            TreeFreeCopy(t);
            t->kind = 0;
            t->stage = 0;
            ObjectSetHoldClass(&t->head, 0);
            TreeEnter(t, 0);
        }
        break;
    default: TreeEnter(t, 0); break;
    }
    TreeSway(t);
}

// ---- Drawing ----------------------------------------------------------------------------------------

KwObject* TreeFruitModel(const GrowTreeWork* t) {
    return ALO_FruitModel(t->kind == TreeOwnKind ? std::clamp(t->garden - 1, 0, 2) : t->kind + 2);
}

// A planted tree draws under the garden objects' pictures, the garden's own
// tree under its garden's; the fruits' skins are always the garden objects'
// pictures, so a fruit on the garden's own tree switches to them.
KwTexList* TreeTexList(const GrowTreeWork* t) {
    if (t->kind == TreeOwnKind)
        if (KwTexList* own = AL_AreaTexList(0)) return own;
    return AL_GardenTexList("AL_OBJECT");
}

// The garden's objects come as chunk trees or as trees of basic models.
void TreeDrawObject(KwObject* model) {
    if (model && model->form == KwModelForm::Basic)
        kwDrawBasicTree(model);
    else
        AL_DrawObject(model);
}

float TreeDegrees(float d) { return d * 65536.0f / 360.0f; }

struct TreeSwayDraw {
    const GrowTreeWork* t;
    KwObject* fruitModel;
    KwTexList* treeList;
    int branch = 0, place = 0;
};

void TreeDrawSwaying(TreeSwayDraw& d, const KwObject* node) {
    for (; node; node = node->sibling) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
        kwRotateMatrixZYX(node->angles[2], node->angles[1], node->angles[0], m);
        if (node->model) {
            const Angle offset = TreeBranchOffsets[d.branch++ % 11];
            const float sway = kwGetSine(static_cast<Angle>(d.t->phaseB + offset)) * d.t->swayB;
            // The sway has its own matrix level, taken off before the children are drawn, so a
            // branch does not pass its swing on to the ones it carries.
            kwPushMatrixStack();
            kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(TreeDegrees(sway)));
            if (node->form == KwModelForm::Basic && !(node->flags & kKwObjectHidden))
                kwDrawBasicModel(static_cast<KwBasicModel*>(node->model));
            kwPopMatrixStack();
        } else if (d.place < 3) {
            const GrowTreeFruit& f = d.t->fruit[d.place];
            // The place is used up even when its fruit is not drawn; otherwise the later fruits
            // would move to the wrong nodes.
            const Angle offset = TreeFruitOffsets[d.place++];
            if (f.size > 0.0f && d.fruitModel) {
                float sway = kwGetSine(static_cast<Angle>(d.t->phaseA + offset)) * d.t->swayA;
                if (f.size <= TreeFruitRipe) sway *= 0.2f;
                kwPushMatrixStack();
                kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(TreeDegrees(sway)));
                kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -1.8f, 0.0f);
                kwScaleCurrentMatrix(f.size, f.size, f.size);
                KwTexList* fruitList = AL_GardenTexList("AL_OBJECT");
                if (fruitList) kwSetTextureList(fruitList);
                TreeDrawObject(d.fruitModel);
                if (fruitList && d.treeList) kwSetTextureList(d.treeList);
                kwPopMatrixStack();
            }
        }
        TreeDrawSwaying(d, node->child);
        kwPopMatrixStack();
    }
}

void TreeDisplay(Task* task) {
    GrowTreeWork* t = ALO_GrowTreeWorkOf(task);
    if (!t || t->head.mode == 0) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, t->head.position.x, t->head.position.y, t->head.position.z);
    const Angle heading = static_cast<Angle>(t->head.rotation[1]);
    const Angle direction = static_cast<Angle>(t->shakeDirection);
    switch (t->head.mode) {
    case 1:
    case 2: {
        if (KwObject* seed = ALO_SeedModel(std::max(0, t->kind - 1))) {
            if (KwTexList* list = AL_GardenTexList("AL_OBJECT")) kwSetTextureList(list);
            kwRotateMatrixY(m, heading);
            kwScaleCurrentMatrix(1.5f, 1.5f, 1.5f);
            TreeDrawObject(seed);
        }
        break;
    }
    case 3:
        if (t->model) {
            kwRotateMatrixY(m, heading);
            kwScaleCurrentMatrix(t->springScale, t->springScale, t->springScale);
            kwDrawBasicTree(t->model);
        }
        break;
    default: {
        // Tilts the tree along the shake without turning it: turn to the shake's direction, lean
        // about x, then turn by the rest. With no tilt the two turns add up to the heading.
        kwRotateMatrixY(m, direction);
        kwRotateMatrixX(m, static_cast<Angle>(t->shakeTilt));
        kwRotateMatrixY(m, static_cast<Angle>(heading - direction));
        if (t->head.mode == 7) {
            KwTexList* list = TreeTexList(t);
            if (list) kwSetTextureList(list);
            KwObject* model = t->kind == TreeOwnKind ? OwnTreeModel(t->garden) : t->model;
            TreeSwayDraw d{t, TreeFruitModel(t), list};
            TreeDrawSwaying(d, model);
        } else if (t->model) {
            if (t->head.mode == 10) kwScaleCurrentMatrix(t->springScale, t->springScale, t->springScale);
            kwDrawBasicTree(t->model);
        }
        break;
    }
    }
    kwPopMatrixStack();
}

void TreeDestructor(Task* task) {
    if (GrowTreeWork* t = ALO_GrowTreeWorkOf(task)) TreeFreeCopy(t);
    ALW_Unregister(task);
}

} // namespace

// The executor pointer tells a tree from other tasks, whose work must not be read as GrowTreeWork.
// The cast works because task->work points at the head member, which has to stay first in the
// struct.
GrowTreeWork* ALO_GrowTreeWorkOf(Task* tree) {
    return tree && tree->work && tree->exec == ALO_GrowTreeExecutor ? reinterpret_cast<GrowTreeWork*>(tree->work)
                                                                    : nullptr;
}

void ALO_GrowTreeExecutor(Task* tree) {
    GrowTreeWork* t = ALO_GrowTreeWorkOf(tree);
    if (!t) return;
    TreeRunMode(tree, t);
    ALO_GrowTreeSave(tree);
    ColliRegister(tree);
}

void ALO_GrowTreeSave(Task* tree) {
    GrowTreeWork* t = ALO_GrowTreeWorkOf(tree);
    if (!t || !t->record) return;
    std::uint8_t* r = t->record;
    r[0] = t->kind;
    r[1] = t->stage;
    // This byte depends on the stage: growth in percent for a young tree (0.5 gives 50), life in
    // hundredths for a grown one (6000 gives 60), else 0. ALO_GrowTreeCreate reads it by the same
    // rule.
    r[2] = t->stage == 2 ? static_cast<std::uint8_t>(std::clamp(t->growth * 100.0f, 0.0f, 255.0f))
         : t->stage == 3 ? static_cast<std::uint8_t>(std::clamp(t->life / 100, 0, 255))
                         : 0;
    r[3] = static_cast<std::uint8_t>(std::clamp(t->water / 100, 0, 255));
    // Sizes are kept in fiftieths, truncated; the small nudge away from zero
    // keeps a size read back from the record (x 0.02, never exact in floats)
    // from losing a fiftieth at every visit.
    for (int i = 0; i < 3; ++i) {
        const float v = t->fruit[i].size * 50.0f;
        r[4 + i] = static_cast<std::uint8_t>(
            static_cast<std::int8_t>(std::clamp(v + (v < 0.0f ? -1e-3f : 1e-3f), -128.0f, 127.0f)));
    }
    // Keeps the top four bits of the heading, sixteen directions: 0x5A00 is stored as 0x50 and
    // comes back as 0x5000.
    r[7] = static_cast<std::uint8_t>(((t->head.rotation[1] >> 12) & 0xF) << 4);
}

// A null record means an empty spot that is not saved. Otherwise the tree keeps the caller's
// pointer and writes through it every frame, so the record must outlive the task.
Task* ALO_GrowTreeCreate(const float position[3], std::uint8_t* treeRecord) {
    Task* task = TaskCreateWithWork(2, "ALO_GrowTreeExecutor", ALO_GrowTreeExecutor,
                                    TaskWithVelocityWork | TaskWithExtraWork);
    if (!task) return nullptr;
    auto* t = task->extraWork ? static_cast<GrowTreeWork*>(MemCalloc(1, sizeof(GrowTreeWork), TreeSource, 1))
                              : nullptr;
    if (!t || !task->velocityWork) {
        if (t) MemFree(t, TreeSource, 1);
        TaskFree(task);
        return nullptr;
    }
    if (task->work) MemFree(task->work, TreeSource, 1);
    task->work = &t->head;
    task->display = TreeDisplay;
    task->destructor = TreeDestructor;
    ColliInit(task, TreeShapes, 9, TreeCollisionKind);
    TreeShapesOff(task);

    std::uint8_t bytes[TreeRecordSize] = {};
    if (treeRecord) std::memcpy(bytes, treeRecord, TreeRecordSize);
    if (bytes[0] > TreeLastKind) {
        // A kind no tree has: the spot starts empty again.
        std::fprintf(stderr, "garden: tree kind %d is outside 0..%d; the spot is emptied\n", bytes[0], TreeLastKind);
        std::memset(bytes, 0, sizeof bytes);
        if (treeRecord) std::memset(treeRecord, 0, TreeRecordSize);
    }
    t->kind = bytes[0];
    int stage = bytes[1];
    // Brings kind and stage into line before the switch picks mode and shapes: without a kind
    // there is no tree, kind 8 forces stage 5, and an unknown stage counts as empty.
    if (t->kind == 0 || stage == 4) stage = 0;
    if (t->kind == TreeOwnKind) stage = 5;
    if (stage != 0 && stage != 1 && stage != 2 && stage != 3 && stage != 5) stage = 0;
    if (stage == 0 && t->kind != TreeOwnKind) t->kind = 0;
    t->stage = static_cast<std::uint8_t>(stage);
    t->water = bytes[3] * 100;
    t->garden = 0;
    switch (stage) {
    case 0:
        TreeShape(task, 3, true);
        TreeEnter(t, 0);
        break;
    case 1:
        TreeShape(task, 4, true);
        TreeEnter(t, 1);
        break;
    case 2:
        TreeShape(task, 6, true);
        TreeShape(task, 8, true);
        t->growth = bytes[2] * 0.01f;
        TreeEnter(t, 4);
        break;
    default:
        for (int n : {0, 1, 2, 7}) TreeShape(task, n, true);
        for (int i = 0; i < 3; ++i) {
            // A size is a signed byte in fiftieths: 0xF1 is -15 and gives -0.3. The target is not
            // saved, so growth still owed from watering ends at the size reached.
            t->fruit[i].size = t->fruit[i].target = static_cast<std::int8_t>(bytes[4 + i]) * 0.02f;
            t->fruit[i].shakesLeft = 11 + PetRandRange(0, 14);
        }
        ObjectSetHoldClass(&t->head, 13);
        if (stage == 3) {
            t->growth = 1.0f;
            t->life = bytes[2] * 100;
        } else {
            t->garden = GardenCurrentArea;
            t->water = TreeFullWater;
        }
        TreeEnter(t, 7);
        break;
    }
    if (position) t->head.position = {position[0], position[1] - 1.1f, position[2]};
    t->head.rotation[1] = (bytes[7] & 0xF0) << 8;
    if (stage == 2 || stage == 3) {
        TreeCopyYoung(t);
        TreeMorph(t, TreeYoung, TreeGrown, t->growth);
    }
    TreeFruitPositions(t);
    t->record = treeRecord;
    // The record rides in the entry's value: the pets read the tree's stage from it.
    ALW_Register(task, ALW_Tree, 0, reinterpret_cast<std::intptr_t>(treeRecord));
    return task;
}
