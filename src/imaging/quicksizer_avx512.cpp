// The fast sizer's row kernel with AVX-512: eight output pixels per step, one 8-byte gather
// per source row fetches both neighbour columns of every pixel. The arithmetic is that of
// QuickSizeColumns lane by lane (same products, same order of additions, no fused
// multiply-add), so the bytes are identical.
#include "imaging/quicksizer_plan.h"

// GCC 12 reports the deliberately undefined registers inside its own AVX-512 intrinsics
// (_mm512_undefined_*) as (maybe) uninitialised; the warning is about the header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <algorithm>

namespace {

// Channel value at byte `shift / 8` of each gathered 8-byte group, as doubles.
template <int Shift>
inline __m512d field(__m512i q)
{
    __m512i v = _mm512_srli_epi64(q, Shift);
    if constexpr (Shift < 56)
        v = _mm512_and_si512(v, _mm512_set1_epi64(0xFF));
    return _mm512_cvtepi64_pd(v);
}

// Bilinear sum of one channel: bytes Shift (left column) and Shift + 24 (right column).
template <int Shift>
inline __m512d channel(__m512i q0, __m512i q1, __m512d a00, __m512d a01, __m512d a10, __m512d a11)
{
    __m512d sum = _mm512_mul_pd(a00, field<Shift>(q0));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(a01, field<Shift + 24>(q0)));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(a10, field<Shift>(q1)));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(a11, field<Shift + 24>(q1)));
    return sum;
}

// StoreChannel on eight lanes: clamp to 0..255 (NaN to 0), round to nearest, ties to even.
inline __m256i storeChannels(__m512d v)
{
    v = _mm512_max_pd(v, _mm512_setzero_pd()); // the second operand wins for NaN
    v = _mm512_min_pd(v, _mm512_set1_pd(255.0));
    return _mm512_cvtpd_epi32(v);
}

// Eight pixels blue, green, red as 24 consecutive bytes.
inline void storePixels(uint8_t *out, __m512d blue, __m512d green, __m512d red)
{
    const __m256i b = storeChannels(blue), g = storeChannels(green), r = storeChannels(red);
    __m256i px = _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    px = _mm256_shuffle_epi8(px, pack);
    px = _mm256_permutevar8x32_epi32(px, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm256_mask_storeu_epi8(out, 0x00FFFFFF, px);
}

} // namespace

namespace {

// Both neighbour columns of each pixel sit within 128 bytes of the group's first pair.
constexpr int32_t GroupSpan = 128;

// One channel value of eight pixels as doubles: byte `index` (the low byte of each 64-bit
// lane) of the 128 bytes lo:hi, the other bytes cleared.
__attribute__((target("avx512vbmi"))) inline __m512d pick(__m512i lo, __m512i hi, __m512i index)
{
    return _mm512_cvtepi64_pd(_mm512_maskz_permutex2var_epi8(0x0101010101010101ULL, lo, index, hi));
}

// Eight pixels from contiguous loads and byte permutes instead of gathers (processors with
// the VBMI subset). Same products, same order of additions as QuickSizeColumns.
__attribute__((target("avx512vbmi"))) void groupVbmi(const QuickSizerPlan &plan, const uint8_t *p0,
                                                       const uint8_t *p1, int rowBytes, int x, __m512d r0, __m512d r1,
                                                       uint8_t *out)
{
    const int32_t base = plan.colByte[size_t(x)] - 2;
    // Bytes base .. base + 127 of both rows; none past the end of the row is read.
    const int left = rowBytes - base;
    const __mmask64 m0 = left >= 64 ? ~__mmask64(0) : (__mmask64(1) << left) - 1;
    const __mmask64 m1 = left >= 128 ? ~__mmask64(0) : left <= 64 ? 0 : (__mmask64(1) << (left - 64)) - 1;
    const __m512i a0 = _mm512_maskz_loadu_epi8(m0, p0 + base), a1 = _mm512_maskz_loadu_epi8(m1, p0 + base + 64);
    const __m512i b0 = _mm512_maskz_loadu_epi8(m0, p1 + base), b1 = _mm512_maskz_loadu_epi8(m1, p1 + base + 64);
    // Offset of each pixel's left column (blue byte) in the 128 bytes.
    const __m512i at = _mm512_cvtepi32_epi64(_mm256_sub_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(plan.colByte.data() + x)), _mm256_set1_epi32(base)));
    const __m512d c0 = _mm512_loadu_pd(plan.colW0.data() + x);
    const __m512d c1 = _mm512_loadu_pd(plan.colW1.data() + x);
    const __m512d a00 = _mm512_mul_pd(r0, c0), a01 = _mm512_mul_pd(r0, c1);
    const __m512d a10 = _mm512_mul_pd(r1, c0), a11 = _mm512_mul_pd(r1, c1);
    __m512d sums[3];
    for (int ch = 0; ch < 3; ++ch) {
        const __m512i leftAt = _mm512_add_epi64(at, _mm512_set1_epi64(ch));
        const __m512i rightAt = _mm512_add_epi64(at, _mm512_set1_epi64(ch + BytesPerPixel));
        __m512d sum = _mm512_mul_pd(a00, pick(a0, a1, leftAt));
        sum = _mm512_add_pd(sum, _mm512_mul_pd(a01, pick(a0, a1, rightAt)));
        sum = _mm512_add_pd(sum, _mm512_mul_pd(a10, pick(b0, b1, leftAt)));
        sum = _mm512_add_pd(sum, _mm512_mul_pd(a11, pick(b0, b1, rightAt)));
        sums[ch] = sum;
    }
    storePixels(out + size_t(x) * BytesPerPixel, sums[0], sums[1], sums[2]);
}

bool hasVbmi()
{
    static const bool vbmi = (__builtin_cpu_init(), __builtin_cpu_supports("avx512vbmi"));
    return vbmi;
}

} // namespace

void QuickSizeRowAvx512(const QuickSizerPlan &plan, int y, uint8_t *out)
{
    const int width = plan.dstWidth;
    int x = plan.vectorStart;
    QuickSizeColumns(plan, y, out, 0, x);
    const uint8_t *p0 = plan.src.row(plan.row0[size_t(y)]);
    const uint8_t *p1 = plan.src.row(plan.row1[size_t(y)]);
    const int rowBytes = plan.src.width * BytesPerPixel;
    // Two bytes before the pair (inside the row from vectorStart on): the 8 bytes then end
    // with the pair's last byte.
    const __m256i lead = _mm256_set1_epi32(2);
    const __m512d r0 = _mm512_set1_pd(plan.rowW0[size_t(y)]);
    const __m512d r1 = _mm512_set1_pd(plan.rowW1[size_t(y)]);
    // The source rows of a later output row are fetched into the cache while this one is
    // computed: a reduction reads new rows for every output row, and waiting for them would
    // cost more than the arithmetic.
    const size_t ahead = std::min(size_t(y) + 2, plan.row0.size() - 1);
    const uint8_t *next0 = plan.src.row(plan.row0[ahead]);
    const uint8_t *next1 = plan.src.row(plan.row1[ahead]);
    const bool vbmi = hasVbmi();
    for (; x + 8 <= width; x += 8) {
        const int32_t first = plan.colByte[size_t(x)], last = plan.colByte[size_t(x) + 7];
        _mm_prefetch(reinterpret_cast<const char *>(next0 + first), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next0 + last), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next1 + first), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next1 + last), _MM_HINT_T0);
        if (vbmi && last + 2 * BytesPerPixel - (first - 2) <= GroupSpan) {
            groupVbmi(plan, p0, p1, rowBytes, x, r0, r1, out);
            continue;
        }
        const __m256i offsets = _mm256_sub_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(plan.colByte.data() + x)), lead);
        const __m512i q0 = _mm512_i32gather_epi64(offsets, p0, 1);
        const __m512i q1 = _mm512_i32gather_epi64(offsets, p1, 1);
        const __m512d c0 = _mm512_loadu_pd(plan.colW0.data() + x);
        const __m512d c1 = _mm512_loadu_pd(plan.colW1.data() + x);
        const __m512d a00 = _mm512_mul_pd(r0, c0), a01 = _mm512_mul_pd(r0, c1);
        const __m512d a10 = _mm512_mul_pd(r1, c0), a11 = _mm512_mul_pd(r1, c1);
        const __m512d blue = channel<16>(q0, q1, a00, a01, a10, a11);
        const __m512d green = channel<24>(q0, q1, a00, a01, a10, a11);
        const __m512d red = channel<32>(q0, q1, a00, a01, a10, a11);
        storePixels(out + size_t(x) * BytesPerPixel, blue, green, red);
    }
    QuickSizeColumns(plan, y, out, x, width);
}
