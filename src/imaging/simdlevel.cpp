#include "imaging/simdlevel.h"

#include <atomic>

namespace {

TNESimdLevel detect()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("fma"))
        return TNESimdLevel::AVX512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return TNESimdLevel::AVX2;
    return TNESimdLevel::SSE2; // part of every x86-64 processor
}

std::atomic<int> forcedLevel{-1};

} // namespace

TNESimdLevel DetectedSimdLevel()
{
    static const TNESimdLevel level = detect();
    return level;
}

TNESimdLevel ActiveSimdLevel()
{
    const int forced = forcedLevel.load(std::memory_order_relaxed);
    const TNESimdLevel detected = DetectedSimdLevel();
    if (forced < 0 || forced > static_cast<int>(detected))
        return detected;
    return static_cast<TNESimdLevel>(forced);
}

void ForceSimdLevel(TNESimdLevel level)
{
    forcedLevel.store(static_cast<int>(level), std::memory_order_relaxed);
}

void ResetSimdLevel()
{
    forcedLevel.store(-1, std::memory_order_relaxed);
}

const char *SimdLevelName(TNESimdLevel level)
{
    switch (level) {
    case TNESimdLevel::Scalar:
        return "scalar";
    case TNESimdLevel::SSE2:
        return "sse2";
    case TNESimdLevel::AVX2:
        return "avx2";
    case TNESimdLevel::AVX512:
        return "avx512";
    }
    return "?";
}
