#pragma once
// Console-format (GC) models read from console data: big-endian records whose
// pointers are byte offsets from the start of the buffer (the form a
// relocated chunk body or an unpacked model file has), decoded field by field
// into one native block that the drawing code (KwGcModel.h) takes as it is.
//
// Console layout (big-endian, offset 0 = null):
//   model      36 bytes: attributes, word, opaque meshes, translucent meshes
//              (offsets), u16 opaque count, u16 translucent count, centre
//              3 x f32, radius f32
//   attribute  16 bytes: u8 type, u8 component, u16 count, u8 format code,
//              3 bytes, data offset, u32 data size; type 255 ends
//   mesh       16 bytes: parameter offset, parameter count, display-list
//              offset, display-list size
//   parameter   8 bytes: u32 type, u32 value
// Arrays are turned into host order by attribute type: positions and normals
// three f32, colours one RGBA word, texture coordinates two s16, matrix
// indices bytes. Display lists stay console byte streams.
//
// Every offset, count and size is checked against the buffer: a model that
// does not fit gets one diagnostic and is not decoded (null). Decoding is
// plain CPU work and may run on a loading worker.
#include "graphics/kw/KwGcModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A decoded model with the storage it points into. Keep it in place while
// the model is drawn; kwReleaseGcModelLists (KwGcModel.h) drops its cached
// display lists before it goes.
struct KwGcModelBlock {
    KwGcModel model{};
    std::vector<KwGcVertexAttr> attributes;
    std::vector<std::vector<std::uint8_t>> arrays;
    std::vector<KwGcMesh> opaque;
    std::vector<KwGcMesh> translucent;
    std::vector<std::vector<KwGcParam>> params;
    std::vector<std::vector<std::uint8_t>> lists;
};

// Limits of one model: attribute entries read (the list must end within
// them), meshes per list and parameters per mesh.
inline constexpr std::uint32_t kKwGcDecodeMaxAttributes = kKwGcAttrWalkLimit;
inline constexpr std::uint32_t kKwGcDecodeMaxMeshes = 1024;
inline constexpr std::uint32_t kKwGcDecodeMaxParams = 256;

// Decodes the model whose header starts at `modelOffset`; null (one
// diagnostic) when it does not fit the buffer. With a console base the
// pointer words are console addresses of a buffer loaded at that base
// (ConsoleAddressOffset, aligned to 4) instead of offsets.
std::unique_ptr<KwGcModelBlock> kwDecodeGcModel(const std::uint8_t* data, std::size_t size, std::uint32_t modelOffset,
                                                std::uint32_t consoleBase = 0);
