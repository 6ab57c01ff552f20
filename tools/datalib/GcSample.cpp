// A console-format (GC) model in the sample data library: the tool's cube
// (an opaque textured mesh and a translucent quad) as native records, the
// form in which the game finds the GC models of its land and object tables.
// The builder's code stays private to the library; only the model is exported.
#pragma GCC visibility push(hidden)
#include "tools/gcmodel/GcModelBuild.h"
#pragma GCC visibility pop

namespace {
const std::unique_ptr<gcbuild::GcModelData> GcSampleCubeData = gcbuild::CubeModel();
}

extern "C" {

__attribute__((visibility("default"))) KwGcModel objGcSampleCube = GcSampleCubeData->model;

}
