// The flute a player plays at a flute spot (actions 45 and 46): the flute
// model in the player's hands, posed by its own motion at the player's motion
// frame, faded in over the tune's first frames and out over its last, and the
// music notes that float off its tip while the tune plays. Also the loading
// of the effects' character data (the flute and the pose effects).
#include "src/player/PlayerEffectInternal.h"
#include "src/player/PlayerInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwSprite.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwMotion.h"
#include "src/c_colli/Collision.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/BodyPoints.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

constexpr std::int16_t FluteRowStart = 82;
constexpr std::int16_t FluteRowPlay = 83;
constexpr float FluteFadeFrames = 5.0f;
constexpr int FluteNoteGapLimit = 18;  // a new note after 0..17 updates
// The flute's own node: its origin is the end the notes leave from and its
// z axis the way they go.
constexpr int FluteNode = 1;

// Character data of the effects, loaded once for all players: the flute and
// its playing motions, the pose effects of the model kinds. Each is a model
// file and a motion file; without either half that effect is not shown.
struct EffectFilePair {
    const char* modelName;
    const char* motionName;
    PlayerFile* models;
    PlayerFile* motions;
};
EffectFilePair FluteData = {"FLUTEMDL.PRS", "FLUTEMTN.PRS", nullptr, nullptr};
EffectFilePair PoseEffectData = {"POSEFXMDL.PRS", "POSEFXMTN.PRS", nullptr, nullptr};
// The note sprites' texture, loaded with the flute; without it notes still
// float off (their sounds and timing are the tune's) but draw nothing.
constexpr const char* NoteTextureArchive = "FLUTETEX";
TexList* NoteTextures = nullptr;
int EffectDataUsers = 0;

float FluteRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

PlayerFile* EffectFileLoad(const char* name, PlayerFile* (*decode)(const void*, std::size_t)) {
    std::size_t size = 0;
    void* image = PrsFileLoad(name, &size);
    if (!image) {
        RuntimeDiagnostic("effect file %s is missing: its effect is not shown\n", name);
        return nullptr;
    }
    PlayerFile* file = decode(image, size);  // a damaged file says so itself
    FileFree(image);
    return file;
}

void EffectPairFree(EffectFilePair& pair) {
    if (pair.models) kwFreeChunk(pair.models);
    if (pair.motions) kwFreeChunk(pair.motions);
    pair.models = pair.motions = nullptr;
}

void EffectPairLoad(EffectFilePair& pair) {
    pair.models = EffectFileLoad(pair.modelName, PlayerModelFileDecode);
    pair.motions = pair.models ? EffectFileLoad(pair.motionName, PlayerMotionFileDecode) : nullptr;
    if (!pair.motions) EffectPairFree(pair);  // half an effect is no effect
}

const void* EffectEntry(const PlayerFile* file, int number) {
    if (!file) return nullptr;
    for (std::uint32_t i = 0; i < file->entryCount; ++i)
        if (file->entries[i].number == number) return file->entries[i].object;
    return nullptr;
}

// The walkers (characters 6 and 7) each play their own way; the others share one.
const KwMotion* FluteMotionFor(int characterId) {
    const int number = characterId == 6 || characterId == 7 ? characterId : 0;
    return static_cast<const KwMotion*>(EffectEntry(FluteData.motions, number));
}

PlayerFluteWork* FluteOf(Task* task) { return static_cast<PlayerFluteWork*>(PlayerEffectRecordOf(task)); }

// The flute being drawn: its node's world transform gives the tip and the
// direction of the notes.
struct FluteDrawState {
    PlayerFluteWork* work;
    BodyPointFrame frame;
    int node;
};
FluteDrawState FluteDrawing = {};

void FluteNodeHook(KwObject*) {
    if (!FluteDrawing.work || FluteDrawing.node++ != FluteNode) return;
    const KwMatrix world = FluteDrawing.frame.World();
    FluteDrawing.work->tip = {world.m[3], world.m[7], world.m[11]};
    const KwVector axis = {world.m[2], world.m[6], world.m[10]};
    const float length = VecLength(axis);
    if (length > 0.0f) FluteDrawing.work->direction = {axis.x / length, axis.y / length, axis.z / length};
}

void FluteDisplay(Task* task) {
    PlayerFluteWork* w = FluteOf(task);
    if (!w || !w->shown || !w->model || !w->motion) return;
    const TaskWork* work = PlayerTaskWorkAt(w->player);
    const CharacterWork* cw = PlayerCharacterWorks[w->player];
    if (!work || !cw) return;
    FluteDrawing.frame.Begin();
    if (!kwPushMatrixStack()) return;
    const KwVector position = {work->position.x, work->position.y, work->position.z};
    kwTranslateCurrentMatrixByVector(&position);
    kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
    // The material alphas become alpha x 255: the constant colour is added
    // with its alpha lowered by what the fade takes away.
    const float alpha = w->alpha < 0.0f ? 0.0f : (w->alpha > 1.0f ? 1.0f : w->alpha);
    {
        const PlayerEffectFade fade(alpha - 1.0f, 0.0f, 0.0f, 0.0f);
        FluteDrawing.work = w;
        FluteDrawing.node = 0;
        kwSetNodeHook(FluteNodeHook);
        kwDrawMotion(w->motion, w->model, cw->motion.frame);
        kwSetNodeHook(nullptr);
        FluteDrawing.work = nullptr;
    }
    kwPopMatrixStack();
}

PlayerNoteWork* NoteOf(Task* task) { return static_cast<PlayerNoteWork*>(PlayerEffectRecordOf(task)); }

// The whole 32 x 32 note texture, centred; at scale 1 a note is 3 units wide.
KwTexAnim NoteFrame = {32, 32, 16, 16, 0, 0, 255, 255, 0, 0};
constexpr float NoteSpriteSize = 3.0f / 32.0f;
constexpr std::uint32_t NoteBlendAdd = 0x84000000u;
constexpr std::uint32_t NoteBlendNormal = 0x94000000u;
constexpr std::uint32_t NoteSpriteFlags = kKwSpriteMaterialColour | kKwSpriteTranslucent;

void NoteBlend(std::uint32_t top) { kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | top; }

// A camera-facing note, added onto the scene in its own colour: the work's
// offsets lower white towards its tint and its alpha towards nothing.
void NoteDisplay(Task* task) {
    const PlayerNoteWork* w = NoteOf(task);
    if (!w || !NoteTextures || NoteTextures->count == 0) return;
    const float size = NoteSpriteSize * w->scale;
    KwSprite sprite = {w->position, size, size, 0, NoteTextures, &NoteFrame};
    float saved[4];
    for (int i = 0; i < 4; ++i) saved[i] = kwConstantMaterialColour[i];
    SetConstantMaterialColor(1.0f + w->alpha, 1.0f + w->colour[0], 1.0f + w->colour[1], 1.0f + w->colour[2]);
    NoteBlend(NoteBlendAdd);
    kwDrawSprite3D(0, &sprite, NoteSpriteFlags);
    NoteBlend(NoteBlendNormal);
    SetConstantMaterialColor(saved[0], saved[1], saved[2], saved[3]);
}

} // namespace

void PlayerEffectDataLoad() {
    if (EffectDataUsers++ > 0) return;
    EffectPairLoad(FluteData);
    EffectPairLoad(PoseEffectData);
    if (FluteData.models) {
        NoteTextures = TexListFromArchive(NoteTextureArchive);
        if (!NoteTextures) RuntimeDiagnostic("texture archive %s is missing: the flute's notes are not shown\n", NoteTextureArchive);
    }
}

void PlayerEffectDataRelease() {
    if (EffectDataUsers <= 0 || --EffectDataUsers > 0) return;
    EffectPairFree(FluteData);
    EffectPairFree(PoseEffectData);
    if (NoteTextures) {
        TexListRelease(NoteTextures);
        MemFree(NoteTextures, __FILE__, __LINE__);
        NoteTextures = nullptr;
    }
}

bool PlayerPoseEffectOf(int modelKind, KwObject** model, const KwMotion** motion) {
    *model = static_cast<KwObject*>(const_cast<void*>(EffectEntry(PoseEffectData.models, modelKind)));
    *motion = static_cast<const KwMotion*>(EffectEntry(PoseEffectData.motions, modelKind));
    return *model && *motion;
}

void psExecuteFlute(Task* task) {
    PlayerFluteWork* w = FluteOf(task);
    const CharacterWork* cw = w ? PlayerCharacterWorks[w->player] : nullptr;
    if (!w || !PlayerTaskWorkAt(w->player) || !cw) {
        TaskMarkFree(task);
        return;
    }
    const PlayerMotionState& m = cw->motion;
    w->shown = m.currentRow == FluteRowStart || m.currentRow == FluteRowPlay;
    const float frames = w->motion ? static_cast<float>(w->motion->frameCount) : 0.0f;
    const float f = m.frame;
    if (f < FluteFadeFrames) {
        w->alpha = f / FluteFadeFrames;
    } else if (f > frames - 6.0f) {
        w->alpha = (frames - f - 1.0f) / FluteFadeFrames;
    } else {
        w->alpha = 1.0f;
        if (w->noteTimer-- <= 0) {
            w->noteTimer = static_cast<std::int16_t>(FluteRandom() * FluteNoteGapLimit);
            const KwVector& d = w->direction;
            CreateMusicNote({w->tip.x + 2.0f * d.x, w->tip.y + 2.0f * d.y, w->tip.z + 2.0f * d.z}, d);
        }
    }
    if (m.currentRow != FluteRowStart && m.requestedRow != FluteRowStart) TaskMarkFree(task);
}

Task* CreateFluteEffect(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    KwObject* model = static_cast<KwObject*>(const_cast<void*>(EffectEntry(FluteData.models, 0)));
    const KwMotion* motion = cw ? FluteMotionFor(cw->characterId) : nullptr;
    if (!cw || !model || !motion) return nullptr;
    Task* task = PlayerEffectTaskWithRecord(3, psExecuteFlute, "psExecuteFlute", sizeof(PlayerFluteWork), 1700);
    if (!task) return nullptr;
    task->display = FluteDisplay;
    PlayerFluteWork* w = FluteOf(task);
    w->player = static_cast<std::int8_t>(player);
    w->noteTimer = 0;
    w->model = model;
    w->motion = motion;
    w->direction = {0.0f, 1.0f, 0.0f};
    if (const TaskWork* work = PlayerTaskWorkAt(player)) w->tip = PlayerPosition(work);
    return task;
}

// ---- Music notes --------------------------------------------------------------------------------

void psExecuteNote(Task* task) {
    PlayerNoteWork* w = NoteOf(task);
    if (!w) {
        TaskMarkFree(task);
        return;
    }
    ++w->frameCounter;
    if (++w->age > 120) {
        w->alpha = StepFloatToward(w->alpha, -1.0f, 0.05f);
        if (w->alpha <= -1.0f) {
            TaskMarkFree(task);
            return;
        }
    }
    w->scale = StepFloatToward(w->scale, 1.0f, 0.04f);
    w->position = VecAdd(w->position, w->velocity);
    // Air drag, and a slow rise against gravity that grows with the speed.
    const KwVector g = GravityDirection();
    const float s = 0.003f * VecLength(w->velocity);
    w->velocity = {0.996f * w->velocity.x - s * g.x, 0.996f * w->velocity.y - s * g.y, 0.996f * w->velocity.z - s * g.z};
}

Task* CreateMusicNote(const KwVector& position, const KwVector& direction) {
    Task* task = PlayerEffectTaskWithRecord(3, psExecuteNote, "psExecuteNote", sizeof(PlayerNoteWork), 1720);
    if (!task) return nullptr;
    task->display = NoteDisplay;
    PlayerNoteWork* w = NoteOf(task);
    const float a = 0.05f + 0.1f * FluteRandom();
    const float b = 0.01f + 0.05f * FluteRandom();
    const KwVector g = GravityDirection();
    w->position = position;
    w->velocity = {a * direction.x - b * g.x, a * direction.y - b * g.y, a * direction.z - b * g.z};
    w->scale = 0.1f;
    w->alpha = 0.0f;
    for (float& c : w->colour) c = -FluteRandom();
    return task;
}
