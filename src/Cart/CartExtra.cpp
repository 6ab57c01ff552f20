// The extra karts players pick on the kart screen: an extra kart takes the
// place of its kind's normal kart with its own model, parameters, voices and
// booster cues.
#include "src/Cart/Cart.h"

#include "src/main_gc/DataDll.h"
#include "src/texture/TexArchive.h"

#include <cstring>

// Overlays extra-kart data on the shared kart tables. KartExtraModelsLoad loads the texture
// archives and, in races, writes each player's extra model, parameters and cue row over the entry
// of that kart's kind; KartReset later copies the model from there. It must therefore run after
// KartSpecialInfoLoad, which refills the same tables, and before KartsCreate.
// KartExtraModelsRelease gives back the lists loaded here.
std::int32_t KartCueRows[KartKindCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

namespace {

// The archive and the data-library list it loads into.
struct ExtraArchive {
    const char* archive;
    const char* list;
};
constexpr ExtraArchive ExtraArchives[4] = {{"ruskoBig", "texlist_ruskoBig"},
                                           {"zirraBig", "texlist_zirraBig"},
                                           {"cartData", "texlist_cartData_cartSpecial"},
                                           {"kartExModel", "texlist_kartExModel_cartSpecial"}};
KwTexList* ExtraLoaded[2] = {};

void ExtraArchiveLoad(int slot, const ExtraArchive& a) {
    KwTexList* list = DataDllLookupTexList(a.list);
    // Without a list nothing is loaded, and the null kept in the slot makes the release skip it.
    if (list) TexArchiveLoad(a.archive, list);
    ExtraLoaded[slot] = list;
}

} // namespace

KartExtraChoice KartExtraOf(std::uint8_t choice) {
    static constexpr KartExtraChoice Choices[8] = {{2, 0}, {6, 3}, {4, 1}, {5, 4}, {3, 2}, {7, 5}, {4, 1}, {5, 4}};
    if (choice < 0x80 || choice > 0x87) return {-1, -1};
    // 0x85 gives kind 7 with model 5; 0x86 and 0x87 repeat the results of 0x82 and 0x83.
    return Choices[choice - 0x80];
}

void KartExtraParams(int kind) {
    if (kind < 2 || kind > 7) return;
    KartParamRows[kind] = KartParamsExtra[kind - 2];
    if (auto* rows = static_cast<const KartExParam*>(DataDllLookupAs("exParamSpecial", DataKind::KartExParam, 6)))
        KartExParams[kind] = rows[kind - 2];
    // The extra tables hold kinds 2 to 7 from row 0, while their cue rows begin at 8: kind 2 uses
    // 8, kind 7 uses 13.
    KartCueRows[kind] = kind + 6;
}

void KartExtraModelsLoad() {
    for (int kind = 0; kind < KartKindCount; ++kind) KartCueRows[kind] = kind;
    if (CartVariant <= 1) {
        ExtraArchiveLoad(0, ExtraArchives[CartVariant]);
        ExtraLoaded[1] = nullptr;
    } else {
        ExtraArchiveLoad(0, ExtraArchives[2]);
        ExtraArchiveLoad(1, ExtraArchives[3]);
    }
    if (CartStory) return;
    auto* models = static_cast<KwObject*>(DataDllLookupAs("exModels", DataKind::BasicObject, 6));
    KwTexList* texList = DataDllLookupTexList("texlist_kartExModel_cartSpecial");
    const int humans = TwoPlayerMode ? 2 : 1;
    for (int p = 0; p < humans; ++p) {
        const KartExtraChoice extra = KartExtraOf(KartMenuResults.extraKart[p]);
        if (extra.kind < 0) continue;
        KartSpecialInfo& row = KartSpecial[extra.kind];
        // The row belongs to the kind, not the player. With no library models it stays null and
        // KartDraw skips the kart; the same far model makes distance irrelevant, and detail 0
        // leaves out the headlights.
        row.model = models ? &models[extra.model] : nullptr;
        row.farModel = row.model;
        row.texList = texList;
        row.detail = 0;
        KartExtraParams(extra.kind);
    }
}

KwObject* KartSelectModelOf(int character, int other, KwTexList** texList) {
    if (texList) *texList = nullptr;
    if (other) {
        const KartExtraChoice extra = KartExtraOf(static_cast<std::uint8_t>(0x80 | (character & 7)));
        auto* models = static_cast<KwObject*>(DataDllLookupAs("exModels", DataKind::BasicObject, 6));
        if (extra.model < 0 || !models) return nullptr;
        if (texList) *texList = DataDllLookupTexList("texlist_kartExModel_cartSpecial");
        return &models[extra.model];
    }
    // Reads the library's own rows instead of KartSpecial, where an extra kart may have replaced
    // the normal one.
    auto* rows = static_cast<const KartSpecialInfo*>(DataDllLookupAs("specialInfo", DataKind::KartSpecialInfo, 8));
    if (!rows || character < 0 || character > 7) return nullptr;
    const KartSpecialInfo& row = rows[KartKindOfCharacter(character)];
    if (texList) *texList = row.texList;
    return row.model;
}

void KartExtraModelsRelease() {
    for (KwTexList*& list : ExtraLoaded) {
        if (list) TexListRelease(list);
        list = nullptr;
    }
}
