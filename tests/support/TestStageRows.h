#pragma once
// The stage row kept for tests. Stage 02 is no stage of the game (stages
// below it load as the garden), so a test's own stage module goes on its row
// and never over a real stage's.
namespace testrows {

constexpr int kStage = 2;
constexpr const char* kStageRow = "stg02";

} // namespace testrows
