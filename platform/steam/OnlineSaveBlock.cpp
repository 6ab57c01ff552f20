#include "platform/steam/OnlineSaveBlock.h"

#include "platform/runix/base/ByteOrder.h"

uint32_t SteamAccountId = 0;

namespace {

constexpr size_t kSaveBlockOwnerOffset = 13472;
constexpr size_t kSaveBlockStageRecords = 56;
constexpr size_t kSaveBlockStageRecordSize = 196;
constexpr int kSaveBlockStageRecordCount = 62;
constexpr size_t kSaveBlockStoryKartA = 11816;
constexpr size_t kSaveBlockStoryKartB = 12012;
constexpr size_t kSaveBlockKartCourses = 12208;
constexpr size_t kSaveBlockKartCourseSize = 13;
constexpr size_t kSaveBlockBossRecords = 12248;
// Inside a stage-shaped record: mission 1's best score and best time.
constexpr size_t kSaveBlockRecordScore = 20;
constexpr size_t kSaveBlockRecordTime = 24;

OnlineSaveBlockBytes g_onlineSaveBlock;

bool SaveBlockHas(OnlineSaveBlockBytes block, size_t offset, size_t count) {
    return block.data && offset <= block.size && count <= block.size - offset;
}

uint32_t SaveBlockU32(OnlineSaveBlockBytes block, size_t offset) {
    if (!SaveBlockHas(block, offset, 4)) return 0;
    return ReadLe32(block.data + offset);
}

// Stage and boss records keep their times as unsigned bytes.
int32_t SaveBlockTimeUnsigned(OnlineSaveBlockBytes block, size_t offset) {
    if (!SaveBlockHas(block, offset, 3)) return 0;
    const uint8_t* p = block.data + offset;
    return (int32_t{p[0]} * 60 + int32_t{p[1]}) * 100 + int32_t{p[2]};
}

// Kart course records keep theirs as signed bytes.
int32_t SaveBlockTimeSigned(OnlineSaveBlockBytes block, size_t offset) {
    if (!SaveBlockHas(block, offset, 3)) return 0;
    const uint8_t* p = block.data + offset;
    const auto s = [](uint8_t byte) { return static_cast<int32_t>(static_cast<int8_t>(byte)); };
    return (s(p[0]) * 60 + s(p[1])) * 100 + s(p[2]);
}

size_t SaveBlockStageRecord(int stage) {
    return kSaveBlockStageRecords + kSaveBlockStageRecordSize * static_cast<size_t>(stage);
}

} // namespace

void OnlineSaveBlockBind(const uint8_t* data, size_t size) {
    g_onlineSaveBlock = data ? OnlineSaveBlockBytes{data, size} : OnlineSaveBlockBytes{};
}

OnlineSaveBlockBytes OnlineSaveBlockView() {
    return g_onlineSaveBlock;
}

uint32_t SaveBlockOwnerId(OnlineSaveBlockBytes block) {
    return SaveBlockU32(block, kSaveBlockOwnerOffset);
}

int32_t SaveBlockStageScore(OnlineSaveBlockBytes block, int stage) {
    if (stage < 0 || stage >= kSaveBlockStageRecordCount) return 0;
    return static_cast<int32_t>(SaveBlockU32(block, SaveBlockStageRecord(stage) + kSaveBlockRecordScore));
}

int32_t SaveBlockStageTime(OnlineSaveBlockBytes block, int stage) {
    if (stage < 0 || stage >= kSaveBlockStageRecordCount) return 0;
    return SaveBlockTimeUnsigned(block, SaveBlockStageRecord(stage) + kSaveBlockRecordTime);
}

int32_t SaveBlockStoryKartTime(OnlineSaveBlockBytes block, int which) {
    if (which != 0 && which != 1) return 0;
    return SaveBlockTimeUnsigned(block, (which == 0 ? kSaveBlockStoryKartA : kSaveBlockStoryKartB) + kSaveBlockRecordTime);
}

int32_t SaveBlockKartCourseTime(OnlineSaveBlockBytes block, int course) {
    if (course < 0 || course > 2) return 0;
    return SaveBlockTimeSigned(block, kSaveBlockKartCourses + kSaveBlockKartCourseSize * static_cast<size_t>(course));
}

int32_t SaveBlockBossAttackTime(OnlineSaveBlockBytes block, int record) {
    if (record < 0 || record > 2) return 0;
    return SaveBlockTimeUnsigned(
        block, kSaveBlockBossRecords + kSaveBlockStageRecordSize * static_cast<size_t>(record) + kSaveBlockRecordTime);
}
