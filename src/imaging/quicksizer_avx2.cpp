// The fast sizer's row kernel with AVX2: eight output pixels per step in two halves of four
// doubles; a 4-byte gather per neighbour fetches one pixel's three channels. The arithmetic
// is that of QuickSizeColumns lane by lane (no fused multiply-add), so the bytes are
// identical.
#include "imaging/quicksizer_plan.h"

#include <immintrin.h>

#include <algorithm>

namespace {

// Channel value at byte Shift / 8 of each gathered 4-byte group: lanes 0-3 and 4-7 as doubles.
template <int Shift>
inline void field(__m256i v, __m256d &lo, __m256d &hi)
{
    __m256i c = _mm256_srli_epi32(v, Shift);
    if constexpr (Shift < 24)
        c = _mm256_and_si256(c, _mm256_set1_epi32(0xFF));
    lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(c));
    hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(c, 1));
}

struct Weights {
    __m256d a00, a01, a10, a11;
};

inline __m256d blend4(const Weights &w, __m256d v00, __m256d v01, __m256d v10, __m256d v11)
{
    __m256d sum = _mm256_mul_pd(w.a00, v00);
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w.a01, v01));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w.a10, v10));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w.a11, v11));
    return sum;
}

// One channel (byte Shift / 8 of the gathered groups) of eight pixels.
template <int Shift>
inline void channel(const __m256i g[4], const Weights &lo, const Weights &hi, __m256d &sumLo, __m256d &sumHi)
{
    __m256d l[4], h[4];
    for (int n = 0; n < 4; ++n)
        field<Shift>(g[n], l[n], h[n]);
    sumLo = blend4(lo, l[0], l[1], l[2], l[3]);
    sumHi = blend4(hi, h[0], h[1], h[2], h[3]);
}

// StoreChannel on four lanes: clamp to 0..255 (NaN to 0), round to nearest, ties to even.
inline __m128i storeChannels(__m256d v)
{
    v = _mm256_max_pd(v, _mm256_setzero_pd()); // the second operand wins for NaN
    v = _mm256_min_pd(v, _mm256_set1_pd(255.0));
    return _mm256_cvtpd_epi32(v);
}

// Four pixels blue, green, red as 12 consecutive bytes.
inline void storePixels(uint8_t *out, __m256d blue, __m256d green, __m256d red)
{
    const __m128i b = storeChannels(blue), g = storeChannels(green), r = storeChannels(red);
    __m128i px = _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16)));
    px = _mm_shuffle_epi8(px, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), px);
    const int tail = _mm_extract_epi32(px, 2);
    __builtin_memcpy(out + 8, &tail, 4);
}

Weights weights(__m256d r0, __m256d r1, const double *w0, const double *w1)
{
    const __m256d c0 = _mm256_loadu_pd(w0), c1 = _mm256_loadu_pd(w1);
    return {_mm256_mul_pd(r0, c0), _mm256_mul_pd(r0, c1), _mm256_mul_pd(r1, c0), _mm256_mul_pd(r1, c1)};
}

} // namespace

void QuickSizeRowAvx2(const QuickSizerPlan &plan, int y, uint8_t *out)
{
    const int width = plan.dstWidth;
    int x = plan.vectorStart;
    QuickSizeColumns(plan, y, out, 0, x);
    const int *p0 = reinterpret_cast<const int *>(plan.src.row(plan.row0[size_t(y)]));
    const int *p1 = reinterpret_cast<const int *>(plan.src.row(plan.row1[size_t(y)]));
    const __m256d r0 = _mm256_set1_pd(plan.rowW0[size_t(y)]);
    const __m256d r1 = _mm256_set1_pd(plan.rowW1[size_t(y)]);
    // Each neighbour is read as the 4 bytes that end with its red byte (one byte before the
    // pixel, inside the row from vectorStart on): blue, green, red are bytes 1, 2, 3.
    const __m256i left = _mm256_set1_epi32(-1), right = _mm256_set1_epi32(BytesPerPixel - 1);
    // The source rows of a later output row are fetched into the cache while this one is
    // computed (see the AVX-512 kernel).
    const size_t ahead = std::min(size_t(y) + 2, plan.row0.size() - 1);
    const uint8_t *next0 = plan.src.row(plan.row0[ahead]);
    const uint8_t *next1 = plan.src.row(plan.row1[ahead]);
    for (; x + 8 <= width; x += 8) {
        const int32_t first = plan.colByte[size_t(x)], last = plan.colByte[size_t(x) + 7];
        _mm_prefetch(reinterpret_cast<const char *>(next0 + first), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next0 + last), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next1 + first), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next1 + last), _MM_HINT_T0);
        const __m256i col = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(plan.colByte.data() + x));
        const __m256i o0 = _mm256_add_epi32(col, left), o1 = _mm256_add_epi32(col, right);
        const __m256i g[4] = {_mm256_i32gather_epi32(p0, o0, 1), _mm256_i32gather_epi32(p0, o1, 1),
                              _mm256_i32gather_epi32(p1, o0, 1), _mm256_i32gather_epi32(p1, o1, 1)};
        const Weights lo = weights(r0, r1, plan.colW0.data() + x, plan.colW1.data() + x);
        const Weights hi = weights(r0, r1, plan.colW0.data() + x + 4, plan.colW1.data() + x + 4);
        __m256d blue[2], green[2], red[2];
        channel<8>(g, lo, hi, blue[0], blue[1]);
        channel<16>(g, lo, hi, green[0], green[1]);
        channel<24>(g, lo, hi, red[0], red[1]);
        uint8_t *o = out + size_t(x) * BytesPerPixel;
        storePixels(o, blue[0], green[0], red[0]);
        storePixels(o + 4 * BytesPerPixel, blue[1], green[1], red[1]);
    }
    QuickSizeColumns(plan, y, out, x, width);
}
