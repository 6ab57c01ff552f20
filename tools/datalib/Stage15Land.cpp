// Stage 15's sample land in the data library: "objLandTable0015", the
// two players' arena of plates round the start with a causeway out over the sea,
// and its land texture list "texlist_landtx15".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

namespace {

quadland::ArenaLand Ar15LandData;

KwTexName Ar15LandNames[1] = {{"ar_plate", 0, nullptr}};

} // namespace

LandTable objLandTable0015 = {static_cast<std::int16_t>(Ar15LandData.entries.size()),
                              static_cast<std::int16_t>(Ar15LandData.pieces.size()), 0, 0, 0, 0, 4000.0f,
                              Ar15LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx15 = {Ar15LandNames, 1};

const datalib::Exported objLandTable0015Export{"objLandTable0015", &objLandTable0015, DataKind::LandTable};
const datalib::Exported texlist_landtx15Export{"texlist_landtx15", &texlist_landtx15, DataKind::TexList};
