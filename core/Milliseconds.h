#pragma once

namespace vd {

// Whole milliseconds in a delay given in seconds. A typed decimal is often a little below its
// value in binary (0.29 × 1000 is 289.99999999999997); a millionth of a millisecond of slack
// counts it as typed. Zero, negative and non-finite delays give 0; delays beyond the int range
// give the largest int. Callers that must wait at least a tick add their own floor.
int WholeMilliseconds(double seconds);

} // namespace vd
