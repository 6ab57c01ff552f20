#pragma once
#include <filesystem>

namespace mksample {

// The sample stage's short course (rows of object-list entries 1 and up,
// appended to the stage's set file set0002 after its placed rings): along the
// lane x = 40 toward +z, a ring line, a spring up onto the ledge with an item
// box of ten rings there, a dash panel, a save point, more rings and a goal
// ring; and the nineteen item-icon textures "itemp_*" as loose console textures.
bool BuildCourseFiles(const std::filesystem::path& gd);

// The course's object-list rows, as the sample stage's list numbers them (after
// the ring's row 0 and the loose objects' rows 1 to 4).
enum CourseRow : int {
    CourseRingLine = 5,
    CourseSpring = 6,
    CourseItemBox = 7,
    CourseDashPanel = 8,
    CourseSavePoint = 9,
    CourseGoalRing = 10,
};

} // namespace mksample
