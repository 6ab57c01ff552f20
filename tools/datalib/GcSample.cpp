// A console-format (GC) model in the sample data library: the tool's cube
// (an opaque textured mesh and a translucent quad) as native records, the
// form in which the game finds the GC models of its land and object tables.
#include "tools/datalib/writer/DataLibraryWriter.h"
#include "tools/gcmodel/GcModelBuild.h"

namespace {
const std::unique_ptr<gcbuild::GcModelData> GcSampleCubeData = gcbuild::CubeModel();
}

namespace {

KwGcModel objGcSampleCube = GcSampleCubeData->model;

}

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported objGcSampleCubeExport{"objGcSampleCube", &objGcSampleCube, DataKind::GcModel};
} // namespace
