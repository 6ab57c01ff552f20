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

// One named list: its names are kept for the program's life.
struct EffectNamedList {
    std::vector<std::string> names;
    std::vector<KwTexName> entries;
    KwTexList list{};

    EffectNamedList(const char* prefix, int first, int last) {
        for (int i = first; i <= last; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "%s%02d", prefix, i);
            names.emplace_back(n);
        }
        Finish();
    }
    explicit EffectNamedList(std::vector<std::string> all) : names(std::move(all)) { Finish(); }
    void Finish() {
        entries.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) entries[i] = {names[i].c_str(), 0, nullptr};
        list = {entries.data(), static_cast<std::uint32_t>(entries.size())};
    }
    void Unlink() {
        for (KwTexName& e : entries) e.memEntry = nullptr;
    }
};

std::vector<std::string> ItemEffectNames() {
    std::vector<std::string> out;
    auto series = [&out](const char* prefix, int first, int last) {
        for (int i = first; i <= last; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "%s%02d", prefix, i);
            out.emplace_back(n);
        }
    };
    series("barria_n", 1, 8);
    series("barria_t", 1, 11);
    series("muteki", 1, 8);
    out.emplace_back("mutekiball");
    out.emplace_back("bubble");
    series("flame", 1, 10);
    return out;
}

std::vector<std::string> SplashNames() {
    std::vector<std::string> out = {"pasha01", "pasha03"};
    for (int i = 1; i <= 8; ++i) out.push_back("water0" + std::to_string(i));
    return out;
}

EffectNamedList& BombNames() {
    static EffectNamedList l("bomb", 3, 14);
    return l;
}
EffectNamedList& DustNames() {
    static EffectNamedList l("dust", 1, 8);
    return l;
}
EffectNamedList& FlashNames() {
    static EffectNamedList l("exp", 1, 8);
    return l;
}
EffectNamedList& FlameNames() {
    static EffectNamedList l("flame", 1, 10);
    return l;
}
EffectNamedList& DropletNames() {
    static EffectNamedList l("splash_a", 1, 8);
    return l;
}
EffectNamedList& ItemNames() {
    static EffectNamedList l(ItemEffectNames());
    return l;
}
EffectNamedList& SplashListNames() {
    static EffectNamedList l(SplashNames());
    return l;
}
EffectNamedList& SingleNames(int which) {
    static EffectNamedList lists[6] = {EffectNamedList({"tsuchi_yama"}),  EffectNamedList({"p_exp"}),
                                       EffectNamedList({"bombfire"}),     EffectNamedList({"sikake_37_32"}),
                                       EffectNamedList({"sikake_33_128"}), EffectNamedList({"watercolumn01"})};
    return lists[which];
}

// The common effect archive "efftex_common", in its order.
EffectNamedList& ArchiveNames() {
    static EffectNamedList l([] {
        std::vector<std::string> all;
        auto add = [&all](const EffectNamedList& part) { all.insert(all.end(), part.names.begin(), part.names.end()); };
        add(BombNames());
        add(DustNames());
        all.emplace_back("tsuchi_yama");
        add(FlashNames());
        add(FlameNames());
        all.insert(all.end(), {"p_exp", "bombfire"});
        add(DropletNames());
        all.insert(all.end(), {"sikake_37_32", "sikake_33_128", "watercolumn01"});
        const std::vector<std::string> item = ItemEffectNames();
        all.insert(all.end(), item.begin(), item.end() - 10);  // its flames are the archive's own
        return all;
    }());
    return l;
}

std::vector<EffectNamedList*> CommonLists() {
    std::vector<EffectNamedList*> out = {&BombNames(), &DustNames(), &FlashNames(), &FlameNames(), &DropletNames(),
                                         &ItemNames()};
    for (int i = 0; i < 6; ++i) out.push_back(&SingleNames(i));
    return out;
}

} // namespace

KwTexList* WaterRippleTexList = nullptr;

void EffectTexLoad() {
    EffectNamedList& archive = ArchiveNames();
    archive.Unlink();
    TexArchiveLoad("efftex_common", &archive.list);
    for (EffectNamedList* l : CommonLists()) {
        l->Unlink();
        TexListLink(&l->list, &archive.list);
    }
    BombTexList = &BombNames().list;
    DustTexList = &DustNames().list;
    FlashTexList = &FlashNames().list;
    FlameTexList = &FlameNames().list;
    SplashDropletTexList = &DropletNames().list;
    ItemEffectTexList = &ItemNames().list;
    TsuchiTexList = &SingleNames(0).list;
    SpSparkTexList = &SingleNames(1).list;
    FireSphereTexList = &SingleNames(2).list;
    WpHolePointTexList = &SingleNames(3).list;
    WpHoleCentreTexList = &SingleNames(4).list;
    WaterRippleTexList = &SingleNames(5).list;
}

void EffectTexRelease() {
    for (EffectNamedList* l : CommonLists()) l->Unlink();
    TexListRelease(&ArchiveNames().list);
    ArchiveNames().Unlink();
}

void SplashTexLoad() {
    const int stage = static_cast<std::int16_t>(StageNumber);
    const char* archive = stage == 18                                                       ? "BSPLASHSM"
                          : (stage == 34 || stage == 37 || stage == 38 || stage == 65) ? "BSPLASHLB1"
                                                                                          : "BSPLASH";
    EffectNamedList& l = SplashListNames();
    l.Unlink();
    TexArchiveLoad(archive, &l.list);
    SplashTexList = &l.list;
}

void SplashTexRelease() {
    if (SplashTexList == &SplashListNames().list) TexListRelease(SplashTexList);
    SplashListNames().Unlink();
}
