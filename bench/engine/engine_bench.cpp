// The engine workloads of bench/compare.sh, in memory: pictures made once, the destination
// allocated once and reused, so each iteration is the engine call alone. The argument is
// the thread count (2: both cores, 1: single-thread figure). --simd=scalar|sse2|avx2|avx512
// lowers the instruction set (never above what the processor has); the level used is in
// the benchmark context as "simd".
#include "imaging/bitmapmemory.h"
#include "imaging/quicksizer.h"
#include "imaging/resampler.h"
#include "imaging/rotater.h"
#include "imaging/simdlevel.h"
#include "imaging/workers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// A smooth picture with some noise, so the kernels see realistic values.
QImage makePicture(int width, int height)
{
    QImage img = NewBitmap24(width, height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28);
            row[3 * x] = uint8_t((x * 255 / width + noise) & 0xFF);
            row[3 * x + 1] = uint8_t((y * 255 / height + noise) & 0xFF);
            row[3 * x + 2] = uint8_t(((x + y) & 0xFF) ^ noise);
        }
    }
    return img;
}

const QImage &picture(int width)
{
    static QImage w1 = makePicture(6000, 4000);
    static QImage w2 = makePicture(1000, 667);
    static QImage w3 = makePicture(1732, 1155);
    if (width == 6000)
        return w1;
    return width == 1000 ? w2 : w3;
}

void highQualityResize(benchmark::State &state, int srcW, int dstW, int dstH)
{
    SetEngineThreadCount(int(state.range(0)));
    QImage src = picture(srcW);
    QImage dst = NewBitmap24(dstW, dstH);
    TNEImageSizer sizer;
    for (auto _ : state) {
        sizer.Resize(src, dst, 0);
        benchmark::DoNotOptimize(dst.constBits());
    }
    SetEngineThreadCount(0);
}

void BM_W1_HighQualityReduce(benchmark::State &state)
{
    highQualityResize(state, 6000, 1500, 1000);
}

void BM_W2_HighQualityEnlarge(benchmark::State &state)
{
    highQualityResize(state, 1000, 3000, 2000);
}

// 2 MP turned by 17.5 degrees into its bounding box at scale 1.
void BM_W3_HighQualityRotate(benchmark::State &state)
{
    SetEngineThreadCount(int(state.range(0)));
    QImage src = picture(1732);
    const double t = 17.5 * std::numbers::pi / 180.0;
    const int w = int(std::lround(1155 * std::sin(t) + 1732 * std::cos(t)));
    const int h = int(std::lround(1732 * std::sin(t) + 1155 * std::cos(t)));
    QImage dst = NewBitmap24(w, h);
    TNEImageRotater rotater;
    rotater.SetAngle(17.5);
    rotater.SetExactSine(state.range(1) != 0);
    for (auto _ : state) {
        rotater.Rotate(src, dst, 0, 0, 0);
        benchmark::DoNotOptimize(dst.constBits());
    }
    SetEngineThreadCount(0);
}

void BM_W4_FastReduce(benchmark::State &state)
{
    SetEngineThreadCount(int(state.range(0)));
    QImage src = picture(6000);
    QImage dst = NewBitmap24(1600, 1067);
    TNEQuickSizer sizer;
    for (auto _ : state) {
        sizer.Resize(src, dst, 0);
        benchmark::DoNotOptimize(dst.constBits());
    }
    SetEngineThreadCount(0);
}

} // namespace

BENCHMARK(BM_W1_HighQualityReduce)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_W2_HighQualityEnlarge)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_W3_HighQualityRotate)
    ->ArgNames({"threads", "exact"})
    ->Args({2, 0})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_W4_FastReduce)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// Takes --simd=LEVEL out of the arguments and lowers the instruction set to it; false for
// a level with another name.
bool takeSimdLevel(int &argc, char **argv)
{
    const char *prefix = "--simd=";
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        const char *name = argv[i] + std::strlen(prefix);
        bool known = false;
        for (SimdLevel level :
             {SimdLevel::Scalar, SimdLevel::SSE2, SimdLevel::AVX2, SimdLevel::AVX512})
            if (std::strcmp(name, SimdLevelName(level)) == 0) {
                ForceSimdLevel(level);
                known = true;
            }
        ok = ok && known;
    }
    argc = kept;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (!takeSimdLevel(argc, argv)) {
        std::fputs("--simd takes scalar, sse2, avx2 or avx512\n", stderr);
        return 2;
    }
    benchmark::AddCustomContext("simd", SimdLevelName(ActiveSimdLevel()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
