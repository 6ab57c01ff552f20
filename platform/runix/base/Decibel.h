#pragma once
// Conversions between decibels and linear amplitude.

namespace Runix::Base {

// 10 to the power dB / 20.
double DbToAmplitude(double db);
// 20 x log10(amplitude).
double AmplitudeToDb(double amplitude);

} // namespace Runix::Base
