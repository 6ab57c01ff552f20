// The speed family's effect texture lists (one a stage each, held by a task
// whose destructor gives the textures back), the choice of list and models by
// character, the effect task makers and the player values every speed effect
// reads.
#include "src/OBJECT/SpeedFx.h"

#include "graphics/kw/KwObjectTree.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"
#include "src/texture/TexArchive.h"

#include <array>
#include <string>

namespace {

constexpr const char* SpeedListsFile = "SpeedEffectLists.cpp";

struct SpeedListRecord {
    std::array<std::string, SpeedListTextures> names;
    std::array<KwTexName, SpeedListTextures> entries{};
    KwTexList list{};
    Task* holder = nullptr;
};

// Names 0 to 26 by prefix and the two charge textures; 27 on are shared.
void SpeedListNames(SpeedListRecord& r, const char* prefix, int chargeFirst) {
    r.names[0] = std::string(prefix) + "ball_a";
    r.names[1] = std::string(prefix) + "ball_b";
    for (int i = 1; i <= 23; ++i) {
        char number[12];
        std::snprintf(number, sizeof number, "%02d", i);
        r.names[SpeedTexDash + i - 1] = std::string(prefix) + "dash" + number;
    }
    for (int i = 0; i < 2; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "lcharge%02d", chargeFirst + i);
        r.names[SpeedTexCharge + i] = name;
    }
    for (int i = 0; i < 8; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "fire%02d", i + 1);
        r.names[SpeedTexFire + i] = name;
    }
    r.names[35] = "vc_glight";
    r.names[36] = "vc_particle0";
    r.names[37] = "vc_ring";
    r.names[38] = "ef_firesum";
}

std::array<SpeedListRecord, SpeedListCount>& SpeedLists() {
    // Built in place: the entries point at the names. The members start
    // cleared by their own initialisers, so the array is default-initialised
    // (value-initialising an array of records with strings inside crashes
    // some compilers).
    static std::array<SpeedListRecord, SpeedListCount> lists;
    static bool named = false;
    if (!named) {
        named = true;
        // The girl's names copy the lead's and the metal double's the rival's.
        const char* prefixes[SpeedListCount] = {"t_", "oc_", "t_", "oc_"};
        const int charges[SpeedListCount] = {1, 3, 1, 3};
        for (int l = 0; l < SpeedListCount; ++l) {
            SpeedListRecord& r = lists[l];
            SpeedListNames(r, prefixes[l], charges[l]);
            for (int i = 0; i < SpeedListTextures; ++i) r.entries[i] = {r.names[i].c_str(), 0, nullptr};
            r.list = {r.entries.data(), SpeedListTextures};
        }
    }
    return lists;
}

void SpeedListRelease(Task* task) {
    for (SpeedListRecord& r : SpeedLists()) {
        if (r.holder != task) continue;
        TexListRelease(&r.list);
        r.holder = nullptr;
    }
}

void SpeedLoadLead() { SpeedListLoad(SpeedListLead); }
void SpeedLoadRival() { SpeedListLoad(SpeedListRival); }
void SpeedLoadGirl() { SpeedListLoad(SpeedListGirl); }
void SpeedLoadMetal() { SpeedListLoad(SpeedListMetal); }

// A member ends: its list goes (through its holder) unless another player
// still draws from it; otherwise the stage's end frees the holder.
void SpeedListMemberEnds(int modelKind) {
    const int list = SpeedChoiceOf(0, modelKind).list;
    Task* holder = SpeedListHolder(list);
    if (!holder) return;
    // The ending member has left the player table by now.
    for (const CharacterWork* cw : PlayerCharacterWorks)
        if (cw && SpeedChoiceOf(cw->characterId, cw->modelKind).list == list) return;
    TaskFree(holder);
}

// The families' effect tasks: the counter starts as "not cleared" (-1); the
// plain jump's caller clears it for the flash that counts its updates.
Task* SpeedEffTask(TaskFunc exec) {
    Task* task = SpeedEffTaskCreate(exec);
    if (task) SpeedEffOf(task)->counter = -1;
    return task;
}

} // namespace

KwTexList* SpeedList(int list) {
    return list >= 0 && list < SpeedListCount ? &SpeedLists()[list].list : nullptr;
}

Task* SpeedListHolder(int list) {
    return list >= 0 && list < SpeedListCount ? SpeedLists()[list].holder : nullptr;
}

const char* SpeedListArchive(int list) {
    static const char* const archives[SpeedListCount] = {"T_EFFTEX", "OC_EFFTEX", "YSA_EFFTEX", "T_EFFTEX"};
    return list >= 0 && list < SpeedListCount ? archives[list] : nullptr;
}

const char* SpeedListTextureName(int list, int entry) {
    if (list < 0 || list >= SpeedListCount || entry < 0 || entry >= SpeedListTextures) return nullptr;
    return SpeedLists()[list].entries[entry].name;
}

void SpeedListLoad(int list) {
    if (list < 0 || list >= SpeedListCount) return;
    SpeedListRecord& r = SpeedLists()[list];
    if (r.holder) return;
    TexArchiveLoad(SpeedListArchive(list), &r.list);
    Task* holder = TaskCreate(0, EmptyFunc, "ManTex");
    if (!holder) {
        TexListRelease(&r.list);
        return;
    }
    holder->destructor = SpeedListRelease;
    r.holder = holder;
}

// The girl and the metal double play under the lead's and the rival's
// character ids: their own model kinds (8 and 12) tell them apart.
SpeedChoice SpeedChoiceOf(int characterId, int modelKind) {
    if (characterId == 8 || modelKind == 8) return {SpeedListGirl, 19, 20};
    if (characterId == 12 || modelKind == 12) return {SpeedListMetal, 436, 437};
    if (modelKind != 0) return {SpeedListRival, 84, 85};
    return {SpeedListLead, 19, 20};
}

SpeedChoice SpeedChoiceFor(int player) {
    const CharacterWork* cw = SpeedCharacter(player);
    return cw ? SpeedChoiceOf(cw->characterId, cw->modelKind) : SpeedChoiceOf(0, 0);
}

KwTexList* SpeedLeadOrRivalList(int player) {
    const CharacterWork* cw = SpeedCharacter(player);
    return SpeedList(cw && cw->modelKind == 0 ? SpeedListLead : SpeedListRival);
}

// The two-player model effects draw with the attacker's list (null while it
// is not loaded).
KwTexList* SpeedEffectTexList(int player) {
    const int list = SpeedChoiceFor(player).list;
    return SpeedListHolder(list) ? SpeedList(list) : nullptr;
}

Task* SpeedEffTaskCreate(TaskFunc exec) {
    Task* task = TaskCreate(3, exec ? exec : EmptyFunc, "exec");
    if (!task) return nullptr;
    auto* work = static_cast<SpeedEffWork*>(MemCalloc(1, sizeof(SpeedEffWork), SpeedListsFile, 160));
    if (!work) {
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(work);
    return task;
}

Task* SpeedEffTaskCreateLong(TaskFunc exec, std::size_t bytes) {
    Task* task = TaskCreateWithWork(3, "exec", exec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    void* block = MemCalloc(1, bytes, SpeedListsFile, 174);
    if (!block) {
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = static_cast<AuxWork*>(block);
    return task;
}

CharacterWork* SpeedCharacter(int player) {
    return player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
}

KwVector SpeedEffectPoint(int player) {
    const CharacterWork* cw = SpeedCharacter(player);
    if (!cw) return SpeedPlayerPosition(player);
    return cw->bodyPoints[cw->characterId == 6 || cw->characterId == 7 ? 4 : 6];
}

KwVector SpeedPlayerPosition(int player) {
    const TaskWork* w = PlayerTaskWorkAt(player);
    return w ? KwVector{w->position.x, w->position.y, w->position.z} : KwVector{0.0f, 0.0f, 0.0f};
}

KwVector SpeedBodyCentre(int player) {
    const TaskWork* w = PlayerTaskWorkAt(player);
    if (w && w->collision && w->collision->shapeCount > 0) return w->collision->shapes[0].centre;
    return SpeedPlayerPosition(player);
}

KwVector SpeedPlayerVelocity(int player) {
    if (player < 0 || player >= PlayerArraySize || !PlayerVelocityWorks[player]) return {0.0f, 0.0f, 0.0f};
    return PlayerVelocityOf(PlayerVelocityWorks[player])->velocity;
}

KwObject* SpeedModel(int n) { return PlayerSlotModel(n); }

void SpeedDrawModel(KwObject* model) {
    if (!model) return;
    kwResetChunkDrawState();
    kwDrawChunkObject(model);
}

void SpeedSpriteDraw(KwTexList* list, int entry, const KwVector& at, float scaleX, float scaleY, Angle roll,
                     std::uint32_t flags) {
    if (!list) return;
    // A 32-unit square over the whole texture, centred.
    KwTexAnim frame = {32, 32, 16, 16, 0, 0, 255, 255, static_cast<std::int16_t>(entry), 0};
    const KwSprite sprite = {at, scaleX, scaleY, roll, list, &frame};
    kwDrawSprite3D(0, &sprite, flags);
}

void SpeedListsConnect() {
    SpeedEffectHooks.effTask = SpeedEffTask;
    SpeedEffectHooks.texLoad[0] = SpeedLoadLead;
    SpeedEffectHooks.texLoad[1] = SpeedLoadRival;
    SpeedEffectHooks.texLoad[2] = SpeedLoadGirl;
    SpeedEffectHooks.texLoad[3] = SpeedLoadMetal;
    SpeedEffectHooks.texRelease = SpeedListMemberEnds;
}

void SpeedEffectsConnect() {
    SpeedListsConnect();
    BallEffectsConnect();
    ChargeEffectsConnect();
    MizuikiConnect();
    GloveSparkleConnect();
}
