// The real game, headless, on the sample stage with the fifth band of enemy
// kinds placed from the tool-built set file set0002_e5. The lead starts west
// of them all and walks along +x through the OLVRAN switch into their ranges,
// then stands: the switch fires its trigger and the bomber it starts drops
// bombs that land, the standing E 1000 fires from
// the muzzles its node hook writes while it is drawn, the monkey throws, the
// GHORA chases, the BATABATA swoops, the BEETON flies in and fires and the
// AKAHIGE drops its rack. Every kind's texture pack is loaded whole while
// the stage runs and released when it ends.
#include <gtest/gtest.h>

#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/Enemy.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/Enemy5Stage.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace headlessenemy5 {

using enemy5stage::Enemy5Objects;

constexpr int WalkFrom = 60;
constexpr int WalkFrames = 120;

struct Enemy5Run {
    static inline int frame = 0;
    static inline bool started = false;
    static inline bool switchFired = false;
    static inline bool olvranFlew = false;
    static inline bool akahigeDropped = false;
    static inline bool e1000Hooked = false;
    static inline bool e1000Fired = false;
    static inline bool saruThrew = false;
    static inline bool ghoraChased = false;
    static inline bool batabataSwooped = false;
    static inline bool beetonFired = false;
    static inline bool e1000FromMuzzle = false;
    static inline bool e1000AwayFromMuzzle = false;
    static inline bool beetonHooked = false;
    static inline bool texturesLoaded = false;
    static inline int kinds = 0;

    struct Pack {
        KwTexList* list;
        int count;
    };
    static std::vector<Pack> Packs() {
        return {{&OlvranTexList, 3}, {&E1000TexList, 3},    {&SaruTexList, 2},     {&UniTexList, 3},
                {&GhoraTexList, 12}, {&AkahigeTexList, 7}, {&BatabataTexList, 4}, {&BeetonTexList, 5}};
    }
    static bool AllLoaded() {
        for (const Pack& p : Packs()) {
            if (static_cast<int>(p.list->count) != p.count) return false;
            for (std::uint32_t i = 0; i < p.list->count; ++i)
                if (!p.list->textures[i].memEntry) return false;
        }
        return true;
    }
    static bool NoneLoaded() {
        for (const Pack& p : Packs())
            for (std::uint32_t i = 0; i < p.list->count; ++i)
                if (p.list->textures[i].memEntry) return false;
        return !OlvranTexKeeper && !E1000TexKeeper && !SaruTexKeeper && !UniTexKeeper && !GhoraTexKeeper &&
               !AkahigeTexKeeper && !BatabataTexKeeper && !BeetonTexKeeper;
    }
    static float Distance(const KwVector& a, const float* b) {
        const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    static void Walk(Task* head, void (*visit)(Task*)) {
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
            visit(t);
            if (t->child) Walk(t->child, visit);
        }
    }
    static void See(Task* t) {
        if (!t->work) return;
        if (t->exec == E1000Exec) {
            kinds |= 1;
            // Head point A is written by the node hook alone.
            if (const E1000Work* k = E1000WorkOf(t); k && (k->headA.x != 0.0f || k->headA.z != 0.0f))
                e1000Hooked = true;
        }
        if (t->exec == SaruExec) kinds |= 2;
        if (t->exec == UniExec) {
            kinds |= 4;
            if (t->work->subMode == UniKindGhora && t->work->mode == UniChase) ghoraChased = true;
        }
        if (t->exec == BatabataExec) {
            kinds |= 8;
            if (t->work->mode == BatabataSwoopIn || t->work->mode == BatabataSwoopOut) batabataSwooped = true;
        }
        if (t->exec == BeetonExec) {
            kinds |= 16;
            // Flying in, 60 behind its point: its nozzles follow the body only
            // because the display's hook rewrites them (the seed lies at the point).
            const BeetonNozzles* n = BeetonNozzlesOf(t);
            const EnemyWork* e = EnemyWorkOf(t);
            const float body[3] = {t->work->position.x, t->work->position.y, t->work->position.z};
            if (n && e && t->work->mode == BeetonFlyIn && Distance(n->point[0], e->home) > 30.0f &&
                Distance(n->point[0], body) < 10.0f && Distance(n->point[1], body) < 10.0f)
                beetonHooked = true;
        }
        if (t->exec == AkahigeExec) kinds |= 64;
        if (t->exec == AkahigeBombExec && t->work->mode == AkahigeBombDropped) akahigeDropped = true;
        if (t->exec == OlvranExec) {
            kinds |= 32;
            if (t->work->mode == OlvranFlyingPath) olvranFlew = true;
        }
        if (t->exec == EnemyBulletExecutor && t->parent) {
            if (t->parent->exec == E1000Exec && t->work->timer <= 1) {
                e1000Fired = true;
                // A fresh bullet starts at one of the muzzles the hook wrote
                // (the barrels move a little between its shot and this look).
                const E1000Work* k = E1000WorkOf(t->parent);
                const EnemyWork* be = EnemyWorkOf(t);
                if (k && be) {
                    const float d = std::min(Distance(k->muzzle[0], be->home), Distance(k->muzzle[1], be->home));
                    (d < 1.5f ? e1000FromMuzzle : e1000AwayFromMuzzle) = true;
                }
            }
            if (t->parent->exec == BeetonExec) beetonFired = true;
        }
        // The monkey's thrown bombs fly on their own.
        if (t->exec == EnemyBombExecutor && !t->parent) saruThrew = true;
    }
    static void Place() {
        TaskWork* w = PlayerTaskWorks[0];
        PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
        w->position = {-190.0f, 0.0f, -20.0f};
        w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        v->angles[1] = 0;
        v->velocity = {0.0f, 0.0f, 0.0f};
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0]) return;
        if (frame == 1) Place();
        // Shots and blasts knock the lead about but never end its run.
        Rings[0] = std::max<std::int16_t>(Rings[0], 50);
        for (int level = 0; level < TaskLevelCount; ++level) Walk(TaskLevelHeads[level], See);
        if (frame == 300) texturesLoaded = AllLoaded();
        if (OlvranTriggerMask & (1u << 3)) switchFired = true;
    }
};

class HeadlessEnemy5Run : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        Enemy5Run::frame = 0;
        Enemy5Run::started = Enemy5Run::switchFired = Enemy5Run::e1000Hooked = Enemy5Run::e1000Fired = false;
        Enemy5Run::saruThrew = Enemy5Run::ghoraChased = Enemy5Run::batabataSwooped = Enemy5Run::beetonFired = false;
        Enemy5Run::kinds = 0;
        Enemy5Run::e1000FromMuzzle = Enemy5Run::e1000AwayFromMuzzle = Enemy5Run::beetonHooked = false;
        Enemy5Run::texturesLoaded = false;
        Enemy5Run::olvranFlew = Enemy5Run::akahigeDropped = false;
        OlvranBombExplosions[0] = OlvranBombExplosions[1] = 0;
        samplestage::Stage::onStart = [] { Enemy5Run::started = Enemy5Objects::Start(); };
        samplestage::Stage::onEnd = Enemy5Objects::End;
        samplestage::Stage::everyFrame = Enemy5Run::Frame;
    }
};

TEST_F(HeadlessEnemy5Run, TheLeadWalksInAndEveryKindActs) {
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 800; ++i) {
        DemoRecord r = {};
        if (i >= WalkFrom && i < WalkFrom + WalkFrames) r.strength1 = 1.0f;  // angle 0: toward +x
        records.push_back(r);
    }
    WriteDemo(records);
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002_e5") + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    // The kinds' texture packs, as the game finds them.
    std::filesystem::create_directories(dir.path() / "resource" / "gd_PC" / "prs");
    for (const char* pack : {"E_OLVTEX", "E_1000TEX", "E_SARUTEX", "E_UNITEX", "E_GHORATEX", "E_AKAHIGETEX",
                             "E_BATATEX", "E_BEETONTEX"}) {
        const std::string name = std::string(pack) + ".pak";
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / "prs" / name,
                                   dir.path() / "resource" / "gd_PC" / "prs" / name);
    }
    ASSERT_TRUE(Play([] { return Enemy5Run::frame >= 700; }, 1000));
    EXPECT_TRUE(Enemy5Run::started) << "the stage placed the set";
    EXPECT_EQ(Enemy5Run::kinds, 127) << "every kind was placed";
    EXPECT_TRUE(Enemy5Run::switchFired) << "the lead touched the OLVRAN switch";
    EXPECT_TRUE(Enemy5Run::olvranFlew) << "which launched the bomber";
    EXPECT_GE(OlvranBombExplosions[0], 1) << "whose bombs landed and went off";
    EXPECT_TRUE(Enemy5Run::e1000Hooked) << "the E 1000's node hook ran on the headless device";
    EXPECT_TRUE(Enemy5Run::e1000Fired) << "the E 1000 fired";
    EXPECT_TRUE(Enemy5Run::e1000FromMuzzle) << "from its hooked muzzles";
    EXPECT_FALSE(Enemy5Run::e1000AwayFromMuzzle) << "and from nowhere else";
    EXPECT_TRUE(Enemy5Run::beetonHooked) << "the BEETON's nozzles followed it in through its node hook";
    EXPECT_TRUE(Enemy5Run::texturesLoaded) << "every kind's texture pack loaded whole";
    EXPECT_TRUE(Enemy5Run::NoneLoaded()) << "and released when the stage ended";
    EXPECT_TRUE(Enemy5Run::saruThrew) << "the monkey threw";
    EXPECT_TRUE(Enemy5Run::ghoraChased) << "the GHORA chased";
    EXPECT_TRUE(Enemy5Run::batabataSwooped) << "the BATABATA swooped";
    EXPECT_TRUE(Enemy5Run::beetonFired) << "the BEETON fired";
    EXPECT_TRUE(Enemy5Run::akahigeDropped) << "the AKAHIGE dropped its rack";
}

} // namespace headlessenemy5
