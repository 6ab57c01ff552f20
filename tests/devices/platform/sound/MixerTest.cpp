/*
 * Feeds voices of constant samples to a Mixer and reads single output samples or the voices' own
 * counters. Constant input makes each expected value a plain product of gains or a sum of voices.
 * Voices are shared pointers, so a test can still inspect one after handing it to the mixer.
 */
#include <gtest/gtest.h>

#include "platform/sound/Mixer.h"
#include "platform/sound/SoundKit.h"

#include <cmath>
#include <vector>

using namespace Runix::Sound;

namespace {

// A voice holding `frames` frames of constant (l, r).
std::shared_ptr<MixVoice> ConstantVoice(std::size_t frames, float l, float r, uint32_t rate = 48000) {
    // The voice is created with room for exactly the frames pushed below, and no more arrive
    // later. A voice longer than the mix therefore keeps a remainder that can be checked.
    auto v = std::make_shared<MixVoice>(frames);
    std::vector<float> data(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        data[2 * i] = l;
        data[2 * i + 1] = r;
    }
    v->Push(data.data(), frames);
    v->sourceRate = rate;
    v->active = true;
    return v;
}

} // namespace

TEST(Mixer, VolumeAndPanShapeTheOutput) {
    // Attenuation counts tenths of a decibel: -200 is -20 dB, a gain of 0.1, so 0.5 becomes 0.05.
    // Either pan lowers only the side it moves away from: pan 15 mutes the left, and pan3dX 64
    // halves it, while the right stays at 0.5.
    struct Case {
        int attenuation, pan, pan3dX;
        float left, right;
    } cases[] = {
        {0, 0, 0, 0.5f, 0.5f},
        {-60, 0, 0, 0.5f * 0.5012f, 0.5f * 0.5012f},   // -6 dB
        {-200, 0, 0, 0.05f, 0.05f},                    // -20 dB
        {-960, 0, 0, 0.0f, 0.0f},                      // floor is silence
        {0, 15, 0, 0.0f, 0.5f},                        // hard right
        {0, -15, 0, 0.5f, 0.0f},                       // hard left
        {0, 0, 64, 0.25f, 0.5f},                       // 3D pan half right
    };
    for (const auto& c : cases) {
        Mixer mixer;
        auto v = ConstantVoice(256, 0.5f, 0.5f);
        v->attenuation = c.attenuation;
        v->pan = c.pan;
        v->pan3dX = c.pan3dX;
        mixer.Add(v);
        std::vector<float> out(2 * 64);
        mixer.Mix(out.data(), 64);
        // Output is interleaved, so indices 20 and 21 are the left and right samples of frame 10.
        EXPECT_NEAR(out[20], c.left, 1e-3) << c.attenuation << " " << c.pan;
        EXPECT_NEAR(out[21], c.right, 1e-3) << c.attenuation << " " << c.pan;
    }
}

TEST(Mixer, RateAndPitchSetHowFastTheSourceIsConsumed) {
    // Frames consumed are 480 * rate / 48000 * 2^(cents / 1200). A rate of 24000 halves that to
    // 240, and 1200 cents, one octave up, doubles it to 960.
    struct Case {
        uint32_t rate;
        int cents;
        uint64_t consumed;
    } cases[] = {{48000, 0, 480}, {24000, 0, 240}, {48000, 1200, 960}, {48000, -1200, 240}};
    for (const auto& c : cases) {
        Mixer mixer;
        // At 4000 frames the voice outlasts the largest demand, 960, so running dry cannot distort
        // the count.
        auto v = ConstantVoice(4000, 0.1f, 0.1f, c.rate);
        v->pitchCents = c.cents;
        mixer.Add(v);
        std::vector<float> out(2 * 480);
        mixer.Mix(out.data(), 480);
        EXPECT_NEAR(double(v->consumedFrames), double(c.consumed), 2.0) << c.rate << " " << c.cents;
    }
}

TEST(Mixer, VoicesAddUpAndAnEndedVoiceDrains) {
    Mixer mixer;
    auto a = ConstantVoice(100, 0.25f, 0.25f);
    auto b = ConstantVoice(1000, 0.25f, -0.25f);
    // This flag separates a finished voice from a starved one: a runs out after 100 of the 200
    // frames and drains, while b without it may only wait.
    a->inputEnded = true;
    auto paused = ConstantVoice(1000, 0.9f, 0.9f);
    paused->paused = true;
    mixer.Add(a);
    mixer.Add(b);
    mixer.Add(paused);
    std::vector<float> out(2 * 200);
    mixer.Mix(out.data(), 200);
    // Left is 0.25 + 0.25 and right 0.25 - 0.25. Any leak from the paused voice would add 0.9 and
    // show at once.
    EXPECT_NEAR(out[0], 0.5f, 1e-4);
    EXPECT_NEAR(out[1], 0.0f, 1e-4);
    EXPECT_NEAR(out[2 * 150], 0.25f, 1e-4); // only b after a ran out
    EXPECT_TRUE(a->drained);
    EXPECT_FALSE(b->drained);
    EXPECT_EQ(paused->consumedFrames, 0u);
    // A starved voice that is not finished waits instead of draining.
    EXPECT_EQ(b->countFrames, 800u);
    b->Reset();
    // Set again after Reset so that the next mix takes in the now empty voice.
    b->active = true;
    mixer.Mix(out.data(), 10);
    EXPECT_FALSE(b->drained);
}

TEST(Mixer, PrimaryRateKeeps48000OnlyWhenTheDeviceAcceptsIt) {
    EXPECT_EQ(Kit::ChoosePrimaryRate(true, 48000), 48000);
    EXPECT_EQ(Kit::ChoosePrimaryRate(true, 44100), 44100);
    // The fallback to 44100 applies both to an unsuitable accepted rate and, in the next line, to
    // a refusal, even if 48000 is named there.
    EXPECT_EQ(Kit::ChoosePrimaryRate(true, 22050), 44100);
    EXPECT_EQ(Kit::ChoosePrimaryRate(false, 48000), 44100);
    EXPECT_NEAR(AttenuationGain(-200), 0.1f, 1e-5);
}
