/*
 * Pan becomes an angle from 0 to 90 degrees; squared gains sum to 1.
 */
#include "loop_bus.h"

#include <cmath>

#include "synth.h"

namespace assetgen {

double LoopBus::gainLeft(double pan) { return std::cos((pan + 1.0) * kPi / 4.0); }
double LoopBus::gainRight(double pan) { return std::sin((pan + 1.0) * kPi / 4.0); }

}  // namespace assetgen
