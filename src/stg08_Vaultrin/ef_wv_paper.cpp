// Stage 08's banknotes: the scraps of the road objects' paper list, kept in
// a list of this stage with its own manager. Notes drift and fade tinted, and
// never land: they sink past their floor while they fade.
#include "src/stg08_Vaultrin/Stage08.h"

#include "src/stg17_Dorvick/PaperScrap.h"

Task* VaultrinPaperManager = nullptr;

namespace {

PaperScrap* VaultrinPaperList = nullptr;

void PaperDisplay(Task*);
void PaperDestruct(Task* task);

const PaperKind WvPaperKind = {"EfWvPaper3DExec", EfWvPaper3DExec, PaperDisplay, PaperDestruct,
                               &VaultrinPaperManager, &VaultrinPaperList,
                               PaperFlutter | PaperTinted | PaperNoGround, 0.03f, 0.15f};

void PaperDisplay(Task*) { PaperKindDraw(WvPaperKind); }
void PaperDestruct(Task* task) { PaperKindRelease(WvPaperKind, task); }

} // namespace

void PaperCreate(const KwVector* base, const std::int32_t* angles, float floor, const KwVector* velocity,
                 const std::int32_t* spin, KwModel* model) {
    PaperKindCreate(WvPaperKind, base, angles, floor, velocity, spin, model, VaultrinTexList());
}

void EfWvPaper3DExec(Task* task) { PaperKindStep(WvPaperKind, task); }

const PaperScrap* VaultrinPaperHead() { return VaultrinPaperList; }
