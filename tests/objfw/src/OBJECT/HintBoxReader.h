#pragma once
// A reader for the hint box's tests: player 0 as a work record with a small
// sphere body 10 from the box's place, a character record whose context codes
// the box offers and takes, and its controller on. Restore puts the players'
// slots back as they were.
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"

#include <memory>

namespace hintboxtest {

struct HintBoxReader {
    CollisionShape shape{};
    CollisionRecord record{};
    TaskWork work{};
    std::unique_ptr<CharacterWork> character;
    TaskWork* savedWork = nullptr;
    CharacterWork* savedCharacter = nullptr;

    void Install() {
        shape.form = ColliFormSphere;
        shape.a = 5.0f;
        record.shapes = &shape;
        record.shapeCount = 1;
        work.collision = &record;
        work.position = {10.0f, 0.0f, 0.0f};
        character = std::make_unique<CharacterWork>();
        savedWork = PlayerTaskWorks[0];
        savedCharacter = PlayerCharacterWorks[0];
        PlayerTaskWorks[0] = &work;
        PlayerCharacterWorks[0] = character.get();
        PlayerControl[0] = 1;
    }
    void Restore() {
        PlayerTaskWorks[0] = savedWork;
        PlayerCharacterWorks[0] = savedCharacter;
        PlayerControl[0] = 0;
    }
};

} // namespace hintboxtest
