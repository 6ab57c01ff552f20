// The pet's display: its private body tree walked node by node, each node
// drawn as what it shows now: its own model in the pet's colour look, a part,
// an attached model with its fade, the eyes, lids and mouth with the face's
// offsets, a hat or the head mask on the head, a ghost body, an accessory.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwStateWords.h"
#include "src/main_gc/DataDll.h"

#include <algorithm>

namespace {

// Indexed by the record's Hat byte. Entry 0 is null because 0 means nothing is worn, and values of
// 16 and above must not index it: DrawHeadWear sends those to the head mask first.
constexpr const char* HatNames[16] = {
    nullptr,
    "object_al_pumpkinhead_pumpkinhead",
    "object_al_skullhead_skullhead",
    "object_al_mask_apple_mask_apple",
    "object_al_mask_bucket_mask_bucket",
    "object_al_mask_can_mask_can",
    "object_al_mask_cdbox_mask_cdbox",
    "object_al_mask_flowerpot_mask_flowerpot",
    "object_al_mask_paperbag_mask_paperbag",
    "object_al_mask_stewpan_mask_stewpan",
    "object_al_mask_stump_mask_stump",
    "object_al_mask_wmelon_mask_wmelon",
    "object_al_mask_wool_a_mask_wool_a",
    "object_al_mask_wool_b_mask_wool_b",
    "object_al_mask_wool_c_mask_wool_c",
    "object_al_mzsk_teethingring_mzsk_teethingring",
};

// When the archive yields no list, the texture list set before stays current.
void UseList(const char* archive) {
    if (KwTexList* list = AL_GardenTexList(archive)) kwSetTextureList(list);
}

void ChunkDraw(KwObject* object) {
    if (!object) return;
    kwResetChunkDrawState();
    kwDrawChunkObject(object);
}

// Callers pass a nonzero wear. Values 1 to 15 pick a hat model; from 16 up the head mask is drawn
// and the surplus picks its texture, so 18 gives texture 2.
void DrawHeadWear(int wear) {
    UseList("AL_BODY");
    if (wear >= 16) {
        KwObject* mask = DataDllLookupObject("object_al_vorbhead_vorbhead");
        if (mask) {
            kwPushMatrixStack();
            // AL_DrawModelTex is given the bare model and not its node, so the node's height has
            // to be applied here by hand.
            kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, mask->position.y, 0.0f);
            AL_DrawModelTex(static_cast<KwModel*>(kwNodeConsoleModel(mask)), wear - 16);
            kwPopMatrixStack();
        }
        AL_DrawObject(DataDllLookupObject("object_al_vorbhead_eye_vorbhead_eye"));
        AL_DrawObject(DataDllLookupObject("object_al_vorbhead_jaw_vorbhead_jaw"));
        return;
    }
    KwObject* hat = DataDllLookupObject(HatNames[wear]);
    if (wear == 2 || wear == 6 || wear == 8) {
        AL_DrawObject(hat);
    } else if (wear == 9) {
        // The hat with number 9 comes in three separate objects, all of which have to be drawn
        // under the same matrix.
        ChunkDraw(hat);
        ChunkDraw(DataDllLookupObject("object_al_mask_stewpan_eye_mask_stewpan_eye"));
        ChunkDraw(DataDllLookupObject("object_al_mask_stewpan_jaw_mask_stewpan_jaw"));
    } else {
        ChunkDraw(hat);
    }
}

void ColourLook(const std::uint8_t* r, KwModel* model) {
    AL_SetBodyColorMode(r[PetOff::Colour], r[PetOff::Monotone], r[PetOff::JewelTexture], r[PetOff::Shiny], model);
}

// Turns the current matrix about Z, then Y, then X. The order matters for the result; a zero angle
// is skipped because it would change nothing.
void DrawRotateZYX(const Angle a[3]) {
    KwMatrix* top = kwGetCurrentMatrix();
    if (a[2]) kwRotateMatrixZ(top, a[2]);
    if (a[1]) kwRotateMatrixY(top, a[1]);
    if (a[0]) kwRotateMatrixX(top, a[0]);
}

// Node numbers that give way to anything worn on the head, among them the eyes (18, 21), the lids
// (19, 22) and the mouth (27). Node 16 must stay out of the list, as that is where the head wear
// itself gets drawn.
bool HiddenUnderHeadWear(int n) {
    switch (n) {
    case 18: case 19: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 29: case 30: case 31:
        return true;
    default: return false;
    }
}

bool HiddenUnderGhost(int n) { return n == 6 || n == 8 || n == 13 || n == 37 || n == 39; }

// The pet is on screen when its body's sphere (radius 5.2 about its middle) is in view.
bool OnScreen(const PetWork* pet) {
    const KwVector centre{pet->head.position.x, pet->head.position.y + 2.9f, pet->head.position.z};
    kwPushMatrixStack();
    const int outside = kwIsSphereOutsideCurrentView(&centre, 5.2f);
    kwPopMatrixStack();
    return outside == 0;
}

} // namespace

// Siblings are taken by the loop and children by recursion, so nodes are numbered depth first,
// parent before child. The node numbers tested below depend on that order: a tree with an extra
// node would shift them all after it.
void AL_DrawBody(Task* task, ShapeNode* node) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    const std::uint8_t* r = pet->record;
    const int type = r[PetOff::Type], wear = r[PetOff::Hat];
    // Types from 20 up keep their normal body, which also keeps the index into the 20-entry ghost
    // list in range.
    const bool ghost = r[PetOff::Ghost] && type < 20;
    for (; node; node = node->sibling) {
        const int n = AL_DrawState.nodeCounter;
        // Popped only after the children are drawn, so they inherit this node's motion while the
        // next sibling starts from the parent's matrix again.
        kwPushMatrixStack();
        AL_ShapeNodeMotion(node);
        if (node->attached) {
            if (node->attachedTexList) kwSetTextureList(node->attachedTexList);
            AL_DrawState.modeFlags = 4;
            // An inner matrix level, so that the attached model's offset, turn and scale do not
            // reach the node's own model or its children.
            kwPushMatrixStack();
            if (node->attachOffsetOn) {
                kwTranslateMatrix(kwGetCurrentMatrix(), node->attachOffset.x, node->attachOffset.y,
                                  node->attachOffset.z);
                DrawRotateZYX(node->attachAngles);
            }
            // The fade acts as a size: 0.5 draws the attached model at half scale.
            kwScaleCurrentMatrix(node->fade, node->fade, node->fade);
            AL_DrawObject(node->attached);
            kwPopMatrixStack();
            AL_DrawState.modeFlags = 0;
        }
        KwModel* model = node->model ? &node->model->model : nullptr;
        // The first matching branch wins: head wear and ghost body replace the node's model,
        // hidden nodes draw nothing, and a part goes before the own model. A node that draws
        // nothing still gets counted and has its children visited.
        if (n == 16 && wear) {
            DrawHeadWear(wear);
        } else if (n == 1 && ghost) {
            UseList("AL_BODY");
            AL_PaletteApply(task, pet->shape.paletteSlot);
            auto* const* list = static_cast<KwObject* const*>(DataDllLookupAs("ObakeBodyObjectList", DataKind::ChunkObjectList, 20));
            KwObject* body = list ? list[type] : nullptr;
            if (auto* ghostModel = body ? static_cast<KwModel*>(kwNodeConsoleModel(body)) : nullptr) {
                // The ghost model is looked up by name and type, so pets can share it. The colour
                // of this pet's own body is therefore copied in before each draw.
                if (model && model->polygonList && ghostModel->polygonList)
                    AL_ModelSetMaterialColor(ghostModel, AL_ModelMaterialColor(model));
                ColourLook(r, model);
                AL_DrawObject(body);
            }
            AL_DrawState.colourMode = 0;
        } else if (n == 35 && r[PetOff::Accessory]) {
            // The accessory table of the program's data is empty in this build.
        } else if ((wear && HiddenUnderHeadWear(n)) || (ghost && HiddenUnderGhost(n))) {
        } else if (node->partModel && type < 20) {
            UseList("AL_MINI_PARTS_TEX");
            AL_DrawObject(node->partModel);
        } else if (model) {
            if (n == 18 || n == 21) {
                UseList("AL_EYE");
                // One offset serves both eyes, with x mirrored for node 21. No inner matrix level
                // is used, so children of the eye move along with it.
                kwTranslateMatrix(kwGetCurrentMatrix(), n == 21 ? -pet->face.eyeOffset[0] : pet->face.eyeOffset[0],
                                  pet->face.eyeOffset[1], 0.0f);
                AL_DrawSingleModel(model);
            } else if (n == 19 || n == 22) {
                UseList("AL_BODY");
                ColourLook(r, model);
                AL_PaletteApply(task, pet->shape.paletteSlot);
                // The resting lid angle plus the blink. A sum of 0 skips the lid, 0x4000 draws it
                // as modelled, and 0x8000, the limit AL_BlinkUpdate puts on a closing lid, turns
                // it a further 0x4000 about X.
                const Angle sum = pet->face.lid + pet->face.closing;
                const Angle roll = n == 22 ? -pet->face.roll : pet->face.roll;
                if (roll) kwRotateMatrixZ(kwGetCurrentMatrix(), roll);
                if (sum - 0x4000) kwRotateMatrixX(kwGetCurrentMatrix(), sum - 0x4000);
                if (sum) AL_DrawSingleModel(model);
            } else if (n == 27) {
                UseList("AL_MOUTH");
                AL_DrawSingleModel(model);
            } else {
                UseList("AL_BODY");
                if (n != 37 && n != 39) ColourLook(r, model);
                AL_PaletteApply(task, pet->shape.paletteSlot);
                AL_DrawSingleModel(model);
            }
        }
        AL_DrawState.colourMode = 0;
        AL_DrawState.modeFlags = 0;
        // Advanced before the recursion, so the first child of node n is n + 1. The motion step
        // below is likewise taken once per node, drawn or not.
        ++AL_DrawState.nodeCounter;
        AL_ShapeNodeMotionAdvance();
        AL_DrawBody(task, node->child);
        kwPopMatrixStack();
    }
}

// Close to the camera, outside the race area and with the surface flag set, both hand points are
// put 0.01 above the height of the pet's position.
void AL_SnapHandPoints(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet) return;
    const ALW_Entry* entry = ALW_EntryOf(task);
    // Without an entry the distance counts as 300, which fails the test for under 60.
    const float distance = entry ? entry->cameraDistance : 300.0f;
    if (GardenCurrentArea != AreaRace && distance < 60.0f && (pet->shape.flags & ShapeFlagSurface150))
        pet->points.hand[0][1] = pet->points.hand[1][1] = pet->head.position.y + 0.01f;
}

void AL_DrawPet(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record || !pet->shape.root) return;
    if (!OnScreen(pet)) {
        pet->flags &= ~PetFlagOnScreen;
        return;
    }
    // Set before the draw flag is tested, so a pet with drawing turned off still counts as on
    // screen. AL_HeadMarkDraw relies on this flag.
    pet->flags |= PetFlagOnScreen;
    if (!(pet->flags & PetFlagDraw)) return;
    // Taken after the early returns, so each path that changes the flag words also reaches the
    // restore at the end.
    const KwRenderFlagWords saved = kwSaveRenderFlagWords();
    kwDrawControlFlags &= ~0x204u;
    std::fill(std::begin(kwConstantMaterialColour), std::end(kwConstantMaterialColour), 0.0f);
    // AL_DrawBody recognises nodes by this count, so it has to start at 0 for each pet.
    AL_DrawState.nodeCounter = 0;
    AL_ShapeLatchMotion(task);
    UseList("AL_BODY");
    AL_PaletteApply(task, pet->shape.paletteSlot);
    if (pet->shape.flags & ShapeFlagSurface150) kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* top = kwGetCurrentMatrix();
    if (pet->shape.status & 0x8000u) kwTranslateMatrix(top, 0.0f, -1.0f, 0.0f);
    kwTranslateMatrix(top, pet->head.position.x, pet->head.position.y, pet->head.position.z);
    if (pet->head.rotation[2]) kwRotateMatrixZ(top, pet->head.rotation[2]);
    if (pet->head.rotation[0]) kwRotateMatrixX(top, pet->head.rotation[0]);
    if (pet->head.rotation[1]) kwRotateMatrixY(top, pet->head.rotation[1]);
    // The two shifts around the pitch make the body tilt about a point one unit below its position
    // instead of about the position itself.
    kwTranslateMatrix(top, 0.0f, -1.0f, 0.0f);
    if (pet->shape.pitch) kwRotateMatrixX(top, pet->shape.pitch);
    kwTranslateMatrix(top, 0.0f, 1.0f, 0.0f);
    AL_DrawBody(task, pet->shape.root);
    kwPopMatrixStack();
    for (int h = 0; h < 2; ++h) {
        const PetHeldModel& held = pet->shape.held[h];
        if (!held.object) continue;
        if (held.texList) kwSetTextureList(held.texList);
        kwPushMatrixStack();
        const float* at = pet->points.hand[h];
        // The pet's own matrix is already popped, so the hand point is applied in the same space
        // as the pet's position. Of the pet's turns only the one about Y is passed on.
        kwTranslateMatrix(kwGetCurrentMatrix(), at[0], at[1], at[2]);
        kwRotateMatrixY(kwGetCurrentMatrix(), pet->head.rotation[1]);
        kwScaleCurrentMatrix(held.scale, held.scale, held.scale);
        kwResetChunkDrawState();
        kwWalkObjectTree(held.object, kwDrawChunkModelLists);
        kwPopMatrixStack();
    }
    // Runs after the held models are drawn, so a height changed here does not affect this call's
    // drawing.
    AL_SnapHandPoints(task);
    kwRestoreRenderFlagWords(saved);
    std::fill(std::begin(kwConstantMaterialColour), std::end(kwConstantMaterialColour), 0.0f);
}
