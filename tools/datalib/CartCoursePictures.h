#pragma once
// The kart course's texture list "texlist_course" and the "course" pack hold
// the same pictures in the same order: the HUD sheet first, then the pictures
// the course's models show by number ("course_NN"). Numbers the models use:
//   12, 39, 67, 68  the posters (tag 0x27)
//   13, 14          a gate lamp blinking on and off; 15 a lamp at "go"
//   16, 17, 18      the start, checkpoint and goal panels' words
//   40              the dash plate's arrows (scrolled, tag 0x42)
//   41              a gate lamp waiting (tag 0x29)
//   69, 73          a plate dark and lit (tag 0x49)
//   70, 71, 72      the countdown lamp at 1, 2 and 3 (tag 0x48)
namespace cartsample {
inline constexpr int CartCoursePictureCount = 74;
}
