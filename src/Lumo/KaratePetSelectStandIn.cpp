// STAND-IN until the pet selection menu lands: the karate flow's two selection
// steps (kind 0 one pet, kind 1 two pets; the menu's skin is frames 7, 8 and 6
// of the karate screen list) open no menu. The "menu" answers at once with the
// carried pet or the first adult pet of the garden, and for a versus bout with
// a pet of the other garden (when its copy is present) or the next adult pet.
// When the real menu arrives, KaratePetSelect opens it with
// LumoSelectMenuManagerCreate and reads its status, cursor and RaceChoice.
#include "src/Lumo/Karate.h"
#include "src/Lumo/Lumo.h"

namespace {

bool KarateAdult(const std::uint8_t* record) { return record && record[PetOff::Type] > PetTypeChild; }

std::uint8_t* KarateFirstAdult(int copy, const std::uint8_t* skip) {
    for (int i = 0; i < PetRecordCount; ++i) {
        std::uint8_t* r = AL_PetRecord(copy, i);
        if (r != skip && KarateAdult(r)) return r;
    }
    return nullptr;
}

std::int32_t KarateSelectStatus = 0;

} // namespace

std::int32_t KaratePetSelect(std::int32_t kind, bool open, std::int32_t* row, std::int32_t* column) {
    if (row) *row = 0;
    if (column) *column = 0;
    if (!open) return KarateSelectStatus;
    const int active = AL_SaveActiveIndex();
    std::uint8_t* left = KarateAdult(CarryPetRecord) ? CarryPetRecord : KarateFirstAdult(active, nullptr);
    std::uint8_t* right = nullptr;
    if (kind == 1) {
        right = OtherGardenPresent ? KarateFirstAdult(1 - active, nullptr) : nullptr;
        if (!right) right = KarateFirstAdult(active, left);
    }
    RaceChoice.entrants[0] = left;
    RaceChoice.entrants[1] = right;
    KarateSelectStatus = left && (kind == 0 || right) ? 4 : 3;
    return 0;
}
