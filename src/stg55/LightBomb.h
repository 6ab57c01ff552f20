#pragma once
// Light bombs: the lights that explosions leave behind in the dark stages. A
// blast strong enough lights one of two spare light slots (3 and 4) for a
// while, or feeds the bomb already burning nearest to it; the light hangs 180
// units above the blast, shines down in a cone that widens with its strength,
// and fades by 3 per cent a frame. The display serves the light bombs of other
// stages as well, whose tasks carry the same work.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

// The two light slots the bombs use.
inline constexpr int LightBombFirstSlot = 3;
inline constexpr int LightBombSlotCount = 2;
inline constexpr float LightBombMost = 2.0f;

// The slots: bit n of the busy mask while light n burns, and its task.
struct LightBombSlots {
    std::uint32_t busy;
    Task* tasks[LightBombFirstSlot + LightBombSlotCount];
};
extern LightBombSlots LightBombState;
// The parent the light tasks are made under (the stage's lamp task), or null.
extern Task* LightBombParent;

// A blast of strength s at the position: 0.1 s, when above 0.1, feeds the
// nearest burning bomb up to 2.0, or lights a free slot. The second and fourth
// arguments are not read (the blast hook's velocity and spare value).
void Stage55LightBombCreate(const KwVector* position, const KwVector* unused, float strength, float spare);
// The pieces the stages' own hooks are made of: the nearest burning bomb to a
// point (null when none) with its distance; the first free slot (-1 when both
// burn); a bomb fed by a strength, up to 2.0; a bomb of a given power lit in a
// free slot at the point, under `parent` or, without one, at task level 3
// (null, and nothing lit, when its task or work cannot be had).
Task* LightBombNearest(const KwVector* position, float* distance);
int LightBombFreeSlot();
bool LightBombSlotFree(int slot);
void LightBombFeed(Task* bomb, float strength);
Task* LightBombStart(int slot, const KwVector* position, float power, Task* parent);
float LightBombPower(const Task* task);
void LightBombExec(Task* task);
// The light of a bomb task: slot in the sub-mode byte, the point in the
// position, the shown intensity in scale x.
void LightBombDisplay(Task* task);
void Stage55LightBombDestruct(Task* task);
// The intensity of a bomb task (null: 0).
float LightBombIntensity(const Task* task);

// Light n as a spot light (or, with `spot` false, a point light) at a view-space
// point shining along a view-space direction: the cone's falloff terms and
// cosine, the distance attenuation and the colour written, the light enabled
// and uploaded.
void LightSpotApply(int n, const KwVector& at, const KwVector& direction, float coneRadians, bool spot,
                    const float attenuation[3], const float colour[3]);

// The lamp a player carries in the dark stages: a light (2 unless given) as a
// spot of 35 degrees from 10 above the player, 8 back along its direction
// (-1, drop, 0) turned by 0x8000 minus the player's yaw, in the view, with
// the stage's quadratic fall-off.
void PlayerLampSpot(const KwMatrix* view, const TaskWork* player, float drop, int light = 2,
                    float quadratic = 0.00007201645f);

// The cone of a shown intensity: 25 S + 3 degrees.
float LightBombConeDegrees(float shown);
