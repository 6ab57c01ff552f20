// Stage 20's yard in the data library: "objLandTable0020", a level deck at
// -170 under the arena box (x -185 to 215, z -320 to 280) in 50-unit cells of
// stage 12's yard greys, open at its edges above the sea and the fall zone;
// and its land texture list "texlist_landtx20".
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/datalib/BastrelSampleLand.h"
#include "src/land/Land.h"

#include <vector>

namespace {

std::vector<std::unique_ptr<bastrelsample::Piece>> DeckBuild() {
    std::vector<std::unique_ptr<bastrelsample::Piece>> pieces;
    constexpr float Deck = -170.0f;
    pieces.push_back(bastrelsample::Floor(-185.0f, 15.0f, 280.0f, -20.0f, Deck, 0xFF5A5A52u));
    pieces.push_back(bastrelsample::Floor(15.0f, 215.0f, 280.0f, -20.0f, Deck, 0xFF302C28u));
    pieces.push_back(bastrelsample::Floor(-185.0f, 15.0f, -20.0f, -320.0f, Deck, 0xFF302C28u));
    pieces.push_back(bastrelsample::Floor(15.0f, 215.0f, -20.0f, -320.0f, Deck, 0xFF5A5A52u));
    return pieces;
}

std::vector<std::unique_ptr<bastrelsample::Piece>> DeckPieces = DeckBuild();
std::vector<LandEntry> DeckEntries = bastrelsample::Entries(DeckPieces);

KwTexName Stg20LandNames[2] = {{"ar_yard", 0, nullptr}, {"ar_bed", 0, nullptr}};

} // namespace

LandTable objLandTable0020 = {static_cast<std::int16_t>(DeckEntries.size()), -1, 0, 0, 0, 0, 4000.0f,
                              DeckEntries.data(), nullptr, nullptr, nullptr};
KwTexList texlist_landtx20 = {Stg20LandNames, 2};

const datalib::Exported objLandTable0020Export{"objLandTable0020", &objLandTable0020, DataKind::LandTable};
const datalib::Exported texlist_landtx20Export{"texlist_landtx20", &texlist_landtx20, DataKind::TexList};
