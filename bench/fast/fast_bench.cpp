// The fast sizer and rotater in memory. Source and destination are made once per case, so
// the figures are the engine's own work (the destination's first touch is not counted).
// Arguments: thread count, then the instruction set (3 AVX-512, 2 AVX2, 1 SSE2, 0 scalar;
// capped at what the processor has).
#include "imaging/bitmapmemory.h"
#include "imaging/quickrotater.h"
#include "imaging/quicksizer.h"
#include "imaging/simdlevel.h"
#include "imaging/workers.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>
#include <random>

namespace {

QImage noisePicture(int width, int height)
{
    QImage img = NewBitmap24(width, height);
    std::mt19937 gen(42);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = img.scanLine(y);
        for (int i = 0; i < width * 3; ++i)
            row[i] = uint8_t(gen() >> 24);
    }
    return img;
}

const QImage &w4Source()
{
    static const QImage src = noisePicture(6000, 4000);
    return src;
}

void applySetting(benchmark::State &state)
{
    SetEngineThreadCount(int(state.range(0)));
    ForceSimdLevel(static_cast<SimdLevel>(state.range(1)));
    state.counters["simd"] = double(ActiveSimdLevel());
}

void resetSetting()
{
    SetEngineThreadCount(0);
    ResetSimdLevel();
}

// W4: fast reduction of a 6000 x 4000 picture to 1600 x 1067.
void BM_W4_QuickSizer(benchmark::State &state)
{
    const QImage &src = w4Source();
    QImage dst = NewBitmap24(1600, 1067);
    applySetting(state);
    TNEQuickSizer sizer;
    for (auto _ : state) {
        sizer.Resize(src, dst, 0);
        benchmark::DoNotOptimize(dst.constBits());
    }
    resetSetting();
}
BENCHMARK(BM_W4_QuickSizer)
    ->ArgsProduct({{1, 2}, {3, 2, 1, 0}})
    ->ArgNames({"threads", "simd"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Fast enlargement 1000 x 667 -> 3000 x 2000.
void BM_QuickSizerEnlarge(benchmark::State &state)
{
    const QImage src = noisePicture(1000, 667);
    QImage dst = NewBitmap24(3000, 2000);
    applySetting(state);
    TNEQuickSizer sizer;
    for (auto _ : state) {
        sizer.Resize(src, dst, 0);
        benchmark::DoNotOptimize(dst.constBits());
    }
    resetSetting();
}
BENCHMARK(BM_QuickSizerEnlarge)
    ->ArgsProduct({{1, 2}, {3, 2}})
    ->ArgNames({"threads", "simd"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Fast rotation of a 2 MP picture by 17.5 degrees into its bounding box.
void BM_QuickRotater(benchmark::State &state)
{
    const QImage src = noisePicture(1732, 1155);
    QImage dst = NewBitmap24(2000, 1622); // the bounding box of the turned picture
    applySetting(state);
    TNEQuickRotater rotater;
    rotater.SetAngle(17.5);
    for (auto _ : state) {
        rotater.Rotate(src, dst, 0, 0, 0);
        benchmark::DoNotOptimize(dst.constBits());
    }
    resetSetting();
}
BENCHMARK(BM_QuickRotater)
    ->ArgsProduct({{1, 2}, {3, 2, 1, 0}})
    ->ArgNames({"threads", "simd"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
