// The built stage modules, registered from this one list.
#include "src/StageModule/StageModule.h"

#include "src/stg42_tavikvsnoctel2/Stage42.h"

void StageModulesRegister() { ModuleRegister("stg42", &Stage42Record, Stage42Select); }
