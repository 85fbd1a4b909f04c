// The instruction set the imaging kernels use, detected once at run time. Tests may force a
// lower level to check that every variant gives the same pixels.
#pragma once

enum class SimdLevel { Scalar = 0, SSE2 = 1, AVX2 = 2, AVX512 = 3 };

// The best level this processor and operating system support (AVX2 needs FMA as well,
// AVX-512 the F, DQ, BW and VL subsets).
SimdLevel DetectedSimdLevel();

// The level the kernels use: the detected one unless lowered by ForceSimdLevel.
SimdLevel ActiveSimdLevel();

// Makes the kernels use at most the given level (never more than the detected one).
// Meant for tests and benchmarks; not to be changed while an engine runs.
void ForceSimdLevel(SimdLevel level);

// Back to the detected level.
void ResetSimdLevel();

const char *SimdLevelName(SimdLevel level);
