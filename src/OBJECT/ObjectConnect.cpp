// What the layers below ask of the object framework, given at program start.
#include "src/OBJECT/ObjectEffects.h"

void ObjectFrameworkConnect() {
    TaskHooks.queueCapacity = [] { return static_cast<std::uint32_t>(EpQueueCapacity()); };
    TaskHooks.queueTask = EpQueueTask;
    TaskHooks.queueDraw = EpQueueDraw;
    CharacterEffectsConnect();
}
