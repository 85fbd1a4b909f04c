// The fast rotater's row kernel with AVX2: four destination pixels per step. Positions,
// weights and sums are those of QuickRotateColumns lane by lane (no fused multiply-add), so
// the bytes are identical. Steps whose four pixels all lie outside the source store the
// background at once.
#include "imaging/quickrotater_plan.h"

#include <immintrin.h>

namespace {

struct Channels {
    __m256d blue, green, red;
};

// One neighbour of four pixels: its colour where valid, the background elsewhere. Each
// pixel is read as the 4 bytes that end with its red byte; only pixel (0, 0) has no byte
// before it and is read from its own first byte.
inline Channels neighbour(const int *base, __m128i offset, __m128i valid, __m128i back)
{
    const __m128i readable = _mm_and_si128(valid, _mm_cmpgt_epi32(offset, _mm_setzero_si128()));
    const __m128i addr = _mm_and_si128(readable, _mm_sub_epi32(offset, _mm_set1_epi32(1)));
    const __m128i shift = _mm_and_si128(readable, _mm_set1_epi32(8));
    __m128i v = _mm_mask_i32gather_epi32(back, base, addr, valid, 1);
    v = _mm_srlv_epi32(v, shift);
    const __m128i byte = _mm_set1_epi32(0xFF);
    return {_mm256_cvtepi32_pd(_mm_and_si128(v, byte)), _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(v, 8), byte)),
            _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(v, 16), byte))};
}

inline __m256d blend4(const __m256d w[4], __m256d v0, __m256d v1, __m256d v2, __m256d v3)
{
    __m256d sum = _mm256_mul_pd(w[0], v0);
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w[1], v1));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w[2], v2));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w[3], v3));
    return sum;
}

// StoreChannel on four lanes: clamp to 0..255 (NaN to 0), round to nearest, ties to even.
inline __m128i storeChannels(__m256d v)
{
    v = _mm256_max_pd(v, _mm256_setzero_pd()); // the second operand wins for NaN
    v = _mm256_min_pd(v, _mm256_set1_pd(255.0));
    return _mm256_cvtpd_epi32(v);
}

// Four pixel words (blue | green << 8 | red << 16) as 12 consecutive bytes.
inline void storeWords(uint8_t *out, __m128i px)
{
    px = _mm_shuffle_epi8(px, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), px);
    const int tail = _mm_extract_epi32(px, 2);
    __builtin_memcpy(out + 8, &tail, 4);
}

// The int32 mask of four double lanes' comparison results.
inline __m128i laneMask(__m256d m)
{
    const __m256i bits = _mm256_castpd_si256(m);
    return _mm_packs_epi32(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
}

} // namespace

void QuickRotateRowAvx2(const QuickRotaterPlan &plan, int y, uint8_t *out)
{
    const QuickRotaterRowSetup row = QuickRotaterRow(plan, y);
    const int width = plan.dstWidth;
    const int *base = reinterpret_cast<const int *>(plan.src.origin);
    const __m256d sinRy = _mm256_set1_pd(row.sinRy), cosRy = _mm256_set1_pd(row.cosRy);
    const __m256d centreX = _mm256_set1_pd(plan.srcCentreX), centreY = _mm256_set1_pd(plan.srcCentreY);
    const __m256d one = _mm256_set1_pd(1.0), signBit = _mm256_set1_pd(-0.0);
    const __m256d minus1 = _mm256_set1_pd(-1.0);
    const __m256d srcWidthD = _mm256_set1_pd(plan.src.width), srcHeightD = _mm256_set1_pd(plan.src.height);
    const __m128i srcWidth = _mm_set1_epi32(plan.src.width), srcHeight = _mm_set1_epi32(plan.src.height);
    const __m128i minus1i = _mm_set1_epi32(-1), one32 = _mm_set1_epi32(1), three = _mm_set1_epi32(BytesPerPixel);
    const __m128i stride = _mm_set1_epi32(static_cast<int>(plan.src.stride)); // offsets32 checked
    const __m128i back = _mm_set1_epi32(static_cast<int>(plan.backWord));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        uint8_t *o = out + size_t(x) * BytesPerPixel;
        const __m256d X = _mm256_add_pd(_mm256_sub_pd(_mm256_loadu_pd(plan.cosRx.data() + x), sinRy), centreX);
        const __m256d Y = _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(plan.sinRx.data() + x), cosRy), centreY);
        const __m256d fx = _mm256_floor_pd(X), fy = _mm256_floor_pd(Y);
        // The range test in doubles (false for NaN), before any conversion to int.
        const __m256d insideD =
            _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(fx, minus1, _CMP_GE_OQ), _mm256_cmp_pd(fx, srcWidthD, _CMP_LT_OQ)),
                          _mm256_and_pd(_mm256_cmp_pd(fy, minus1, _CMP_GE_OQ), _mm256_cmp_pd(fy, srcHeightD, _CMP_LT_OQ)));
        if (_mm256_movemask_pd(insideD) == 0) {
            storeWords(o, back);
            continue;
        }
        const __m128i inside = laneMask(insideD);
        // Lanes outside take position 0 so that their conversion stays defined.
        const __m128i ix = _mm_and_si128(inside, _mm256_cvttpd_epi32(_mm256_and_pd(insideD, fx)));
        const __m128i iy = _mm_and_si128(inside, _mm256_cvttpd_epi32(_mm256_and_pd(insideD, fy)));
        const __m256d wx1 = _mm256_andnot_pd(signBit, _mm256_sub_pd(X, fx)), wx0 = _mm256_sub_pd(one, wx1);
        const __m256d wy1 = _mm256_andnot_pd(signBit, _mm256_sub_pd(Y, fy)), wy0 = _mm256_sub_pd(one, wy1);
        const __m256d w[4] = {_mm256_mul_pd(wx0, wy0), _mm256_mul_pd(wx1, wy0), _mm256_mul_pd(wx0, wy1),
                              _mm256_mul_pd(wx1, wy1)};
        const __m128i left = _mm_and_si128(inside, _mm_cmpgt_epi32(ix, minus1i));
        const __m128i right = _mm_and_si128(inside, _mm_cmpgt_epi32(srcWidth, _mm_add_epi32(ix, one32)));
        const __m128i top = _mm_cmpgt_epi32(iy, minus1i);
        const __m128i bottom = _mm_cmpgt_epi32(srcHeight, _mm_add_epi32(iy, one32));
        const __m128i off = _mm_add_epi32(_mm_mullo_epi32(iy, stride), _mm_mullo_epi32(ix, three));
        const __m128i offBelow = _mm_add_epi32(off, stride);
        const Channels n0 = neighbour(base, off, _mm_and_si128(left, top), back);
        const Channels n1 = neighbour(base, _mm_add_epi32(off, three), _mm_and_si128(right, top), back);
        const Channels n2 = neighbour(base, offBelow, _mm_and_si128(left, bottom), back);
        const Channels n3 = neighbour(base, _mm_add_epi32(offBelow, three), _mm_and_si128(right, bottom), back);
        const __m128i b = storeChannels(blend4(w, n0.blue, n1.blue, n2.blue, n3.blue));
        const __m128i g = storeChannels(blend4(w, n0.green, n1.green, n2.green, n3.green));
        const __m128i r = storeChannels(blend4(w, n0.red, n1.red, n2.red, n3.red));
        const __m128i px = _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16)));
        storeWords(o, _mm_blendv_epi8(back, px, inside));
    }
    QuickRotateColumns(plan, y, out, x, width);
}
