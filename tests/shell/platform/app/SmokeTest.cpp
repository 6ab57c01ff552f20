/*
 * Starts the game, expects one frame to return 0, shuts down.
 */
#include <gtest/gtest.h>

#include "src/main_gc/Game.h"

TEST(Skeleton, GameFrameRunsWithoutEndingTheProgram) {
    GameStartup();
    EXPECT_EQ(GameRunFrame(), 0);
    GameShutdown();
}
