// The fast sizer's row kernel with AVX2: four output pixels per step. Each pixel's pair of
// neighbour columns is read as the 8 bytes that end with the pair's last byte (two plain
// loads per pixel and row instead of gathers), and a byte shuffle moves each channel value
// into the mantissa of 2^52, so that one subtraction makes it a double. The arithmetic is
// that of QuickSizeColumns lane by lane (same products, same order of additions, no fused
// multiply-add), so the bytes are identical.
#include "imaging/quicksizer_plan.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace {

// The 8 bytes before each of four pixels' pairs (two before the pair, inside the row from
// vectorStart on): pixels a, b in the low half, c, d in the high half.
inline __m256i load4Pairs(const uint8_t *row, const int32_t *bytes)
{
    // movq, then movhpd (which, like movq, takes any address) for the second pixel.
    const auto pair = [row, bytes](int i) {
        const uint8_t *p = row + bytes[i] - 2;
        return _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))),
                            reinterpret_cast<const double *>(row + bytes[i + 1] - 2));
    };
    return _mm256_castpd_si256(_mm256_insertf128_pd(_mm256_castpd128_pd256(pair(0)), pair(2), 1));
}

// Byte Field (2 .. 7: blue, green, red of the left column, then of the right one) of each
// pixel's 8 bytes as a double: the byte lands in the lowest byte of an otherwise clear
// 64-bit lane, 2^52 is added bitwise, and subtracting 2^52 leaves the byte's value exactly.
template <int Field> inline __m256d field(__m256i pairs)
{
    const __m256i pick =
        _mm256_setr_epi8(Field, -1, -1, -1, -1, -1, -1, -1, 8 + Field, -1, -1, -1, -1, -1, -1, -1,
                         Field, -1, -1, -1, -1, -1, -1, -1, 8 + Field, -1, -1, -1, -1, -1, -1, -1);
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);
    const __m256i bits = _mm256_or_si256(_mm256_shuffle_epi8(pairs, pick), magic);
    return _mm256_sub_pd(_mm256_castsi256_pd(bits), _mm256_castsi256_pd(magic));
}

struct Weights {
    __m256d a00, a01, a10, a11;
};

// One channel (Field: its byte in the left column) of four pixels, added in the order of
// QuickSizeColumns.
template <int Field> inline __m256d channel(__m256i top, __m256i bottom, const Weights &w)
{
    __m256d sum = _mm256_mul_pd(w.a00, field<Field>(top));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w.a01, field<Field + BytesPerPixel>(top)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w.a10, field<Field>(bottom)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(w.a11, field<Field + BytesPerPixel>(bottom)));
    return sum;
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

} // namespace

void QuickSizeRowAvx2(const QuickSizerPlan &plan, int y, uint8_t *out)
{
    const int width = plan.dstWidth;
    int x = plan.vectorStart;
    QuickSizeColumns(plan, y, out, 0, x);
    const uint8_t *p0 = plan.src.row(plan.row0[size_t(y)]);
    const uint8_t *p1 = plan.src.row(plan.row1[size_t(y)]);
    const __m256d r0 = _mm256_set1_pd(plan.rowW0[size_t(y)]);
    const __m256d r1 = _mm256_set1_pd(plan.rowW1[size_t(y)]);
    // The source rows of a later output row are fetched into the cache while this one is
    // computed (see the AVX-512 kernel).
    const size_t ahead = std::min(size_t(y) + 2, plan.row0.size() - 1);
    const uint8_t *next0 = plan.src.row(plan.row0[ahead]);
    const uint8_t *next1 = plan.src.row(plan.row1[ahead]);
    for (; x + 4 <= width; x += 4) {
        const int32_t *bytes = plan.colByte.data() + x;
        _mm_prefetch(reinterpret_cast<const char *>(next0 + bytes[0]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(next1 + bytes[0]), _MM_HINT_T0);
        const __m256i top = load4Pairs(p0, bytes), bottom = load4Pairs(p1, bytes);
        const __m256d c0 = _mm256_loadu_pd(plan.colW0.data() + x),
                      c1 = _mm256_loadu_pd(plan.colW1.data() + x);
        const Weights w{_mm256_mul_pd(r0, c0), _mm256_mul_pd(r0, c1), _mm256_mul_pd(r1, c0),
                        _mm256_mul_pd(r1, c1)};
        storePixels(out + size_t(x) * BytesPerPixel, channel<2>(top, bottom, w),
                    channel<3>(top, bottom, w), channel<4>(top, bottom, w));
    }
    QuickSizeColumns(plan, y, out, x, width);
}
