/*
 * Builds the files of a stage in memory as big-endian byte strings and writes them below the game
 * folder. BastrelStageFiles makes the light file, the text table and the camera file in that
 * order, the last two compressed, and stops at the first failed write, leaving earlier files in
 * place. BastrelRow, BastrelPictures and BastrelFogFile stand apart from it.
 */
#include "tools/mksample/BastrelFiles.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/prs/PrsCompress.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace mksample {

namespace {

// Appends the highest byte first whatever the host's byte order: 0x00030002 goes out as 00 03 00
// 02.
void BastrelPut(std::string& out, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(word >> (24 - 8 * b)));
}

bool BastrelWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    // The outcome in ec is not looked at; success is judged by the write below alone.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

setfile::Row BastrelRow(std::uint16_t id, float x, float y, float z, std::int16_t rx, std::int16_t ry, std::int16_t rz,
                        float p0, float p1, float p2) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotY = ry;
    r.rotZ = rz;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

std::vector<SolidPackPicture> BastrelPictures(const char* stem, int count, std::uint32_t argb) {
    std::vector<SolidPackPicture> pictures;
    // Each step adds one to green and one to blue: 0xFF204040 becomes 0xFF204242 at i = 2. A
    // channel passing 0xFF carries into the next one up.
    for (int i = 0; i < count; ++i) pictures.push_back({std::string(stem) + std::to_string(i), argb + 0x000101u * i});
    return pictures;
}

bool BastrelStageFiles(const std::filesystem::path& gd, int stage, const std::string& textStem, const std::string& text21,
                       const std::string& text22) {
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, 0.1f, 1.0f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) {
            std::uint32_t w;
            std::memcpy(&w, &f, sizeof w);
            BastrelPut(light, w);
        }
    // 23 texts, so that texts 21 and 22 exist.
    std::vector<std::string> texts;
    for (int i = 0; i < 23; ++i) texts.push_back(textStem + " " + std::to_string(i));
    texts[21] = text21;
    texts[22] = text22;
    std::string offsets, body;
    // Offsets count from the start of the table, past 23 offsets and the end mark: 4 * 23 + 4 =
    // 96. A first text of 4 characters plus its zero byte puts the second at 101.
    const std::size_t start = 4 * texts.size() + 4;
    for (const std::string& t : texts) {
        BastrelPut(offsets, static_cast<std::uint32_t>(start + body.size()));
        body += t;
        body.push_back('\0');
    }
    BastrelPut(offsets, 0xFFFFFFFFu);
    const std::string table = offsets + body;
    const std::vector<std::uint8_t> packed = prstool::Compress(std::vector<std::uint8_t>(table.begin(), table.end()));
    const std::string packedText(packed.begin(), packed.end());
    char name[32];
    std::snprintf(name, sizeof name, "stg%02d_light.bin", stage);
    bool ok = BastrelWrite(gd / name, light);
    // The buffer is reused, so the light file must be written before this. Stage 5 gives
    // "mh0005e.prs".
    std::snprintf(name, sizeof name, "mh%04de.prs", stage);
    for (const char* folder : {"Message", "MessageK"}) ok = ok && BastrelWrite(gd / folder / name, packedText);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    return ok && camfile::WriteBytes(gd / camfile::CombinedFileName(stage), prstool::Compress(camera));
}

bool BastrelFogFile(const std::filesystem::path& path, std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    BastrelPut(fog, 0x00030002u);
    // The colour fills the upper three bytes and the lowest stays zero: 0x301010 becomes
    // 0x30101000.
    BastrelPut(fog, rgb << 8);
    // Far goes out before near, the reverse of the parameter order.
    for (float f : {farZ, nearZ}) {
        std::uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        BastrelPut(fog, w);
    }
    // 128 words add 512 bytes to the 16 already there, which makes the 528.
    for (int i = 0; i < 128; ++i) BastrelPut(fog, 0u);
    return BastrelWrite(path, fog);
}

} // namespace mksample
