/*
 * Converts decibels to amplitude and back: 20 dB gives 10, amplitude 0 gives minus infinity.
 */
#include "platform/runix/base/Decibel.h"

#include <cmath>

namespace Runix::Base {

double DbToAmplitude(double db) { return std::pow(10.0, db / 20.0); }

double AmplitudeToDb(double amplitude) { return 20.0 * std::log10(amplitude); }

} // namespace Runix::Base
