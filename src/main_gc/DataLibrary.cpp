#include "src/main_gc/Game.h"

// The start-up's load of the data library, through the runtime's loader, which
// only ever loads the fixed path below the resource folder.
bool DataLibraryLoad() { return DataDllLoad() != 0; }
