// Stage 48's sample land in the data library: "objLandTable0048", the
// two players' arena of plates round the start with a causeway out over the sea,
// and its land texture list "texlist_landtx48".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

namespace {

quadland::ArenaLand Cn48LandData;

KwTexName Cn48LandNames[1] = {{"cn_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0048 = {static_cast<std::int16_t>(Cn48LandData.entries.size()),
                              static_cast<std::int16_t>(Cn48LandData.pieces.size()), 0, 0, 0, 0, 2000.0f,
                              Cn48LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx48 = {Cn48LandNames, 1};

const datalib::Exported objLandTable0048Export{"objLandTable0048", &objLandTable0048, DataKind::LandTable};
const datalib::Exported texlist_landtx48Export{"texlist_landtx48", &texlist_landtx48, DataKind::TexList};
