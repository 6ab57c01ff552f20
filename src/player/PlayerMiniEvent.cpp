// A character handed over to a mini event and given back, and the drawing of
// the event's attachment models over the character's replaceable parts.
#include "src/player/PlayerCommonInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwMotion.h"
#include "src/misc/MiniEvent.h"

namespace {

// Gives the lowest slot whose character matches, or -1. A result of 0 or more guarantees a
// character work in that slot, which PlayerCoreReturnFromMiniEvent relies on.
int MiniEventPlayerOf(int characterId) {
    for (int p = 0; p < PlayerArraySize; ++p)
        if (PlayerCharacterWorks[p] && PlayerCharacterWorks[p]->characterId == characterId) return p;
    return -1;
}

// The replaceable parts of a character: PlayerModelTable slots.
struct MiniEventPartSlots {
    // Only the first count entries are valid; the zeros that pad character 5's list are never used
    // as slots.
    int count;
    int slots[4];
};
MiniEventPartSlots MiniEventPartSlotsOf(int characterId) {
    switch (characterId) {
    case 0: return {4, {21, 22, 23, 24}};
    case 1: return {4, {86, 87, 88, 89}};
    case 2: return {4, {224, 225, 226, 227}};
    case 4: return {4, {156, 157, 158, 159}};
    case 5: return {2, {186, 187, 0, 0}};
    default: return {0, {}};
    }
}

// The flag goes on the model's first child, not on the model itself. Empty slots, models without a
// child and characters without a list are passed over.
void MiniEventShowParts(int player, bool hide) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!cw) return;
    const MiniEventPartSlots parts = MiniEventPartSlotsOf(cw->characterId);
    for (int i = 0; i < parts.count; ++i) {
        KwObject* model = PlayerModelTable[parts.slots[i]].model;
        KwObject* node = model ? model->child : nullptr;
        if (!node) continue;
        if (hide) node->flags |= kKwObjectHidden;
        else node->flags &= ~kKwObjectHidden;
    }
}

} // namespace

void PlayerCoreTakeForMiniEvent(int characterId, void* record) {
    int player = MiniEventPlayerOf(characterId);
    if (player < 0) {
        // Made for the event in the first empty slot: counting the players
        // would land on a live one whenever the slots have a gap.
        int slot = 0;
        while (slot < PlayerArraySize && PlayerTasks[slot]) ++slot;
        if (slot >= PlayerArraySize || characterId < 0 || characterId >= PlayerLoaderCount) return;
        if (PlayerHooks.loaders[characterId]) PlayerHooks.loaders[characterId](slot);
        if (!PlayerCharacterWorks[slot]) return;
        // Marks a character that exists only for the event, so that giving it back frees its task
        // instead of returning it to play.
        PlayerCharacterWorks[slot]->powerFlags |= PlayerPowerMiniEvent;
        player = slot;
    }
    TaskWork* work = PlayerTaskWorks[player];
    CharacterWork* cw = PlayerCharacterWorks[player];
    if (!work || !cw || !PlayerVelocityWorks[player]) return;
    // Only the pointer is kept, so the record must stay alive until the return clears it;
    // PlayerPartsDraw reads it as a MiniEventPartsRecord.
    cw->miniEventParts = record;
    work->mode = 54;
    cw->localVelocity = {0.0f, 0.0f, 0.0f};
    PlayerVelocityOf(PlayerVelocityWorks[player])->velocity = {0.0f, 0.0f, 0.0f};
    work->flags &= static_cast<std::uint16_t>(~(0x2000u | 0x0400u | 0x0100u));
}

void PlayerCoreReturnFromMiniEvent(int characterId) {
    const int player = MiniEventPlayerOf(characterId);
    if (player < 0) return;
    CharacterWork* cw = PlayerCharacterWorks[player];
    if (cw->powerFlags & PlayerPowerMiniEvent) {
        // Freeing is left to the task's next run, so the character work can still be written
        // below.
        if (PlayerTasks[player]) PlayerTasks[player]->exec = TaskFree;
    } else {
        PlayerForceAction(player, PlayerForceHurt, 0);
    }
    cw->miniEventParts = nullptr;
}

void PlayerPartsHide(int player) { MiniEventShowParts(player, true); }

// Draws the event's attachments, if a record is set, then shows the character's own parts again.
// It undoes PlayerPartsHide, so the character's own drawing belongs between the two calls.
void PlayerPartsDraw(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    const auto* parts = cw ? static_cast<const MiniEventPartsRecord*>(cw->miniEventParts) : nullptr;
    if (parts) {
        const float frame = MiniEvent.frame;
        const int drawn = cw->characterId == 5 ? 2 : 4;
        for (int i = 0; i < drawn; ++i) {
            const MiniEventAttachment& a = parts->entries[i];
            if (!a.model) continue;
            // A shape motion takes precedence over a plain motion, and an entry with neither is
            // drawn still, by a tree walk for the first two entries and as a single object for the
            // rest.
            if (a.shapeMotion) {
                kwDrawShapeMotion(a.motion, a.model, a.shapeMotion, frame, kwDrawChunkModel, 1);
            } else if (a.motion) {
                kwDrawMotion(a.motion, a.model, frame);
            } else if (i < 2) {
                kwResetChunkDrawState();
                kwWalkObjectTree(a.model, kwDrawChunkModel);
            } else {
                kwDrawChunkObject(a.model);
            }
        }
    }
    // Runs even without a record, so parts hidden earlier do not stay hidden once the event has
    // let go of the character.
    MiniEventShowParts(player, false);
}
