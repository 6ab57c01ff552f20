// Shader texts as the device reads their constant tables (a text may come
// from the shader pack of the resource tree): every "@register" line parsed,
// then every named constant looked up again by its name.
#include "graphics/rendercore/Resources.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace rc = Runix::RenderCore;
    rc::VertexShader shader;
    shader.SetConstantTable(rc::Shader::ParseConstantTable(reinterpret_cast<const char*>(data), size));
    for (std::uint32_t handle = 1; const rc::ShaderConstant* c = shader.GetConstant(handle); ++handle) {
        // A name found again names a constant whose register window is inside the register file.
        const rc::ShaderConstant* found = shader.GetConstant(shader.FindConstant(c->name.c_str()));
        if (!found || found->name != c->name || c->registerCount == 0 || c->registerIndex > 4096) __builtin_trap();
    }
    return 0;
}
