#pragma once
// Stage 06's swarm steering, which stage 03's dragonfly swarm uses too.
#include <cstdint>

// One member of a swarm: sixteen 32-bit words.
struct SwarmMember {
    float position[3];  // relative to the swarm's origin
    float target[3];    // the same frame
    float velocity[3];
    float pull;         // acceleration toward the target per update
    std::int32_t pitch, yaw, roll;
    std::int32_t unused;
    std::int32_t retarget;  // updates until a new target
    std::int32_t burst;     // updates left in a burst
};
static_assert(sizeof(SwarmMember) == 64, "a member is sixteen words");

// Steers the member toward its target: a horizontal turn of at most 45 degrees
// from its heading, the roll leaning into the turn (relaxing when it hovers),
// then the pull added along the (flattened) direction. No random numbers.
void SwarmSteer(SwarmMember* member);
