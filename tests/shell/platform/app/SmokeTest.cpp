#include <gtest/gtest.h>

#include "src/main_gc/GameSeams.h"

TEST(Skeleton, GameFrameRunsWithoutEndingTheProgram) {
    GameStartup();
    EXPECT_EQ(GameRunFrame(), 0);
    GameShutdown();
}
