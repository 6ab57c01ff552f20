/*
 * Creates the folders of the sample tree and then runs the builders one after another, each of
 * which gets the same gd folder and reports success as a bool. The builders share no objects
 * through this code: what connects them is the folder on disk and the order of the calls. The
 * first failure stops the run, and nothing here removes what was written before it. A few builders
 * are declared in the included headers, the rest directly in this source, and a builder takes
 * effect only through its call in BuildSampleTree.
 */
#include "tools/mksample/SampleTree.h"

#include "tools/mksample/ChunkModels.h"
#include "tools/mksample/MessageTexts.h"
#include "tools/mksample/SampleCueBanks.h"
#include "tools/mksample/SampleSound.h"
#include "tools/mksample/SetFiles.h"
#include "tools/mksample/RingSetFiles.h"
#include "tools/mksample/CourseSetFiles.h"
#include "tools/mksample/GemSetFiles.h"

#include <cstdio>
#include <system_error>

namespace mksample {

// These builders have no header included here, so the declarations must match the definitions by
// hand: same namespace, same name, same parameter. A different parameter type would declare
// another overload, and the mistake would show up only at link time. A declaration alone builds
// nothing: without a matching call in BuildSampleTree the program still compiles and links, and
// the files of that builder are simply not made.
bool BuildLandBlockMap(const std::filesystem::path& gd);
bool BuildCameraFiles(const std::filesystem::path& gd);
bool BuildStageDressing(const std::filesystem::path& gd);
// The order of this list has no effect on the run. This builder, for example, stands near the top
// here but is called among the last.
bool BuildEventFiles(const std::filesystem::path& gd);
bool BuildTexturePacks(const std::filesystem::path& gd);
bool BuildPcPictures(const std::filesystem::path& gd);
bool BuildExtrasPictures(const std::filesystem::path& gd);
bool BuildDressingTextures(const std::filesystem::path& gd);
bool BuildPausePictures(const std::filesystem::path& gd);
bool BuildFrontEndPictures(const std::filesystem::path& gd);
bool BuildPlayerFiles(const std::filesystem::path& gd);
bool BuildPlayerEffectFiles(const std::filesystem::path& gd);
bool BuildHunterFiles(const std::filesystem::path& gd);
bool BuildHuntHintFiles(const std::filesystem::path& gd);
bool BuildVillainFiles(const std::filesystem::path& gd);
bool BuildPelloFiles(const std::filesystem::path& gd);
bool BuildWalkerFiles(const std::filesystem::path& gd);
bool BuildMenuPictures(const std::filesystem::path& gd);
bool BuildOptionsPictures(const std::filesystem::path& gd);
bool BuildBattlePictures(const std::filesystem::path& gd);
bool BuildKartBossPictures(const std::filesystem::path& gd);
// Defined in SampleSaves.cpp, outside that source's unnamed namespace; moving it inside would give
// it internal linkage and break the link with this declaration.
bool BuildSampleSaves(const std::filesystem::path& gd);
bool BuildGardenFiles(const std::filesystem::path& gd);
bool BuildGardenPetTextures(const std::filesystem::path& gd);
bool BuildKinderFiles(const std::filesystem::path& gd);
bool BuildKinderFortunePrincipalFiles(const std::filesystem::path& gd);
bool BuildKinderShopFiles(const std::filesystem::path& gd);
bool BuildGardenToyTextures(const std::filesystem::path& gd);
bool BuildRaceFiles(const std::filesystem::path& gd);
bool BuildKarateScreenFiles(const std::filesystem::path& gd);
bool BuildGardenNameSheet(const std::filesystem::path& gd);
bool BuildTransporterMenuFiles(const std::filesystem::path& gd);
bool BuildEntranceMenuFiles(const std::filesystem::path& gd);
bool BuildStageTextFiles(const std::filesystem::path& gd);
bool BuildLightFogFiles(const std::filesystem::path& gd);
bool BuildEffectTextures(const std::filesystem::path& gd);
bool BuildObjectCommonTextures(const std::filesystem::path& gd);
bool BuildMinimalFiles(const std::filesystem::path& gd);
bool BuildZoneSetFiles(const std::filesystem::path& gd);
bool BuildRoadObjectSetFiles(const std::filesystem::path& gd);
// Declared here and not in a header, though its call sits among those of the header-declared set
// file builders.
bool BuildEnemySetFiles(const std::filesystem::path& gd);
bool BuildGimmickSetFiles(const std::filesystem::path& gd);
bool BuildEnemyWeaponFiles(const std::filesystem::path& gd);
bool BuildEnemy3Files(const std::filesystem::path& gd);
bool BuildSpeedEffectFiles(const std::filesystem::path& gd);
bool BuildMessengerFiles(const std::filesystem::path& gd);
bool BuildStage42Files(const std::filesystem::path& gd);
bool BuildStage19Files(const std::filesystem::path& gd);
bool BuildStage29Files(const std::filesystem::path& gd);
bool BuildStage20Files(const std::filesystem::path& gd);
bool BuildStage33Files(const std::filesystem::path& gd);
bool BuildBossWmechFiles(const std::filesystem::path& gd);
bool BuildBossLast1Files(const std::filesystem::path& gd);
bool BuildBossLast2Files(const std::filesystem::path& gd);
bool BuildEnemy5Files(const std::filesystem::path& gd);
bool BuildStage30Files(const std::filesystem::path& gd);
bool BuildStage40Files(const std::filesystem::path& gd);
bool BuildStage43Files(const std::filesystem::path& gd);
bool BuildStage44Files(const std::filesystem::path& gd);
bool BuildStage31Files(const std::filesystem::path& gd);
bool BuildStage34Files(const std::filesystem::path& gd);
bool BuildStage35Files(const std::filesystem::path& gd);
bool BuildStage36Files(const std::filesystem::path& gd);
bool BuildStage37Files(const std::filesystem::path& gd);
bool BuildStage38Files(const std::filesystem::path& gd);
bool BuildEnemy4Files(const std::filesystem::path& gd);
bool BuildStage07Files(const std::filesystem::path& gd);
bool BuildStage05Files(const std::filesystem::path& gd);
bool BuildStage13Files(const std::filesystem::path& gd);
// Called later than its place here suggests, after the builder for stage 00.
bool BuildStage06Files(const std::filesystem::path& gd);
bool BuildStage08Files(const std::filesystem::path& gd);
bool BuildStage09Files(const std::filesystem::path& gd);
bool BuildStage11Files(const std::filesystem::path& gd);
bool BuildStage03Files(const std::filesystem::path& gd);
bool BuildStage04Files(const std::filesystem::path& gd);
bool BuildCartFiles(const std::filesystem::path& gd);
bool BuildStage49Files(const std::filesystem::path& gd);
bool BuildStage55Files(const std::filesystem::path& gd);
bool BuildStage12Files(const std::filesystem::path& gd);
bool BuildStage17Files(const std::filesystem::path& gd);
bool BuildStage39Files(const std::filesystem::path& gd);
bool BuildStage00Files(const std::filesystem::path& gd);
bool BuildStage14Files(const std::filesystem::path& gd);
bool BuildStage16Files(const std::filesystem::path& gd);
bool BuildStage18Files(const std::filesystem::path& gd);
bool BuildStage46Files(const std::filesystem::path& gd);
bool BuildStage45Files(const std::filesystem::path& gd);
bool BuildStage32Files(const std::filesystem::path& gd);
bool BuildStage26Files(const std::filesystem::path& gd);
bool BuildStage25Files(const std::filesystem::path& gd);
bool BuildStage59Files(const std::filesystem::path& gd);
bool BuildStage57Files(const std::filesystem::path& gd);
bool BuildStage56Files(const std::filesystem::path& gd);
bool BuildStage41Files(const std::filesystem::path& gd);
bool BuildStage15Files(const std::filesystem::path& gd);
bool BuildStage48Files(const std::filesystem::path& gd);
bool BuildStage47Files(const std::filesystem::path& gd);
bool BuildStage58Files(const std::filesystem::path& gd);
bool BuildStage54Files(const std::filesystem::path& gd);
bool BuildStage10Files(const std::filesystem::path& gd);
bool BuildBossStomporFiles(const std::filesystem::path& gd);
bool BuildBossGloomsbyFiles(const std::filesystem::path& gd);
bool BuildBossScorchelFiles(const std::filesystem::path& gd);
bool BuildBossTitanoxFiles(const std::filesystem::path& gd);
bool BuildStage27Files(const std::filesystem::path& gd);
bool BuildStage28Files(const std::filesystem::path& gd);
bool BuildStage22Files(const std::filesystem::path& gd);
bool BuildStage24Files(const std::filesystem::path& gd);
bool BuildStage21Files(const std::filesystem::path& gd);
bool BuildStage23Files(const std::filesystem::path& gd);

// Returns true only when all folders exist and every builder has returned true. A false result can
// leave a partly filled tree, since files from earlier builders stay on disk. To add a format,
// declare its builder above or include its header, then add a call with the same check; a call
// whose result is ignored would let a broken tree pass as complete.
bool BuildSampleTree(const std::filesystem::path& root) {
    std::error_code ec;
    // Every builder gets this path and not root, so the paths they append, such as "ADX" or
    // "SAVEDATA", are relative to gd_PC.
    const auto gd = root / "resource" / "gd_PC";
    // Missing parents are created along the way, so the one entry "DLL/Win32" yields both levels,
    // and root itself need not exist beforehand.
    for (const char* folder : {"", "SAVEDATA", "DLL/Win32"}) {
        // With the error code overload, a file system failure comes back in ec and is not thrown.
        // A folder that already exists is no error, so the tool can run again over an existing
        // tree.
        std::filesystem::create_directories(gd / folder, ec);
        // Checked on each pass, because the next call would overwrite ec and hide an earlier
        // failure.
        if (ec) {
            std::fprintf(stderr, "mksample: cannot create %s: %s\n",
                         (gd / folder).c_str(), ec.message().c_str());
            // Stops before any builder runs, so no sample file is written into an incomplete set
            // of folders.
            return false;
        }
    }
    // From here on nothing is printed on failure: this function only passes the false on. A
    // builder therefore has to name its own error, as those for sound, set files and saves do on
    // stderr; a silent one would leave the user without a reason.
    if (!BuildMessageTexts(gd)) return false;
    // Writes seven files: six streams, looping and one-shot, and the two voice archives count
    // separately below gd itself.
    if (!BuildSampleSound(gd)) return false;
    // Writes the set0001 placement pair twice, plain and with the "_2p" suffix; the two-player
    // rows are a copy of the "_s" rows plus one more ring.
    if (!BuildSetFiles(gd)) return false;
    if (!BuildRingSetFiles(gd)) return false;
    if (!BuildCourseFiles(gd)) return false;
    if (!BuildGemSetFiles(gd)) return false;
    // Runs here, ahead of the other set file builders without a header, which follow much further
    // down.
    if (!BuildEnemySetFiles(gd)) return false;
    if (!BuildChunkModels(gd)) return false;
    if (!BuildSampleCueBanks(gd)) return false;
    if (!BuildLandBlockMap(gd)) return false;
    if (!BuildCameraFiles(gd)) return false;
    if (!BuildStageDressing(gd)) return false;
    if (!BuildTexturePacks(gd)) return false;
    if (!BuildPcPictures(gd)) return false;
    if (!BuildExtrasPictures(gd)) return false;
    if (!BuildDressingTextures(gd)) return false;
    if (!BuildPausePictures(gd)) return false;
    if (!BuildFrontEndPictures(gd)) return false;
    if (!BuildPlayerFiles(gd)) return false;
    if (!BuildPlayerEffectFiles(gd)) return false;
    if (!BuildHunterFiles(gd)) return false;
    if (!BuildHuntHintFiles(gd)) return false;
    if (!BuildVillainFiles(gd)) return false;
    if (!BuildPelloFiles(gd)) return false;
    if (!BuildWalkerFiles(gd)) return false;
    if (!BuildMenuPictures(gd)) return false;
    if (!BuildOptionsPictures(gd)) return false;
    if (!BuildBattlePictures(gd)) return false;
    if (!BuildKartBossPictures(gd)) return false;
    // Writes six saves into the SAVEDATA folder created above: S01, S02 and S04 to S07, with no
    // S03. They mark mission 1 as cleared for stages 3 and 13, and in most of them also for 5, 7,
    // 30 and 34. The builders carrying those stage numbers run later, so a failure in between
    // leaves saves on disk that refer to stages not yet built.
    if (!BuildSampleSaves(gd)) return false;
    if (!BuildGardenFiles(gd)) return false;
    if (!BuildGardenPetTextures(gd)) return false;
    if (!BuildKinderFiles(gd)) return false;
    if (!BuildKinderFortunePrincipalFiles(gd)) return false;
    if (!BuildKinderShopFiles(gd)) return false;
    if (!BuildGardenToyTextures(gd)) return false;
    if (!BuildRaceFiles(gd)) return false;
    if (!BuildKarateScreenFiles(gd)) return false;
    if (!BuildGardenNameSheet(gd)) return false;
    if (!BuildTransporterMenuFiles(gd)) return false;
    if (!BuildEntranceMenuFiles(gd)) return false;
    if (!BuildStageTextFiles(gd)) return false;
    if (!BuildLightFogFiles(gd)) return false;
    if (!BuildEffectTextures(gd)) return false;
    if (!BuildObjectCommonTextures(gd)) return false;
    if (!BuildMinimalFiles(gd)) return false;
    // The order of the calls decides which files are already on disk when a builder starts. Before
    // moving a call, check whether the builder reads or rewrites anything that another one
    // produces.
    if (!BuildGimmickSetFiles(gd)) return false;
    if (!BuildZoneSetFiles(gd)) return false;
    if (!BuildRoadObjectSetFiles(gd)) return false;
    if (!BuildEnemyWeaponFiles(gd)) return false;
    if (!BuildEnemy3Files(gd)) return false;
    if (!BuildSpeedEffectFiles(gd)) return false;
    if (!BuildMessengerFiles(gd)) return false;
    // The stage builders do not run in numeric order, so look for a stage by its name; a missing
    // number is easy to overlook, and neither the compiler nor the linker reports it.
    if (!BuildStage42Files(gd)) return false;
    if (!BuildStage19Files(gd)) return false;
    if (!BuildStage29Files(gd)) return false;
    if (!BuildStage20Files(gd)) return false;
    if (!BuildStage33Files(gd)) return false;
    if (!BuildBossWmechFiles(gd)) return false;
    if (!BuildBossLast1Files(gd)) return false;
    if (!BuildBossLast2Files(gd)) return false;
    if (!BuildEnemy5Files(gd)) return false;
    if (!BuildStage30Files(gd)) return false;
    if (!BuildStage40Files(gd)) return false;
    if (!BuildStage43Files(gd)) return false;
    if (!BuildStage44Files(gd)) return false;
    if (!BuildStage31Files(gd)) return false;
    if (!BuildStage34Files(gd)) return false;
    if (!BuildStage35Files(gd)) return false;
    if (!BuildStage36Files(gd)) return false;
    if (!BuildStage37Files(gd)) return false;
    if (!BuildStage38Files(gd)) return false;
    if (!BuildEnemy4Files(gd)) return false;
    if (!BuildStage07Files(gd)) return false;
    if (!BuildStage05Files(gd)) return false;
    if (!BuildStage13Files(gd)) return false;
    if (!BuildStage08Files(gd)) return false;
    if (!BuildStage09Files(gd)) return false;
    if (!BuildStage11Files(gd)) return false;
    if (!BuildStage03Files(gd)) return false;
    if (!BuildStage04Files(gd)) return false;
    if (!BuildStage49Files(gd)) return false;
    if (!BuildStage55Files(gd)) return false;
    if (!BuildStage12Files(gd)) return false;
    if (!BuildStage17Files(gd)) return false;
    if (!BuildStage39Files(gd)) return false;
    if (!BuildStage00Files(gd)) return false;
    if (!BuildStage06Files(gd)) return false;
    if (!BuildStage14Files(gd)) return false;
    if (!BuildStage16Files(gd)) return false;
    if (!BuildStage18Files(gd)) return false;
    if (!BuildStage46Files(gd)) return false;
    if (!BuildStage45Files(gd)) return false;
    if (!BuildStage32Files(gd)) return false;
    if (!BuildStage26Files(gd)) return false;
    if (!BuildStage25Files(gd)) return false;
    if (!BuildStage59Files(gd)) return false;
    if (!BuildStage57Files(gd)) return false;
    if (!BuildStage56Files(gd)) return false;
    if (!BuildStage41Files(gd)) return false;
    if (!BuildStage15Files(gd)) return false;
    if (!BuildStage48Files(gd)) return false;
    if (!BuildStage47Files(gd)) return false;
    if (!BuildStage58Files(gd)) return false;
    if (!BuildStage54Files(gd)) return false;
    if (!BuildStage10Files(gd)) return false;
    if (!BuildBossTitanoxFiles(gd)) return false;
    if (!BuildStage27Files(gd)) return false;
    if (!BuildStage28Files(gd)) return false;
    if (!BuildStage22Files(gd)) return false;
    if (!BuildStage24Files(gd)) return false;
    if (!BuildStage21Files(gd)) return false;
    if (!BuildStage23Files(gd)) return false;
    // Runs after all the numbered stage builders, so their files are in place by now.
    if (!BuildEventFiles(gd)) return false;
    if (!BuildCartFiles(gd)) return false;
    if (!BuildBossStomporFiles(gd)) return false;
    if (!BuildBossGloomsbyFiles(gd)) return false;
    if (!BuildBossScorchelFiles(gd)) return false;
    // Reached only if no call above returned false, so true stands for the whole tree and not just
    // for the last builder.
    return true;
}

} // namespace mksample
