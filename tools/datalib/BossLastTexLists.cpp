// The two last bosses' texture lists in the data library, under the names
// their modules look up ("texlist_" + archive name): the first fight's
// effects, second effects (shared by the second fight), body, liquid frames
// and title card; the second fight's body, effects and title card. The
// pictures themselves are the sample archives of the same names.
#include "tools/datalib/writer/DataLibraryWriter.h"

#include "graphics/kw/KwObject.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Names "<stem>00", "<stem>01", ... kept alive for the list.
struct NumberedNames {
    // Owns the characters that the entries in names point at, so this vector must not change once
    // the constructor has run. A copy of the whole object would still point at the strings of the
    // source.
    std::vector<std::string> text;
    std::vector<KwTexName> names;
    // Numbers run from first to first + count - 1, with a zero put before those under 10:
    // "bl1_water" with 16 gives bl1_water00 to bl1_water15.
    NumberedNames(const char* stem, int count, int first = 0) {
        for (int i = 0; i < count; ++i) {
            const int n = first + i;
            text.push_back(std::string(stem) + (n < 10 ? "0" : "") + std::to_string(n));
        }
        // A second pass, because text may move its strings while it grows, and short strings keep
        // their characters inside the string object. A pointer taken in the first loop could then
        // dangle.
        for (const std::string& t : text) names.push_back({t.c_str(), 0, nullptr});
    }
    // The list borrows the names array, so it is valid only as long as this object lives
    // unchanged.
    KwTexList List() { return {names.data(), static_cast<std::uint32_t>(names.size())}; }
};

// These objects are built at start-up, before the lists further down that call List() on them;
// keep them above those lists.
NumberedNames Bl1Effects("bl1_eff", 4);
NumberedNames Bl1Body("bl1_body", 4);
NumberedNames Bl1Water("bl1_water", 16);
NumberedNames Bl1Title("tt_bl1_", 1);
NumberedNames Bl2Body("bl2_body", 16);
// Gives tt_bl2_00 to tt_bl2_23.
NumberedNames Bl2Title("tt_bl2_", 24);

// Eight names of one series and six of another, 14 in all. The count is written again by hand in
// texlist_efftex2_bosslast1, so the two must change together.
KwTexName Bl1Effects2Names[14] = {
    {"bosshajiki01", 0, nullptr}, {"bosshajiki02", 0, nullptr}, {"bosshajiki03", 0, nullptr},
    {"bosshajiki04", 0, nullptr}, {"bosshajiki05", 0, nullptr}, {"bosshajiki06", 0, nullptr},
    {"bosshajiki07", 0, nullptr}, {"bosshajiki08", 0, nullptr}, {"a_eff01", 0, nullptr},
    {"a_eff02", 0, nullptr},      {"a_eff03", 0, nullptr},      {"a_eff04", 0, nullptr},
    {"a_eff05", 0, nullptr},      {"a_eff06", 0, nullptr}};
KwTexName Bl2EffectNames[8] = {{"ikura04", 0, nullptr},         {"ef_beam01", 0, nullptr},
                               {"ef_beam02", 0, nullptr},       {"masatsu_b", 0, nullptr},
                               {"ikura_ef01", 0, nullptr},      {"ikura05", 0, nullptr},
                               {"last2particle00", 0, nullptr}, {"last2particle01", 0, nullptr}};

} // namespace

// Runs at start-up and copies only a pointer and a count out of Bl1Effects.
KwTexList texlist_efftex_bosslast1 = Bl1Effects.List();
KwTexList texlist_efftex2_bosslast1 = {Bl1Effects2Names, 14};
KwTexList texlist_modeltex_bosslast1 = Bl1Body.List();
KwTexList texlist_watertex_bosslast1 = Bl1Water.List();
KwTexList texlist_titletex_bosslast1 = Bl1Title.List();
KwTexList texlist_modeltex_bosslast2 = Bl2Body.List();
// The 8 repeats the length of Bl2EffectNames.
KwTexList texlist_efftex_bosslast2 = {Bl2EffectNames, 8};
KwTexList texlist_titletex_bosslast2 = Bl2Title.List();

// The exported string is the lookup name, separate from the C++ variable's name.
const datalib::Exported texlistEfftexBl1Export{"texlist_efftex_bosslast1", &texlist_efftex_bosslast1,
                                               DataKind::TexList};
const datalib::Exported texlistEfftex2Bl1Export{"texlist_efftex2_bosslast1", &texlist_efftex2_bosslast1,
                                                DataKind::TexList};
const datalib::Exported texlistModeltexBl1Export{"texlist_modeltex_bosslast1", &texlist_modeltex_bosslast1,
                                                 DataKind::TexList};
const datalib::Exported texlistWatertexBl1Export{"texlist_watertex_bosslast1", &texlist_watertex_bosslast1,
                                                 DataKind::TexList};
const datalib::Exported texlistTitletexBl1Export{"texlist_titletex_bosslast1", &texlist_titletex_bosslast1,
                                                 DataKind::TexList};
const datalib::Exported texlistModeltexBl2Export{"texlist_modeltex_bosslast2", &texlist_modeltex_bosslast2,
                                                 DataKind::TexList};
const datalib::Exported texlistEfftexBl2Export{"texlist_efftex_bosslast2", &texlist_efftex_bosslast2,
                                               DataKind::TexList};
const datalib::Exported texlistTitletexBl2Export{"texlist_titletex_bosslast2", &texlist_titletex_bosslast2,
                                                 DataKind::TexList};
