// Stage 47's sample land in the data library: "objLandTable0047", the two
// players' arena of plates round the start with a causeway out along -z, and
// its land texture list "texlist_landtx47".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/QuadLand.h"
#include "src/land/Land.h"

namespace {

quadland::ArenaLand Sr47LandData;

KwTexName Sr47LandNames[1] = {{"sr_floor", 0, nullptr}};

} // namespace

LandTable objLandTable0047 = {static_cast<std::int16_t>(Sr47LandData.entries.size()),
                              static_cast<std::int16_t>(Sr47LandData.pieces.size()), 0, 0, 0, 0, 3000.0f,
                              Sr47LandData.entries.data(), nullptr, nullptr, nullptr};

KwTexList texlist_landtx47 = {Sr47LandNames, 1};

const datalib::Exported objLandTable0047Export{"objLandTable0047", &objLandTable0047, DataKind::LandTable};
const datalib::Exported texlist_landtx47Export{"texlist_landtx47", &texlist_landtx47, DataKind::TexList};
