// The sample data library. The game looks its records up by export name, so
// every record file exports its records under the exact names the game asks
// for (datalib::Exported); mksample writes them all into one PE32 library.
#include "tools/datalib/writer/DataLibraryWriter.h"

namespace {

// Identifies the sample library; lets a test tell it apart from any other.
const char SampleDataLibraryName[] = "odyssa2 sample data";

}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported SampleDataLibraryNameExport{"SampleDataLibraryName", SampleDataLibraryName, DataKind::Text, 0};
} // namespace
