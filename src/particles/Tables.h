// The particle system's random numbers and trigonometry come from tables,
// so that a frame of thousands of particles calls neither the C library's
// generator nor sin and cos.
//
//   random tables   65536 floats 0..1 and 65536 integers 0..32767, filled
//                   from a seed; each has a 16-bit cursor that steps before
//                   every draw and wraps
//   runtime draw    the generator the tables were filled from, for the few
//                   choices made with it directly
//   sine, cosine    360 whole degrees; the application root hands over its
//                   own tables, otherwise the library fills its own
#pragma once

#include <cstdint>

namespace particle {

void     seedRandom(uint32_t seed);   // refills both tables, resets the cursors
float    randomFloat();               // next value of the float table
uint16_t randomInt();                 // next value of the integer table
int      runtimeRand();               // 0..32767 from the generator itself

void setTrigTables(const float* sine, const float* cosine);   // 360 entries each; null: own
// Sine and cosine of an angle in degrees rounded to a whole degree; any
// float (negative, huge, not finite) gives a table entry.
void sinCosDegrees(float degrees, float& sine, float& cosine);

}  // namespace particle
