// The shared effects' texture lists under their textures' names, linked by
// name to a loaded archive of the common effect textures; and the splash
// textures of the current stage.
#include "src/OBJECT/EffectCommon.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/texture/TexArchive.h"

#include <string>
#include <vector>

namespace {

// "prefix01" .. "prefixNN".
std::vector<std::string> EffectSeries(const char* prefix, int first, int last) {
    // Both ends are included: "bomb", 3, 14 gives the twelve names bomb03 to bomb14. A last below
    // first gives an empty list.
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "%s%02d", prefix, i);
        out.emplace_back(n);
    }
    return out;
}

// Keeps the order of the parts and does not drop repeated names.
std::vector<std::string> EffectJoin(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// One named list: its names are kept for the program's life.
struct EffectNamedList {
    // Copying is barred because entries point into the strings of names, and a copy's entries
    // would still point at the source's strings. Moving a vector hands over its buffer, so those
    // pointers stay good.
    EffectNamedList(const EffectNamedList&) = delete;
    EffectNamedList& operator=(const EffectNamedList&) = delete;
    EffectNamedList(EffectNamedList&&) = default;
    std::vector<std::string> names;
    std::vector<KwTexName> entries;
    TexList list{};

    // The loop reads names, not all, which has already been moved from. Neither vector may be
    // resized after this, or the pointers in entries and list would dangle.
    explicit EffectNamedList(std::vector<std::string> all) : names(std::move(all)) {
        entries.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) entries[i] = {names[i].c_str(), 0, nullptr};
        list.textures = entries.data();
        list.count = static_cast<std::uint32_t>(entries.size());
    }
    // Only forgets the links; it releases no texture.
    void Unlink() {
        for (KwTexName& e : entries) e.memEntry = nullptr;
    }
};

// The order carries meaning: ids 0 to 11 are the lists linked to the common archive, so loops run
// below ListCommonCount, which is 12. ListSplash takes that same value 12 and ListArchive is 13. A
// new common list goes before ListCommonCount and also needs its slot in EffectListsPublish.
enum : int {
    ListBomb, ListDust, ListFlash, ListFlame, ListDroplet, ListItem, ListClod, ListSpark, ListFire, ListPoint,
    ListCentre, ListRipple, ListCommonCount,  // the lists linked to the common archive
    ListSplash = ListCommonCount, ListArchive, ListCount,
};

// ListArchive has no case of its own and gets its names from the default branch. A name may stand
// in several lists, as the flame series does in ListFlame and ListItem.
std::vector<std::string> EffectNamesOf(int id) {
    switch (id) {
    case ListBomb: return EffectSeries("bomb", 3, 14);
    case ListDust: return EffectSeries("dust", 1, 8);
    case ListFlash: return EffectSeries("exp", 1, 8);
    case ListFlame: return EffectSeries("flame", 1, 10);
    case ListDroplet: return EffectSeries("splash_a", 1, 8);
    case ListItem:
        return EffectJoin({EffectSeries("barria_n", 1, 8), EffectSeries("barria_t", 1, 11), EffectSeries("muteki", 1, 8),
                           {"mutekiball", "bubble"}, EffectSeries("flame", 1, 10)});
    case ListClod: return {"tsuchi_yama"};
    case ListSpark: return {"p_exp"};
    case ListFire: return {"bombfire"};
    case ListPoint: return {"sikake_37_32"};
    case ListCentre: return {"sikake_33_128"};
    case ListRipple: return {"watercolumn01"};
    case ListSplash: return EffectJoin({{"pasha01", "pasha03"}, EffectSeries("water", 1, 8)});
    default:
        // The common effect archive "efftex_common", in its order.
        return EffectJoin({EffectSeries("bomb", 3, 14), EffectSeries("dust", 1, 8), {"tsuchi_yama"},
                           EffectSeries("exp", 1, 8), EffectSeries("flame", 1, 10), {"p_exp", "bombfire"},
                           EffectSeries("splash_a", 1, 8), {"sikake_37_32", "sikake_33_128", "watercolumn01"},
                           EffectSeries("barria_n", 1, 8), EffectSeries("barria_t", 1, 11),
                           EffectSeries("muteki", 1, 8), {"mutekiball", "bubble"}});
    }
}

// The first call builds all the lists and also fills EffectCommonTexList, so that header stays
// empty until something here has run. The vector never grows afterwards, which lets callers keep
// the addresses of its lists. The id is not checked and must be below ListCount.
EffectNamedList& EffectNamed(int id) {
    static std::vector<EffectNamedList> lists = [] {
        std::vector<EffectNamedList> all;
        all.reserve(ListCount);  // made in place: the entries point at the names
        for (int i = 0; i < ListCount; ++i) all.emplace_back(EffectNamesOf(i));
        // The stages' archive lists load the common archive into this header,
        // which shares the named entries.
        EffectCommonTexList.textures = all[ListArchive].list.textures;
        EffectCommonTexList.count = all[ListArchive].list.count;
        return all;
    }();
    return lists[id];
}

// Every effect texture list above at its named list.
void EffectListsPublish() {
    // The slots must follow the order of the enum, because the loop pairs slot i with list id i.
    KwTexList** lists[ListCommonCount] = {&BombTexList, &DustTexList, &FlashTexList, &FlameTexList,
                                          &SplashDropletTexList, &ItemEffectTexList, &TsuchiTexList, &SpSparkTexList,
                                          &FireSphereTexList, &WpHolePointTexList, &WpHoleCentreTexList,
                                          &WaterRippleTexList};
    for (int i = 0; i < ListCommonCount; ++i) *lists[i] = &EffectNamed(i).list;
}

} // namespace

KwTexList* WaterRippleTexList = nullptr;
TexList EffectCommonTexList = {};

// The archive has to be loaded before the lists are linked, since TexListLink takes its textures
// from the archive's list. Old links are cleared first, so that none from an earlier load remains.
void EffectTexLoad() {
    EffectNamedList& archive = EffectNamed(ListArchive);
    archive.Unlink();
    TexArchiveLoad("efftex_common", &archive.list);
    for (int i = 0; i < ListCommonCount; ++i) {
        EffectNamed(i).Unlink();
        TexListLink(&EffectNamed(i).list, &archive.list);
    }
    EffectListsPublish();
}

TexList* const* EffectTexGroup() {
    static TexList* group[ListCommonCount + 1] = {};
    // The first slot doubles as the built flag. The array ends in a null entry.
    if (!group[0]) {
        for (int i = 0; i < ListCommonCount; ++i) group[i] = &EffectNamed(i).list;
        group[ListCommonCount] = nullptr;
    }
    EffectListsPublish();
    return group;
}

TexList* const* const* ObjectTexGroups() {
    static TexList* const* groups[3] = {EffectTexGroup(), RingTexGroup(), nullptr};
    // The static array is filled on the first call only; these calls repeat on later ones, so that
    // the list pointers are published each time.
    EffectTexGroup();
    RingTexGroup();
    return groups;
}

// The common lists drop their links before the archive's textures are released, so they are not
// left pointing at released entries. The lists themselves stay allocated.
void EffectTexRelease() {
    for (int i = 0; i < ListCommonCount; ++i) EffectNamed(i).Unlink();
    TexListRelease(&EffectNamed(ListArchive).list);
    EffectNamed(ListArchive).Unlink();
}

void SplashTexLoad() {
    // The stage number is narrowed to a signed 16-bit value before it is compared. Whichever
    // archive is chosen, the same ten names of ListSplash are used to load it.
    const int stage = static_cast<std::int16_t>(StageNumber);
    const char* archive = stage == 18                                                       ? "BSPLASHSM"
                          : (stage == 34 || stage == 37 || stage == 38 || stage == 65) ? "BSPLASHLB1"
                                                                                          : "BSPLASH";
    EffectNamedList& l = EffectNamed(ListSplash);
    l.Unlink();
    TexArchiveLoad(archive, &l.list);
    SplashTexList = &l.list;
}

void SplashTexRelease() {
    // Releases only while SplashTexList still points at the list loaded here; a list put there by
    // other code is left alone.
    if (SplashTexList == &EffectNamed(ListSplash).list) TexListRelease(SplashTexList);
    EffectNamed(ListSplash).Unlink();
}
