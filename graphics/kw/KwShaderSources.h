#pragma once
// The renderer's own GLSL programs. The shader files of "obj.pak" hold
// Direct3D byte code that this build cannot run; each file name of the
// program table has a built-in GLSL text here that reads the same constant
// registers (see SHADING.md). A file in the archive that is GLSL text
// (starting with "#version") is used instead of the built-in one.
#include <string>

struct KwShaderProgramRow {
    const char* vertexFile;
    const char* pixelFile;
};

// The thirteen program rows in program order.
const KwShaderProgramRow* kwShaderProgramTable();

// The built-in GLSL text of a shader file name; empty for an unknown name.
std::string kwBuiltInShaderSource(const std::string& fileName);
