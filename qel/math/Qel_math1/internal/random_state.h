// Start-up work of the random topic, run by the unit's start-up only.
#pragma once

namespace qel::math1_internal {

// Clears the cached normal deviate and draws the three LongRand seeds from the platform generator.
void StartRandomState();

}  // namespace qel::math1_internal
