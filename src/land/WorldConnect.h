#pragma once
// The world's part in the layers below it. The graphics library and the task
// system know no world: what they need of it they call through hooks, and
// WorldConnect fills them with the world's own services:
//   - the library's land sphere probe (ProbeLandSphere) and the light placed
//     with every new view (the screen light of the light table);
//   - the task system's camera screens, the freeing of a task's collision
//     record and the release of its placement status.
// The game start calls it before the first frame; tests of the world call it
// in their set-up. Calling it again changes nothing.
void WorldConnect();
