// The fast sizer's row kernel with SSE2 (every x86-64 processor): two output pixels per
// step, one lane each. The arithmetic is that of QuickSizeColumns lane by lane, so the bytes
// are identical.
#include "imaging/quicksizer_plan.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>


namespace {

// The six channel bytes of both neighbours of pixels a and b in one source row, as pairs of
// doubles (a, b): left blue, green, red, then right blue, green, red.
struct PairFields {
    __m128d v[6];
};

inline __m128i load8(const uint8_t *p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
}

// pa and pb point 2 bytes before each pixel's column pair, so bytes 2..7 are the fields.
inline PairFields fields(const uint8_t *pa, const uint8_t *pb)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i u = _mm_unpacklo_epi64(load8(pa), load8(pb));
    const __m128i wa = _mm_unpacklo_epi8(u, zero), wb = _mm_unpackhi_epi8(u, zero);
    const __m128i t0 = _mm_unpacklo_epi16(wa, wb), t1 = _mm_unpackhi_epi16(wa, wb);
    const __m128i d = _mm_unpackhi_epi16(t0, zero); // bytes 2, 3 of a and b
    const __m128i e = _mm_unpacklo_epi16(t1, zero); // bytes 4, 5
    const __m128i f = _mm_unpackhi_epi16(t1, zero); // bytes 6, 7
    return {{_mm_cvtepi32_pd(d), _mm_cvtepi32_pd(_mm_srli_si128(d, 8)), _mm_cvtepi32_pd(e),
             _mm_cvtepi32_pd(_mm_srli_si128(e, 8)), _mm_cvtepi32_pd(f), _mm_cvtepi32_pd(_mm_srli_si128(f, 8))}};
}

inline __m128d blend4(__m128d a00, __m128d a01, __m128d a10, __m128d a11, __m128d v00, __m128d v01, __m128d v10,
                      __m128d v11)
{
    __m128d sum = _mm_mul_pd(a00, v00);
    sum = _mm_add_pd(sum, _mm_mul_pd(a01, v01));
    sum = _mm_add_pd(sum, _mm_mul_pd(a10, v10));
    sum = _mm_add_pd(sum, _mm_mul_pd(a11, v11));
    return sum;
}

// StoreChannel on two lanes: clamp to 0..255 (NaN to 0), round to nearest, ties to even.
inline __m128i storeChannels(__m128d v)
{
    v = _mm_max_pd(v, _mm_setzero_pd()); // the second operand wins for NaN
    v = _mm_min_pd(v, _mm_set1_pd(255.0));
    return _mm_cvtpd_epi32(v);
}

} // namespace

void QuickSizeRowSse2(const QuickSizerPlan &plan, int y, uint8_t *out)
{
    const int width = plan.dstWidth;
    int x = plan.vectorStart;
    QuickSizeColumns(plan, y, out, 0, x);
    const uint8_t *p0 = plan.src.row(plan.row0[size_t(y)]);
    const uint8_t *p1 = plan.src.row(plan.row1[size_t(y)]);
    const __m128d r0 = _mm_set1_pd(plan.rowW0[size_t(y)]);
    const __m128d r1 = _mm_set1_pd(plan.rowW1[size_t(y)]);
    // The source rows of a later output row are fetched into the cache while this one is
    // computed (see the AVX-512 kernel).
    const size_t ahead = std::min(size_t(y) + 2, plan.row0.size() - 1);
    const uint8_t *next0 = plan.src.row(plan.row0[ahead]);
    const uint8_t *next1 = plan.src.row(plan.row1[ahead]);
    for (; x + 2 <= width; x += 2) {
        const int32_t first = plan.colByte[size_t(x)], last = plan.colByte[size_t(x) + 1];
        _mm_prefetch(reinterpret_cast<const char *>(next0 + first), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next0 + last), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next1 + first), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next1 + last), _MM_HINT_T0);
        // Two bytes before the pair, inside the row from vectorStart on.
        const int ba = plan.colByte[size_t(x)] - 2, bb = plan.colByte[size_t(x) + 1] - 2;
        const PairFields f0 = fields(p0 + ba, p0 + bb), f1 = fields(p1 + ba, p1 + bb);
        const __m128d c0 = _mm_loadu_pd(plan.colW0.data() + x), c1 = _mm_loadu_pd(plan.colW1.data() + x);
        const __m128d a00 = _mm_mul_pd(r0, c0), a01 = _mm_mul_pd(r0, c1);
        const __m128d a10 = _mm_mul_pd(r1, c0), a11 = _mm_mul_pd(r1, c1);
        __m128i px = _mm_setzero_si128();
        for (int k = 0; k < BytesPerPixel; ++k) {
            const __m128d sum = blend4(a00, a01, a10, a11, f0.v[k], f0.v[k + 3], f1.v[k], f1.v[k + 3]);
            px = _mm_or_si128(px, _mm_slli_epi32(storeChannels(sum), 8 * k));
        }
        uint8_t *o = out + size_t(x) * BytesPerPixel;
        const uint32_t a = uint32_t(_mm_cvtsi128_si32(px)), b = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(px, 4)));
        o[0] = uint8_t(a), o[1] = uint8_t(a >> 8), o[2] = uint8_t(a >> 16);
        o[3] = uint8_t(b), o[4] = uint8_t(b >> 8), o[5] = uint8_t(b >> 16);
    }
    QuickSizeColumns(plan, y, out, x, width);
}
