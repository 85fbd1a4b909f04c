/*
 * Runs the sizer's weighted sums in plain C++ and in SSE2, and picks the set of loops for a SIMD
 * level. The vertical loops blend rows of bytes into a line of doubles; the horizontal loops blend
 * pixels of such a line and store them as bytes. The SSE2 loops put neighbouring values or pixels
 * side by side, never the taps of one sum, which keeps the order of additions the same as in the
 * scalar loops.
 */
#include "imaging/resamplerkernels.h"

#include "imaging/pixel.h"

#include <emmintrin.h>

#include <cstddef>

namespace {

void verticalScalar(const uint8_t *const *rows, const double *weights, int taps, int count, double *out)
{
    for (int v = 0; v < count; ++v) {
        double sum = 0.0;
        for (int k = 0; k < taps; ++k)
            sum += weights[k] * double(rows[k][v]);
        out[v] = sum;
    }
}

void horizontalScalar(const double *line, const int32_t *offsets, const double *weights, int taps,
                      int width, uint8_t *out)
{
    // The pointers move on by one pixel's taps per step, so the inner loop indexes with k alone.
    for (int x = 0; x < width; ++x, offsets += taps, weights += taps, out += 3) {
        double b = 0.0, g = 0.0, r = 0.0;
        for (int k = 0; k < taps; ++k) {
            const double *p = line + offsets[k];
            b += weights[k] * p[0];
            g += weights[k] * p[1];
            r += weights[k] * p[2];
        }
        StorePixel(r, g, b, out);
    }
}

inline __m128d load2(const uint8_t *p)
{
    // Exactly two bytes are read, so the tail loop stays inside the row. Bytes 7 and 200 give 7 |
    // 51200 = 51207, which widens to the lanes 7.0 and 200.0.
    const int pair = p[0] | (p[1] << 8);
    return _mm_cvtepi32_pd(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pair), _mm_setzero_si128()),
                                              _mm_setzero_si128()));
}

void verticalSse2(const uint8_t *const *rows, const double *weights, int taps, int count, double *out)
{
    int v = 0;
    // A count of 21 takes two steps of eight, two of two, and one last value by itself.
    for (; v + 8 <= count; v += 8) {
        __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k < taps; ++k) {
            const __m128d w = _mm_set1_pd(weights[k]);
            __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rows[k] + v));
            const __m128i words = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
            const __m128i lo = _mm_unpacklo_epi16(words, _mm_setzero_si128());
            const __m128i hi = _mm_unpackhi_epi16(words, _mm_setzero_si128());
            a0 = _mm_add_pd(a0, _mm_mul_pd(w, _mm_cvtepi32_pd(lo)));
            // The conversion reads only the two low integers, so 0x4E swaps the halves to bring
            // the upper two down.
            a1 = _mm_add_pd(a1, _mm_mul_pd(w, _mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0x4E))));
            a2 = _mm_add_pd(a2, _mm_mul_pd(w, _mm_cvtepi32_pd(hi)));
            a3 = _mm_add_pd(a3, _mm_mul_pd(w, _mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0x4E))));
        }
        _mm_storeu_pd(out + v, a0);
        _mm_storeu_pd(out + v + 2, a1);
        _mm_storeu_pd(out + v + 4, a2);
        _mm_storeu_pd(out + v + 6, a3);
    }
    for (; v + 2 <= count; v += 2) {
        __m128d a = _mm_setzero_pd();
        for (int k = 0; k < taps; ++k)
            a = _mm_add_pd(a, _mm_mul_pd(_mm_set1_pd(weights[k]), load2(rows[k] + v)));
        _mm_storeu_pd(out + v, a);
    }
    if (v < count) {
        double sum = 0.0;
        for (int k = 0; k < taps; ++k)
            sum += weights[k] * double(rows[k][v]);
        out[v] = sum;
    }
}

// The sums of one pixel: blue and green in bg, red in the low lane of r.
struct Sse2Sums {
    __m128d bg = _mm_setzero_pd(), r = _mm_setzero_pd();

    void add(const double *line, int32_t offset, double weight)
    {
        const __m128d w = _mm_set1_pd(weight);
        const double *p = line + offset;
        // Pixels start every three doubles, so p is often not 16-byte aligned and needs the
        // unaligned load.
        bg = _mm_add_pd(bg, _mm_mul_pd(w, _mm_loadu_pd(p)));
        // Loading red alone avoids reading past the pixel's third double.
        r = _mm_add_sd(r, _mm_mul_sd(w, _mm_load_sd(p + 2)));
    }

    void store(uint8_t *out) const
    {
        StorePixel(_mm_cvtsd_f64(r), _mm_cvtsd_f64(_mm_unpackhi_pd(bg, bg)), _mm_cvtsd_f64(bg),
                   out);
    }
};

// Two pixels at a time, so that one pixel's additions overlap the other's wait for its
// previous sum.
void horizontalSse2(const double *line, const int32_t *offsets, const double *weights, int taps,
                    int width, uint8_t *out)
{
    const std::size_t t = std::size_t(taps);
    int x = 0;
    for (; x + 2 <= width; x += 2, offsets += 2 * t, weights += 2 * t, out += 6) {
        Sse2Sums a, b;
        for (int k = 0; k < taps; ++k) {
            a.add(line, offsets[k], weights[k]);
            // The second pixel's taps start t entries after the first's.
            b.add(line, offsets[t + k], weights[t + k]);
        }
        a.store(out);
        b.store(out + 3);
    }
    // An odd width leaves one pixel; the loop has already moved all three pointers to it.
    if (x < width) {
        Sse2Sums a;
        for (int k = 0; k < taps; ++k)
            a.add(line, offsets[k], weights[k]);
        a.store(out);
    }
}

const SizerKernelSet scalarKernels{verticalScalar, horizontalScalar, nullptr, nullptr};
const SizerKernelSet sse2Kernels{verticalSse2, horizontalSse2, nullptr, nullptr};

} // namespace

const SizerKernelSet &SizerKernelsScalar()
{
    return scalarKernels;
}

const SizerKernelSet &SizerKernelsSse2()
{
    return sse2Kernels;
}

const SizerKernelSet &SizerKernels(SimdLevel level)
{
    // This only maps the level and does not ask the processor, so the caller must pass one it
    // supports.
    switch (level) {
    case SimdLevel::AVX512:
        return SizerKernelsAvx512();
    case SimdLevel::AVX2:
        return SizerKernelsAvx2();
    case SimdLevel::SSE2:
        return SizerKernelsSse2();
    case SimdLevel::Scalar:
        break;
    }
    return SizerKernelsScalar();
}
