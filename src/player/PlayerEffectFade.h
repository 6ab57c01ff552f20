#pragma once
// The fade of an effect's models, shared by the player core's effects and the
// two-player special effects.
#include <cstdint>

// For the draws inside its lifetime: the material blend source alpha over
// inverse source alpha (or `blend`'s fields) and the constant colour (alpha,
// red, green, blue) added to every material colour; the library's state is
// put back as it was found.
class PlayerEffectFade {
public:
    PlayerEffectFade(float alpha, float red, float green, float blue, std::uint32_t blend = 0x94000000u);
    ~PlayerEffectFade();
    PlayerEffectFade(const PlayerEffectFade&) = delete;
    PlayerEffectFade& operator=(const PlayerEffectFade&) = delete;

private:
    std::uint32_t drawFlags_;
    std::uint32_t blendWord_;
    float colour_[4];
};
