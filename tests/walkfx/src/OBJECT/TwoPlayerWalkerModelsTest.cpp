// The sample walkers' model files hold the models their shots and two-player
// specials draw: the bullet, the bazooka shells, the laser shots and the big
// beam's parts, each with a model to draw.
#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "src/OBJECT/WalkerFx.h"

namespace walkertest {
namespace {

class TwoPlayerWalkerModels : public WalkerFixture {};

TEST_F(TwoPlayerWalkerModels, EachWalkerHasItsShotAndBeamModels) {
    struct Case {
        void (*load)(int);
        int bazooka;  // 0: none
    };
    const Case cases[] = {
        {vwalker::VorbexWalkerLoad, 272},
        {vwalker::RuskoWalkerLoad, 327},
        {LumoWalkerLoad, 0},
        {DarkLumoWalkerLoad, 0},
    };
    for (const Case& c : cases) {
        Load(c.load, 0);
        const CharacterWork* cw = PlayerCharacterWorks[0];
        ASSERT_NE(cw, nullptr);
        SCOPED_TRACE(int(cw->modelKind));
        int beam[3];
        WalkerBeamModels(cw->modelKind, cw->characterId, beam);
        for (int slot : {267, c.bazooka, WalkerLaserModel(cw->modelKind, cw->characterId), beam[0], beam[1], beam[2]}) {
            if (slot == 0) continue;
            const KwObject* object = PlayerSlotModel(slot);
            ASSERT_NE(object, nullptr) << slot;
            EXPECT_NE(object->model, nullptr) << slot << " draws something";
        }
        FreePlayers();
    }
}

} // namespace
} // namespace walkertest
