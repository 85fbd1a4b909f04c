/*
 * Probes the processor once and caches the answer; a process-wide atomic override can lower it.
 * The override is stored as given and capped only when the active level is read.
 */
#include "imaging/simdlevel.h"

#include <atomic>

namespace {

SimdLevel detect()
{
    __builtin_cpu_init();
    // One missing subset rules out the whole level, and the test falls through to AVX2.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("fma"))
        return SimdLevel::AVX512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return SimdLevel::AVX2;
    return SimdLevel::SSE2; // part of every x86-64 processor
}

// -1 means no override, since 0 is already Scalar.
std::atomic<int> forcedLevel{-1};

} // namespace

SimdLevel DetectedSimdLevel()
{
    static const SimdLevel level = detect();
    return level;
}

SimdLevel ActiveSimdLevel()
{
    const int forced = forcedLevel.load(std::memory_order_relaxed);
    const SimdLevel detected = DetectedSimdLevel();
    // Relies on the enumerators rising with capability: forcing AVX512 (3) where AVX2 (2) was
    // detected yields AVX2.
    if (forced < 0 || forced > static_cast<int>(detected))
        return detected;
    return static_cast<SimdLevel>(forced);
}

void ForceSimdLevel(SimdLevel level)
{
    forcedLevel.store(static_cast<int>(level), std::memory_order_relaxed);
}

void ResetSimdLevel()
{
    forcedLevel.store(-1, std::memory_order_relaxed);
}

const char *SimdLevelName(SimdLevel level)
{
    switch (level) {
    case SimdLevel::Scalar:
        return "scalar";
    case SimdLevel::SSE2:
        return "sse2";
    case SimdLevel::AVX2:
        return "avx2";
    case SimdLevel::AVX512:
        return "avx512";
    }
    // Reached only by a value outside the enum.
    return "?";
}
