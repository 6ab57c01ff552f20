// Stage 57's sample land in the data library: "objLandTable0057", the
// two players' arena of plates round the start with a causeway out over the sea,
// and its land texture list "texlist_landtx57".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

namespace {

quadland::ArenaLand Fq57LandData;

KwTexName Fq57LandNames[1] = {{"fq_quay", 0, nullptr}};

} // namespace

LandTable objLandTable0057 = {static_cast<std::int16_t>(Fq57LandData.entries.size()),
                              static_cast<std::int16_t>(Fq57LandData.pieces.size()), 0, 0, 0, 0, 4000.0f,
                              Fq57LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx57 = {Fq57LandNames, 1};

const datalib::Exported objLandTable0057Export{"objLandTable0057", &objLandTable0057, DataKind::LandTable};
const datalib::Exported texlist_landtx57Export{"texlist_landtx57", &texlist_landtx57, DataKind::TexList};
