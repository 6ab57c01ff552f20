#pragma once
// Boss-series times: the time of every cleared fight of a series, the group sums,
// the best series time in the save block and the series result screen.
//
// Public for other subsystems: everything in this header.
#include <cstdint>

struct BossTime {
    std::uint32_t id, minutes, seconds, hundredths;
};

struct BossTimeListRecord {
    std::uint32_t count;         // 0..18
    BossTime records[18];
    BossTime groups[3];          // ids 17, 18, 19
    BossTime grand;
};
extern BossTimeListRecord BossTimeList;
extern std::int32_t BossResultTimer;
extern std::int32_t BossResultShown;
extern std::int32_t BossResultHighlight;

// The fight id of a stage (-1: not a fight; the record keeps its id).
int BossFightId(int stage, int player1Character);
// Sum of n records from index k, carried into seconds and minutes, capped at 99:59:99.
BossTime BossTimeSum(const BossTime* records, int n);
// Clears the list when a series starts from the front end (second menu entry: from 8).
void BossSeriesBegin(int menuEntry);
void BossTimeRecord();
void BossSeriesResultStart();
void execTotalBossScore(struct Task* task);
