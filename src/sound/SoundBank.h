#pragma once
// Sound start-up and shut-down, the sound banks (folders of numbered cue sheets
// loaded per stage, character, menu, cut scene, boss and kart game) and the common
// descriptor tables that go with them. Main thread only.
#include "src/sound/SeSlot.h"

// The common descriptor tables.
extern const SeTable SeSystemTable0;
extern const SeTable SeCommonTable1;
extern const SeTable SeCommonTable4;
extern const SeTable SeCommonTable7;
extern const SeTable SeMenuTable;
extern const SeTable SeEventTable;

void SoundInit();
void SoundShutdown();

// Bank names end in a four-character extension (".mlt" sound effects, ".mpb"
// voices); the stem names the folder "MLT/<stem>" or "MPB/<stem>" of the resource
// tree, whose files "<n>.csb" (n = 0..15) are loaded into cue sheet n in name order.
void SeBankFileLoad(const char* bankName);
void SeVoiceBankFileLoad(const char* bankName);
void SeBankLoad(const char* bankName, const SeTable* table5);
void SeBankLoadWithVoices(const char* bankName, const SeTable* table5, int voiceVariant);
void SeBankLoadEvent(const char* eventBankName);
void SeBankLoadFull(const char* bankName, const SeTable* table5);
void SeBankClear();
void SeBankMenu();
void SeBankStage();
void SeVoiceBankLoad(const char* bankName, const SeTable* table5);
