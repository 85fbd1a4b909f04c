// The fast rotater's row kernel with AVX-512: eight destination pixels per step. Positions,
// weights and sums are those of QuickRotateColumns lane by lane (no fused multiply-add), so
// the bytes are identical. Steps whose eight pixels all lie outside the source store the
// background at once.
#include "imaging/quickrotater_plan.h"

// GCC 12 reports the deliberately undefined registers inside its own AVX-512 intrinsics
// (_mm512_undefined_*) as maybe uninitialised; the warning is about the header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

namespace {

struct Channels {
    __m512d blue, green, red;
};

// One neighbour of eight pixels: its colour where valid, the background elsewhere. Each
// pixel is read as the 4 bytes that end with its red byte; only pixel (0, 0) has no byte
// before it and is read from its own first byte.
inline Channels neighbour(const uint8_t *base, __m256i offset, __mmask8 valid, __m256i back)
{
    const __mmask8 readable = _mm256_mask_cmpgt_epi32_mask(valid, offset, _mm256_setzero_si256());
    const __m256i addr = _mm256_maskz_sub_epi32(readable, offset, _mm256_set1_epi32(1));
    const __m256i shift = _mm256_maskz_mov_epi32(readable, _mm256_set1_epi32(8));
    __m256i v = _mm256_mmask_i32gather_epi32(back, valid, addr, base, 1);
    v = _mm256_srlv_epi32(v, shift);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    return {_mm512_cvtepi32_pd(_mm256_and_si256(v, byte)),
            _mm512_cvtepi32_pd(_mm256_and_si256(_mm256_srli_epi32(v, 8), byte)),
            _mm512_cvtepi32_pd(_mm256_and_si256(_mm256_srli_epi32(v, 16), byte))};
}

inline __m512d blend4(const __m512d w[4], __m512d v0, __m512d v1, __m512d v2, __m512d v3)
{
    __m512d sum = _mm512_mul_pd(w[0], v0);
    sum = _mm512_add_pd(sum, _mm512_mul_pd(w[1], v1));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(w[2], v2));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(w[3], v3));
    return sum;
}

// StoreChannel on eight lanes: clamp to 0..255 (NaN to 0), round to nearest, ties to even.
inline __m256i storeChannels(__m512d v)
{
    v = _mm512_max_pd(v, _mm512_setzero_pd()); // the second operand wins for NaN
    v = _mm512_min_pd(v, _mm512_set1_pd(255.0));
    return _mm512_cvtpd_epi32(v);
}

// Eight pixel words (blue | green << 8 | red << 16) as 24 consecutive bytes.
inline void storeWords(uint8_t *out, __m256i px)
{
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    px = _mm256_shuffle_epi8(px, pack);
    px = _mm256_permutevar8x32_epi32(px, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm256_mask_storeu_epi8(out, 0x00FFFFFF, px);
}

} // namespace

void QuickRotateRowAvx512(const QuickRotaterPlan &plan, int y, uint8_t *out)
{
    const QuickRotaterRowSetup row = QuickRotaterRow(plan, y);
    const int width = plan.dstWidth;
    const __m512d sinRy = _mm512_set1_pd(row.sinRy), cosRy = _mm512_set1_pd(row.cosRy);
    const __m512d centreX = _mm512_set1_pd(plan.srcCentreX), centreY = _mm512_set1_pd(plan.srcCentreY);
    const __m512d one = _mm512_set1_pd(1.0);
    const __m256i srcWidth = _mm256_set1_epi32(plan.src.width), srcHeight = _mm256_set1_epi32(plan.src.height);
    const __m256i minus1 = _mm256_set1_epi32(-1), minus2 = _mm256_set1_epi32(-2);
    const __m256i one32 = _mm256_set1_epi32(1), three = _mm256_set1_epi32(BytesPerPixel);
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(plan.src.stride)); // offsets32 checked
    const __m256i back = _mm256_set1_epi32(static_cast<int>(plan.backWord));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        uint8_t *o = out + size_t(x) * BytesPerPixel;
        const __m512d X = _mm512_add_pd(_mm512_sub_pd(_mm512_loadu_pd(plan.cosRx.data() + x), sinRy), centreX);
        const __m512d Y = _mm512_add_pd(_mm512_add_pd(_mm512_loadu_pd(plan.sinRx.data() + x), cosRy), centreY);
        const __m512d fx = _mm512_roundscale_pd(X, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512d fy = _mm512_roundscale_pd(Y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        // Out of the int range and NaN convert to INT_MIN, which fails the first test.
        const __m256i ix = _mm512_cvttpd_epi32(fx), iy = _mm512_cvttpd_epi32(fy);
        __mmask8 inside = _mm256_cmpgt_epi32_mask(ix, minus2);
        inside = _mm256_mask_cmpgt_epi32_mask(inside, srcWidth, ix);
        inside = _mm256_mask_cmpgt_epi32_mask(inside, iy, minus2);
        inside = _mm256_mask_cmpgt_epi32_mask(inside, srcHeight, iy);
        if (!inside) {
            storeWords(o, back);
            continue;
        }
        const __m512d wx1 = _mm512_abs_pd(_mm512_sub_pd(X, fx)), wx0 = _mm512_sub_pd(one, wx1);
        const __m512d wy1 = _mm512_abs_pd(_mm512_sub_pd(Y, fy)), wy0 = _mm512_sub_pd(one, wy1);
        const __m512d w[4] = {_mm512_mul_pd(wx0, wy0), _mm512_mul_pd(wx1, wy0), _mm512_mul_pd(wx0, wy1),
                              _mm512_mul_pd(wx1, wy1)};
        const __mmask8 left = _mm256_mask_cmpgt_epi32_mask(inside, ix, minus1);
        const __mmask8 right = _mm256_mask_cmpgt_epi32_mask(inside, srcWidth, _mm256_add_epi32(ix, one32));
        const __mmask8 top = _mm256_cmpgt_epi32_mask(iy, minus1);
        const __mmask8 bottom = _mm256_cmpgt_epi32_mask(srcHeight, _mm256_add_epi32(iy, one32));
        const __m256i off = _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), _mm256_mullo_epi32(ix, three));
        const __m256i offBelow = _mm256_add_epi32(off, stride);
        const Channels n0 = neighbour(plan.src.origin, off, left & top, back);
        const Channels n1 = neighbour(plan.src.origin, _mm256_add_epi32(off, three), right & top, back);
        const Channels n2 = neighbour(plan.src.origin, offBelow, left & bottom, back);
        const Channels n3 = neighbour(plan.src.origin, _mm256_add_epi32(offBelow, three), right & bottom, back);
        const __m256i b = storeChannels(blend4(w, n0.blue, n1.blue, n2.blue, n3.blue));
        const __m256i g = storeChannels(blend4(w, n0.green, n1.green, n2.green, n3.green));
        const __m256i r = storeChannels(blend4(w, n0.red, n1.red, n2.red, n3.red));
        const __m256i px = _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
        storeWords(o, _mm256_mask_blend_epi32(inside, back, px));
    }
    QuickRotateColumns(plan, y, out, x, width);
}
