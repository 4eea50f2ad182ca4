// The sail centre's y coordinate follows the heel of the run's first
// condition. The cosine is computed here, in IEEE double arithmetic alone,
// so that 32-bit and 64-bit builds give the same single-precision bits
// (the C library's cosine differs between the two in the last bit).
#pragma once

namespace casegen {

// Correctly rounded single-precision cosine of a single-precision angle in
// radians.
float single_cosine(float angle);

// ycsail0 x cos(heel x pi / 180), every step in single precision.
float heeled_sail_centre_y(float ycsail0, float heel_degrees);

}  // namespace casegen
