#pragma once
#include <filesystem>

namespace mksample {

// The sample stage's short course (rows of object-list entries 1 and up,
// appended to the stage's set file set0003 after its placed rings): along the
// lane x = 40 toward +z, a ring line, a spring up onto the ledge with an item
// box of ten rings there, a dash panel, a save point, more rings and a goal
// ring; and the nineteen item-icon textures "itemp_*" as loose console textures.
bool BuildCourseFiles(const std::filesystem::path& gd);

// The course's object-list rows, as the sample stage's list numbers them.
enum CourseRow : int {
    CourseRingLine = 1,
    CourseSpring = 2,
    CourseItemBox = 3,
    CourseDashPanel = 4,
    CourseSavePoint = 5,
    CourseGoalRing = 6,
};

} // namespace mksample
