#include "platform/app/BuiltInModules.h"

#include "platform/extras/ExtraPages.h"
#include "src/Enemy/Enemy.h"
#include "src/Event/Event.h"
#include "src/FrontEnd.h"
#include "src/Lumo/Lumo.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/BossWardmech/BossWardmech.h"
#include "src/Cart/Cart.h"
#include "src/StageModule/StageModule.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/pello/Pello.h"
#include "src/figure/tavik/Tavik.h"
#include "src/figure/vorbex/Vorbex.h"
#include "src/figure/vwalker/VWalker.h"
#include "src/stg14_Skelvane/Stage14.h"
#include "src/stg17_Dorvick/Stage17.h"
#include "src/stg16_Gorrack/Stage16.h"
#include "src/stg18_Saltmere/Stage18.h"
#include "src/stg25_Cryptel/Stage25.h"
#include "src/stg59_Cryptel2P/Stage59.h"
#include "src/stg57/Stage57.h"
#include "src/stg56/Stage56.h"
#include "src/stg41_Gorrack2P/Stage41.h"
#include "src/stg15/Stage15.h"
#include "src/stg48/Stage48.h"
#include "src/stg47_Sandrith/Stage47.h"
#include "src/stg58_Stockane2P/Stage58.h"
#include "src/stg54_Tombrel2P/Stage54.h"
#include "src/stg26_Nestrun/Stage26.h"
#include "src/stg32_Stellith/Stage32.h"
#include "src/BossGloomsby/BossGloomsby.h"
#include "src/BossTitanox/BossTitanox.h"
#include "src/BossLast1/BossLast1.h"
#include "src/BossLast2/BossLast2.h"
#include "src/stg05_Gravick/Stage05.h"
#include "src/player/PlayerCore.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg08_Vaultrin/Stage08.h"
#include "src/stg09_Kelmoor/Stage09.h"
#include "src/stg11_Stockane/Stage11.h"
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg06_Craveny/Stage06.h"
#include "src/stg04_Brumel/Stage04.h"
#include "src/stg52_Streevo/Stage52.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg10_Fenquay/Stage10.h"
#include "src/stg51/Stage51.h"
#include "src/stg39/Stage39.h"
#include "src/stg00/Stage00.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg40_Pursane/Stage40.h"
#include "src/stg43_Starvane/Stage43.h"
#include "src/stg53_Starvane2P/Stage53.h"
#include "src/stg44_Warpmire/Stage44.h"
#include "src/stg50_Warpmire2P/Stage50.h"
#include "src/stg46_Saltmere2P/Stage46.h"
#include "src/stg45_Dunavel2P/Stage45.h"
#include "src/stg31_Mossval/Stage31.h"
#include "src/stg34_BastrelTavik/Stage34.h"
#include "src/stg35_BastrelVorbex/Stage35.h"
#include "src/stg36_BastrelRusko/Stage36.h"
#include "src/stg37_BastrelZirra/Stage37.h"
#include "src/stg38_BastrelGrumbols/Stage38.h"
#include "src/stg42_tavikvsnoctel2/Stage42.h"
#include "src/stg19_tavikvsnoctel/Stage19.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/stg20_vwvsrw/Stage20.h"
#include "src/stg33_grumbolsvszirra/Stage33.h"
#include "src/stg49_Deepsulve2P/Stage49.h"
#include "src/stg21_Dunavel/Stage21.h"
#include "src/stg23_Cloakrin/Stage23.h"
#include "src/stg22_Whirlix/Stage22.h"
#include "src/stg24_Turbane/Stage24.h"
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg55/Stage55.h"

namespace {

using BuiltInRegistration = void (*)();

constexpr BuiltInRegistration BuiltInModuleList[] = {
    FrontEndRegister,    // ADVERTISE, OTHERPRINT, TITLE, MCWARN and the press-start picture
    ExtraPagesRegister,  // the PC pages the front end and the pause menu run
    EnemyRegister,       // the enemy table the stage starts and restarts clear
    PlayerConnect,       // what the layers below ask of the players
    TavikConnect,        // the speed family's loaders (character ids 0 and 1)
    VorbexConnect,       // the villain on foot's loader (character id 3)
    ObjectFrameworkConnect, // the draw queue of the frame's sorted pass
    ObjectPhysicsConnect, // the small animals the stage starts load and the stage ends release
    StageGimmicksConnect, // the link table every stage start empties
    StageMessengerConnect, // the messenger robot MsgerCreate makes
    VWalkerConnect,      // the walkers' loaders (character ids 6 and 7)
    WalkerEffectsConnect, // the walkers' shots, sprites, gauge and specials
    GrumbolConnect,      // the treasure hunters' loaders (character ids 4 and 5)
    TwoPlayerRaceConnect, // the race course the catch-up and the countdown measure
    PelloConnect,        // the flying sidekick's loader (character id 2)
    SpeedEffectsConnect, // the speed family's effects, breath bubbles and glove sparkles
    Stage42Register,     // stage 42, the second duel
    Stg19Register,       // stage 19, the first rival battle
    Stg29Register,       // stage 29, the second walker battle
    Stg20Register,       // stage 20, the first walker battle
    Stg33Register,       // stage 33, the treasure hunters' battle
    Stage30Register,     // stage 30, Orbitane
    Stage40Register,     // stage 40, Pursane
    Stage43Register,     // stage 43, Starvane
    Stage53Register,     // stage 53, Starvane for two
    Stage44Register,     // stage 44, Warpmire
    Stage50Register,     // stage 50, Warpmire for two
    Stage46Register,     // stage 46, Saltmere for two
    Stage45Register,     // stage 45, the desert arena for two
    Stage31Register,     // stage 31, Mossval
    Stage34Register,     // stage 34 (Bastrel)
    Stage35Register,     // stage 35 (Bastrel, the villain's walker run)
    Stage36Register,     // stage 36 (Bastrel, the walker's part)
    Stage37Register,     // stage 37 (Bastrel, the hunter's part)
    Stage38Register,     // stage 38 (Bastrel, the treasure hunt)
    Stage07Register,     // stage 07, Sulvane
    Stage05Register,     // stage 05, Gravick, under "stg05"
    Stage13Register,     // stage 13, Lorneck
    Stage08Register,     // stage 08, Vaultrin
    Stage09Register,     // stage 09, Kelmoor
    Stage11Register,     // stage 11, Stockane
    TolveryRegister,     // stage 03, Tolvery
    BrumelRegister,      // stage 04, Brumel
    Stage49Register,     // stage 49, the flooded mine for two
    Stage55Register,     // stage 55, the dark arena for two
    Stage52Register,     // stage 52, Streevo (two players on stage 13's streets)
    Stage12Register,     // stage 12, Armorith
    Stage10Register,     // stage 10, Fenquay
    Stage27Register,     // stage 27, Driftel
    Stage21Register,     // stage 21, Dunavel
    Stage23Register,     // stage 23, Cloakrin
    Stage22Register,     // stage 22, Whirlix
    Stage24Register,     // stage 24, Turbane
    Stage51Register,     // stage 51, Plankor, on stage 12's kit
    Stage17Register,     // stage 17, Dorvick
    Stage39Register,     // stage 39, for two on stage 17's kit
    Stage00Register,     // stage 00, the test stage
    Stage06Register,     // stage 06, Craveny
    Stage14Register,     // stage 14, Skelvane
    Stage16Register,     // stage 16, Gorrack
    Stage18Register,     // stage 18, Saltmere
    Stage32Register,     // stage 32, Stellith
    Stage26Register,     // stage 26, Nestrun
    Stage25Register,     // stage 25, Cryptel
    Stage59Register,     // stage 59, the tomb's two-player hunt
    Stage57Register,     // stage 57, the harbour's two-player race
    Stage56Register,     // stage 56, the two-player battle in orbit
    Stage41Register,     // stage 41, the canyon's two-player hunt
    Stage15Register,     // stage 15, the walkers' arena on stage 12's yard
    Stage48Register,     // stage 48, the walkers' arena on stage 23's data
    Stage47Register,     // stage 47, Sandrith, the two-player desert arena
    Stage58Register,     // stage 58, the two-player battle in stage 11's facility
    Stage54Register,     // stage 54, the two-player battle on stage 28's land
    Stage28Register,     // stage 28, Tombrel
    GloomsbyRegister,    // stage 63, the ghost boss, under "boss_gloomsby"
    TitanoxRegister,     // stage 64, the first Titanox fight, under "boss_titanox"
    TitanoxERegister,    // stage 67, the second Titanox fight, under "boss_titanoxE"
    BossLast1Register,   // stage 65, the first last boss, under "boss_last1"
    BossLast2Register,   // stage 66, the second last boss, under "boss_last2"
    EventRegister,       // the cut-scene player "EVENT" and the emblem award "EMBLEMGET"
    CartRegister,        // stages 70 and 71, the kart race, under "cart"
    BossWardmechRegister, // stages 60 to 62, the guard robots' arenas
    LumoRegister,        // the garden "LUMOMAIN" (stage 90)
    RaceRegister,        // the garden's pet race, under "lumo_race"
    // Every stage module registers here, in this one list: the stage libraries
    // sit above the module table, so only the program sees them all.
};

} // namespace

void BuiltInModulesRegister() {
    for (BuiltInRegistration registration : BuiltInModuleList) registration();
}
