// The garden's area modules (found by name, each prolog creating its area's
// master), the motion module of the data library, the garden's sound banks, and
// the pets of the save buffer: starter seeding, population of a garden, the pet
// carried across an area change, the pet lists and counts.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/Karate.h"

#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SoundBank.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

// Brings a garden area to life in steps: a module is found by name and its prolog run, sound banks
// and tables are installed, and save records become live pet tasks. The save records are the
// shared state; type 0 marks a free one, and seeding, counts and lists work on them in place.
// CarryPetRecord links two areas: saving the held pet stores its record, populating skips that
// record and may move another pet out to make room, and restoring creates the pet and clears the
// pointer. Populating therefore has to come before restoring.
std::uint8_t* AL_PetList[48];
std::int32_t LumoPetLimit = 0;

namespace {

template <TaskFunc Master, int Level, bool Shade>
void AreaProlog() {
    Task* task = TaskCreateWithWork(Level, "AL_Master", Master, TaskWithWork);
    // A task that came without its work block is freed again, so no half-made master stays behind.
    // The texture step below runs in either case.
    if (task && !task->work) TaskFree(task);
    if (Shade) AL_NoctelTexCreate();
}

void PrintOnly() {}

// The data library's motion module: its prolog's result is the record's first word.
const std::uint32_t* MotionPrologRecord = nullptr;
void MotionProlog() {}
void MotionEpilog() {}
std::int32_t MotionPrologResult = 0;

// Row 18's prolog doubles as the "already looked up" flag. It stays null after a failed lookup, so
// the next load tries again and reports again.
bool MotionExportsLookedUp() { return AL_AreaModuleTable[18].prolog != nullptr; }

void MotionExportsLookUp() {
    MotionPrologRecord = static_cast<const std::uint32_t*>(DataDllLookupAs("prolog_motion", DataKind::Words32, 1));
    if (!MotionPrologRecord) {
        RuntimeDiagnostic("Garden: the data library holds no \"prolog_motion\"; the pets' motions are not prepared.\n");
        return;
    }
    AL_AreaModuleTable[18].prolog = MotionProlog;
    AL_AreaModuleTable[18].epilog = MotionEpilog;
    // The result is read here, at lookup time; MotionProlog itself does nothing, so running it
    // later does not change the value.
    MotionPrologResult = static_cast<std::int32_t>(*MotionPrologRecord);
}

void PrintProlog(const char* name) { AL_DebugPrint("%s Prolog\n", name); }

} // namespace

// Rows are found by name, except the motion row, which the code reaches as index 18: it has to
// stay the nineteenth row. Its null entries are filled in by MotionExportsLookUp.
AreaModuleRow AL_AreaModuleTable[AreaModuleRows] = {
    {"LumoStgNeut", AreaProlog<AL_NeutGardenMaster, 3, true>, PrintOnly},
    {"LumoStgHero", AreaProlog<AL_HeroGardenMaster, 3, true>, PrintOnly},
    {"LumoStgDark", AreaProlog<AL_DarkGardenMaster, 3, true>, PrintOnly},
    {"LumoStgRace", ALR_StagePrologue, ALR_StageEpilogue},
    {"LumoStgStadium", AreaProlog<AL_StadiumMaster, 3, false>, PrintOnly},
    {"LumoStgKarate", LumoStgKarate_Prolog, LumoStgKarate_Epilog},
    {"LumoStgOdekake", AreaProlog<AL_OdekakeStage, 3, false>, PrintOnly},
    {"LumoStgEntrance", AreaProlog<AL_EntranceMaster, 3, false>, PrintOnly},
    {"LumoStgKinder", AreaProlog<AlgKinderMaster, 2, true>, PrintOnly},
    {"LumoStgLobby", AreaProlog<AL_LobbyMaster, 2, false>, PrintOnly},
    {"LumoStgLobby000", PrintOnly, PrintOnly},
    {"LumoStgLobby00K", PrintOnly, PrintOnly},
    {"LumoStgLobby0DK", PrintOnly, PrintOnly},
    {"LumoStgLobbyH0K", PrintOnly, PrintOnly},
    {"LumoStgLobbyHDK", PrintOnly, PrintOnly},
    {"LumoStgRaceNeut", PrintOnly, PrintOnly},
    {"LumoStgRaceHero", PrintOnly, PrintOnly},
    {"LumoStgRaceDark", PrintOnly, PrintOnly},
    {"LumoMotionsD.rel", nullptr, nullptr},
};

// Runs the prolog of the first row whose name matches exactly; the slot plays no part in the
// choice. An unknown name only gives a diagnostic, and a row with a null prolog is accepted
// without running anything.
void AL_AreaModuleLoad(const char* name, int slot) {
    if (!MotionExportsLookedUp()) MotionExportsLookUp();
    AL_DebugPrint("\nLoading %s\n", name);
    (void)slot;
    for (AreaModuleRow& row : AL_AreaModuleTable) {
        if (std::strcmp(row.name, name) != 0) continue;
        PrintProlog(row.name);
        if (row.prolog) row.prolog();
        return;
    }
    RuntimeDiagnostic("Garden: no area module \"%s\".\n", name);
}

// Returns the first word of the motion record, or 0 when the data library has no such record. A
// record whose first word is 0 gives the same answer.
std::int32_t AL_MotionModuleLoad() {
    if (!MotionExportsLookedUp()) MotionExportsLookUp();
    if (!AL_AreaModuleTable[18].prolog) return 0;
    AL_AreaModuleTable[18].prolog();
    return MotionPrologResult;
}

// ---- Sound banks -------------------------------------------------------------------------------------

const char* AL_CharacterBankName(int characterId) {
    if (characterId == 2 || characterId == 3) return "lumo_chara_rv.mlt";
    if (characterId == 4 || characterId == 5) return "lumo_chara_gz.mlt";
    return "lumo_chara_tn.mlt";
}

// Returns the bank file for an area and, if sounds is not null, stores the row's sound count
// there. Areas without a case, area 1 among them, get the neutral garden's bank with 4 sounds.
const char* AL_AreaBankName(std::int32_t area, int* sounds) {
    struct Row {
        const char* name;
        int sounds;
    };
    Row row;
    switch (area) {
    case 2: row = {"bank12_h_garden.mpb", 9}; break;
    case 3: row = {"bank12_d_garden.mpb", 9}; break;
    case 4:
    case 7: row = {"bank12_race.mpb", 13}; break;
    case 5:
    case 8: row = {"bank12_r_ent.mpb", 4}; break;
    case 6: row = {"bank12_kinder.mpb", 2}; break;
    case 10:
    case 11: row = {"bank12_karate.mpb", 5}; break;
    default: row = {"bank12_n_garden.mpb", 4}; break;
    }
    if (sounds) *sounds = row.sounds;
    return row.name;
}

namespace {

// The garden's own effects are cues of the common bank's cue sheets: ids 0x1000
// up sheet 6, ids 0x4000 up sheet 4 and the pets' voices (ids 0x6000 up) sheets
// 7 and 8. A cue number is below 128, so effect n of a table is cue n % 128 of
// its first sheet + n / 128.
constexpr int GardenCommonSheet = 6, GardenOwnSheet = 4, GardenVoiceSheet = 7;

// Builds the rows at compile time, so the tables below need no start-up code. For example, voice
// effect 130 becomes cue 2 of sheet 8: 130 / 128 = 1 above sheet 7, remainder 2. The remainder is
// at most 127, which just fits the signed byte.
template <int Count>
constexpr std::array<SeDescriptor, Count> GardenRows(int sheet) {
    std::array<SeDescriptor, Count> rows{};
    for (int n = 0; n < Count; ++n)
        rows[n] = SeDescriptor{static_cast<std::uint8_t>(sheet + n / 128), static_cast<std::int8_t>(n % 128), 0, 0, 0};
    return rows;
}
constexpr auto GardenCommonSeRows = GardenRows<AL_CommonSeCount>(GardenCommonSheet);
constexpr auto GardenOwnSeRows = GardenRows<AL_GardenSeCount>(GardenOwnSheet);
constexpr auto GardenVoiceSeRows = GardenRows<AL_VoiceSeCount>(GardenVoiceSheet);

} // namespace

const SeTable AL_CommonSeTable = {AL_CommonSeCount, GardenCommonSeRows.data()};
const SeTable AL_GardenSeTable = {AL_GardenSeCount, GardenOwnSeRows.data()};
const SeTable AL_VoiceSeTable = {AL_VoiceSeCount, GardenVoiceSeRows.data()};

void AL_SoundBankLoad() {
    // Playback is stopped and the sound state reset before the new banks are loaded.
    SeStopAll();
    SeReset();
    SeBankFileLoad("lumo_sound_std.mlt");
    SeBankFileLoad(AL_CharacterBankName(PlayerCharacter[0]));
    // The garden's three tables: without them every garden effect asked for by
    // id found no row and stayed silent.
    if (SeWorkData) {
        // Only the addresses are stored, so the tables must outlive the sound work; they are
        // namespace-level constants for that reason.
        SeWorkData->tables[1] = &AL_CommonSeTable;
        SeWorkData->tables[4] = &AL_GardenSeTable;
        SeWorkData->tables[6] = &AL_VoiceSeTable;
    }
}

void AL_AreaSoundBankLoad() { SeVoiceBankFileLoad(AL_AreaBankName(GardenCurrentArea, nullptr)); }

// ---- Pet records -----------------------------------------------------------------------------------

// Starter eggs go into free records only: pets living in gardens that are still
// closed stay (clearing all 24 records lost them).
void AL_SeedStarterPets() {
    const int copy = AL_SaveActiveIndex();
    struct Starter {
        std::uint8_t garden;
        std::int8_t alignment;
    };
    const Starter starters[4] = {{1, 0}, {1, 0}, {2, 5}, {3, -5}};
    // The search position carries over from one starter to the next, so each record is looked at
    // once at most. With too few free records the later starters are left out.
    int next = 0;
    for (int s = 0; s < 4; ++s) {
        std::uint8_t* record = nullptr;
        while (next < PetRecordCount && !record) {
            std::uint8_t* candidate = AL_PetRecord(copy, next++);
            if (candidate[PetOff::Type] == 0) record = candidate;
        }
        if (!record) return;
        std::memset(record, 0, PetRecordSize);
        record[PetOff::Type] = 1;
        record[PetOff::Garden] = starters[s].garden;
        AL_ParamInitNew(record + PetOff::Genes);
        if (s == 0) {
            // The three results are dropped, but each call still advances the random sequence that
            // later draws use.
            GameRand();
            GameRand();
            GameRand();
            std::memset(record + PetOff::Alleles, 0, 6);
        }
        if (starters[s].alignment != 0) {
            // Both alignment bytes get the same value. For the dark starter, -5 is stored as 251.
            record[PetOff::Alignment] = static_cast<std::uint8_t>(starters[s].alignment);
            record[PetOff::Alignment + 1] = static_cast<std::uint8_t>(starters[s].alignment);
        }
    }
}

// Eggs count too, and so do pets whose presence byte is not 255: only the type and the garden are
// tested.
int AL_CountPetsInGarden(int garden) {
    int count = 0;
    for (int i = 0; i < PetRecordCount; ++i) {
        const std::uint8_t* pet = AL_PetRecord(AL_SaveActiveIndex(), i);
        count += pet[PetOff::Type] != 0 && pet[PetOff::Garden] == garden;
    }
    return count;
}

// Besides the used records, queued egg purchases count, and so do 7 slots for each of the two save
// flags still unset. With 3 used records, 1 queued egg and both flags unset the result is 3 + 1 +
// 14 = 18.
int AL_CountPetSlotsUsed() {
    int used = 0;
    for (int i = 0; i < PetRecordCount; ++i) used += AL_PetRecord(AL_SaveActiveIndex(), i)[PetOff::Type] != 0;
    used += AL_PurchaseQueueCount(ItemKindEgg);
    if (!AL_SaveFlagTest(0x10)) used += 7;
    if (!AL_SaveFlagTest(0x40)) used += 7;
    return used;
}

// The returned record is cleared, so its type is still 0 and it still counts as free. The caller
// must set the type before asking again, or the same record comes back. Null means that no record
// is free.
std::uint8_t* AL_NewPetRecord() {
    for (int i = 0; i < PetRecordCount; ++i) {
        std::uint8_t* pet = AL_PetRecord(AL_SaveActiveIndex(), i);
        if (pet[PetOff::Type] == 0) {
            std::memset(pet, 0, PetRecordSize);
            return pet;
        }
    }
    return nullptr;
}

// Fills the list with pointers into both save copies, not with copies of the pets, so it has to be
// rebuilt after pets move or records change. Slots left over stay null.
void AL_PetListBuild(int mode) {
    std::memset(AL_PetList, 0, sizeof AL_PetList);
    for (int copy = 0; copy < 2; ++copy) {
        int counts[3] = {};
        for (int i = 0; i < PetRecordCount; ++i) {
            std::uint8_t* pet = AL_PetRecord(copy, i);
            const int type = pet[PetOff::Type];
            const bool present = pet[PetOff::Presence] == 255;
            bool taken;
            switch (mode) {
            // Modes 1 and 2 each leave out every third type, from 7 and from 6 upward. In mode 1,
            // type 10 is dropped because (10 - 7) % 3 is 0, while type 11 stays.
            case 1: taken = type > 1 && (type < 7 || (type - 7) % 3 != 0) && present; break;
            case 2: taken = type > 1 && (type < 6 || (type - 6) % 3 != 0) && present; break;
            // Mode 3 is the one that takes eggs (type 1) and ignores the presence byte.
            case 3: taken = type >= 1 && type <= PetTypeLast; break;
            default: taken = type >= 2 && type <= PetTypeLast && present; break;
            }
            const int garden = pet[PetOff::Garden];
            if (!taken || garden < 1 || garden > 3 || counts[garden - 1] >= 8) continue;
            // Each copy has 24 slots, 8 per garden. The third pet of garden 2 in copy 1 lands at
            // 24 + 8 + 2 = 34; a ninth pet of a garden is skipped above, since it would run into
            // the next garden's slots.
            AL_PetList[copy * 24 + (garden - 1) * 8 + counts[garden - 1]++] = pet;
        }
    }
}

// ---- Population ------------------------------------------------------------------------------------

void AL_GardenPopulate() {
    const std::int32_t g = GardenCurrentArea;
    if (g < AreaNeut || g > AreaDark) return;
    const int copy = AL_SaveActiveIndex();
    int moveOut = -1;
    int destination = 0;
    // Room is needed only when the carried pet's record names another garden and this one already
    // holds 8.
    if (CarryPetRecord && CarryPetRecord[PetOff::Garden] != g && AL_CountPetsInGarden(g) >= 8) {
        // a and b are the two other gardens: 2 and 3 for garden 1, 1 and 3 for garden 2, 1 and 2
        // for garden 3.
        const int a = g == 1 ? 2 : 1;
        const int b = g == 3 ? 2 : 3;
        moveOut = static_cast<int>(GameRand() * (1.0f / 32768.0f) * 7.9999f);
        const bool aRoom = AL_CountPetsInGarden(a) < 8, bRoom = AL_CountPetsInGarden(b) < 8;
        if (aRoom && bRoom) {
            destination = GameRand() * (1.0f / 32768.0f) < 0.5f ? b : a;
        } else if (aRoom) {
            destination = a;
        } else if (bRoom) {
            destination = b;
        } else {
            // With both other gardens full, the pet moved out goes to the garden recorded for the
            // carried pet, so the two trade places.
            destination = CarryPetRecord[PetOff::Garden];
        }
    }
    int counted = 0;
    for (int i = 0; i < PetRecordCount; ++i) {
        std::uint8_t* pet = AL_PetRecord(copy, i);
        // The carried pet is left to AL_CarryLumoRestore; creating it here as well would put two
        // tasks on one record.
        if (pet[PetOff::Garden] != g || pet == CarryPetRecord) continue;
        float at[3];
        AL_PetStartPoint(g, static_cast<int>(GameRand() * (1.0f / 32768.0f) * 15.9f), at);
        // The count starts at 0, so the default moveOut of -1 matches no pet. The pet moved out
        // gets its new garden in the save and no task here.
        if (counted++ == moveOut) {
            pet[PetOff::Garden] = static_cast<std::uint8_t>(destination);
            continue;
        }
        const int type = pet[PetOff::Type];
        // Eggs need no presence mark; hatched pets appear only when theirs is 255.
        if (type == 0 || (type >= 2 && pet[PetOff::Presence] != 255)) continue;
        // A random fraction of a turn in units of 65536 per circle: 0.5 gives 180 degrees, about
        // 32768.
        const std::int32_t heading =
            static_cast<std::int32_t>(GameRand() * (1.0f / 32768.0f) * 360.0f * 182.044444f);
        Task* created = CreateLumo(pet, 0, nullptr, at, heading);
        if (created && type >= 2 && GardenGet16(pet + PetOff::SleepDepth) > 0) {
            if (PetWork* w = AL_PetWorkOf(created)) {
                w->behavior.sleepAtStart = 1;
                AL_SetBehavior(created, AL_BehaviorSleep, -1);
            }
        }
    }
}

// ---- The carried pet ---------------------------------------------------------------------------------

void AL_CarryLumoSave(Task* held) {
    PetWork* pet = AL_PetWorkOf(held);
    if (!held || !pet) {
        CarryPetRecord = nullptr;
        return;
    }
    CarryPetRecord = pet->record;
    TaskWork* player = PlayerTaskWorks[0];
    CarryPetFacing = 0;
    if (player && held->work) {
        const float a = std::atan2(player->position.x - held->work->position.x,
                                   player->position.z - held->work->position.z);
        const std::int32_t angle = static_cast<std::int32_t>(a * 65536.0f / 6.2831853f);
        // The cast to 16 bits wraps the difference to the short way round: rotation 65000 against
        // angle 100 gives 64900, which becomes -636. That is below 0x4000, a quarter turn, so the
        // pet counts as facing the player.
        const std::int16_t d = static_cast<std::int16_t>(held->work->rotation[1] - angle);
        CarryPetFacing = (d < 0 ? -d : d) < 0x4000 ? 1 : 0;
    }
}

Task* AL_CarryLumoRestore() {
    TaskWork* player = PlayerTaskWorks[0];
    const std::int32_t h = 0x4000 - (player ? player->rotation[1] : 0);
    if (player) {
        // The player's hold is cleared even when no pet is carried, and before the new pet is
        // handed over, so that the release cannot drop the new one.
        PlayerReleaseHeldObject(0, player);
        if (PlayerCharacterWorks[0]) PlayerCharacterWorks[0]->heldObject = nullptr;
    }
    if (!CarryPetRecord) return nullptr;
    float at[3] = {0.0f, 0.0f, 0.0f};
    if (player) {
        // Places the pet 3 units from the player along h. With a player rotation of 0, h is a
        // quarter turn, so the offset is +3 in x and 0 in z.
        at[0] = player->position.x + 3.0f * kwGetSine(h);
        at[1] = player->position.y;
        at[2] = player->position.z + 3.0f * kwGetCosine(h);
    }
    std::uint8_t* record = CarryPetRecord;
    Task* pet = CreateLumo(record, 0, nullptr, at, 0);
    if (pet && pet->work) pet->work->rotation[1] = CarryPetFacing ? h : h + 0x8000;
    if (PetWork* w = AL_PetWorkOf(pet);
        w && (GardenCurrentArea == AreaKinder || GardenCurrentArea == AreaLobby) && record[PetOff::Type] != 1) {
        w->flags |= 0x2000u;
        w->flags &= ~0x20000u;
    }
    // Cleared even if the pet could not be created, so a second call restores nothing. The pet's
    // data stays in its record.
    CarryPetRecord = nullptr;
    // The pet goes into the player's hands only if no other object is being received; otherwise it
    // stays where it was placed.
    if (pet && PlayerCharacterWorks[0] && !PlayerCharacterWorks[0]->receivedObject) PlayerReceiveObject(0, pet);
    return pet;
}
