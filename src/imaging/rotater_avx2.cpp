// AVX2 variant of the rotater's inner loops: kernel values four at a time with the fast
// sine of rotatersine.h (same steps, lane by lane), column sums four values at a time.
// Separate multiplies and adds only, so the bytes equal the scalar variant's.
#include "imaging/rotaterkernels.h"

#include "imaging/rotaterrow.h"
#include "imaging/rotatersine.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <numbers>

namespace {

inline void sinPoly2(const __m256d r[2], const __m256d s[2], __m256d out[2])
{
    using namespace rotatersine;
    __m256d ps[2] = {_mm256_set1_pd(SinCoeff[0]), _mm256_set1_pd(SinCoeff[0])};
    for (int i = 1; i < SinCount; ++i)
        for (int j = 0; j < 2; ++j)
            ps[j] = _mm256_add_pd(_mm256_mul_pd(ps[j], s[j]), _mm256_set1_pd(SinCoeff[i]));
    for (int j = 0; j < 2; ++j)
        out[j] = _mm256_add_pd(r[j], _mm256_mul_pd(_mm256_mul_pd(r[j], s[j]), ps[j]));
}

inline void cosPoly2(const __m256d s[2], __m256d out[2])
{
    using namespace rotatersine;
    __m256d pc[2] = {_mm256_set1_pd(CosCoeff[0]), _mm256_set1_pd(CosCoeff[0])};
    for (int i = 1; i < CosCount; ++i)
        for (int j = 0; j < 2; ++j)
            pc[j] = _mm256_add_pd(_mm256_mul_pd(pc[j], s[j]), _mm256_set1_pd(CosCoeff[i]));
    for (int j = 0; j < 2; ++j)
        out[j] = _mm256_add_pd(_mm256_set1_pd(1.0),
                               _mm256_add_pd(_mm256_mul_pd(s[j], _mm256_set1_pd(-0.5)),
                                             _mm256_mul_pd(_mm256_mul_pd(s[j], s[j]), pc[j])));
}

// The fast sine of two vectors at once: their steps interleave, so the processor always
// has independent work while one step waits for the previous one of the same vector.
inline void fastSin2(const __m256d x[2], __m256d out[2])
{
    using namespace rotatersine;
    __m256d r[2], s[2], odd[2], sign[2];
    int oddLanes[2];
    for (int j = 0; j < 2; ++j) {
        const __m256d q = _mm256_round_pd(_mm256_mul_pd(x[j], _mm256_set1_pd(TwoOverPi)),
                                          _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        r[j] = _mm256_sub_pd(x[j], _mm256_mul_pd(q, _mm256_set1_pd(HalfPiA)));
        r[j] = _mm256_sub_pd(r[j], _mm256_mul_pd(q, _mm256_set1_pd(HalfPiB)));
        r[j] = _mm256_sub_pd(r[j], _mm256_mul_pd(q, _mm256_set1_pd(HalfPiC)));
        r[j] = _mm256_sub_pd(r[j], _mm256_mul_pd(q, _mm256_set1_pd(HalfPiD)));
        s[j] = _mm256_mul_pd(r[j], r[j]);
        // q + 1.5 x 2^52 stays in [2^52, 2^53) and holds q mod 4 in its lowest bits: bit 0
        // picks the cosine, bit 1 the sign.
        const __m256i bits =
            _mm256_castpd_si256(_mm256_add_pd(q, _mm256_set1_pd(6755399441055744.0)));
        odd[j] = _mm256_castsi256_pd(_mm256_slli_epi64(bits, 63));
        oddLanes[j] = _mm256_movemask_pd(odd[j]);
        sign[j] = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(bits, 1), 63));
    }
    // The arguments of one pixel's window differ by whole units, so their q mostly share
    // bit 0: a polynomial no lane needs is skipped (each lane's bits are the same either way).
    __m256d sine[2] = {}, cosine[2] = {};
    if (oddLanes[0] != 0xF || oddLanes[1] != 0xF)
        sinPoly2(r, s, sine);
    if (oddLanes[0] != 0 || oddLanes[1] != 0)
        cosPoly2(s, cosine);
    for (int j = 0; j < 2; ++j) {
        const __m256d result = oddLanes[j] == 0     ? sine[j]
                               : oddLanes[j] == 0xF ? cosine[j]
                                                    : _mm256_blendv_pd(sine[j], cosine[j], odd[j]);
        out[j] = _mm256_xor_pd(result, sign[j]);
    }
}

// The four bytes of a word (lowest first) as doubles: each byte v placed in the mantissa of
// 2^52 gives 2^52 + v exactly, and subtracting 2^52 leaves v (fewer steps here than the
// integer conversion).
inline __m256d toDoubles(uint32_t bytes)
{
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);
    const __m256i bits =
        _mm256_or_si256(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(int(bytes))), magic);
    return _mm256_sub_pd(_mm256_castsi256_pd(bits), _mm256_castsi256_pd(magic));
}

inline __m256d load4(const uint8_t *p)
{
    uint32_t bytes;
    std::memcpy(&bytes, p, 4);
    return toDoubles(bytes);
}

struct Avx2Ops {
    // As the scalar arguments8, in two whole-vector stores (first + t is exact in doubles).
    static void arguments8(double origin, int first, double step, double *args)
    {
        const __m256d base = _mm256_set1_pd(double(first)), o = _mm256_set1_pd(origin);
        __m256d lo = _mm256_sub_pd(o, _mm256_add_pd(base, _mm256_setr_pd(0, 1, 2, 3)));
        __m256d hi = _mm256_sub_pd(o, _mm256_add_pd(base, _mm256_setr_pd(4, 5, 6, 7)));
        if (step != 1.0) {
            lo = _mm256_div_pd(lo, _mm256_set1_pd(step));
            hi = _mm256_div_pd(hi, _mm256_set1_pd(step));
        }
        _mm256_storeu_pd(args, lo);
        _mm256_storeu_pd(args + 4, hi);
    }

    // Eight kernel values per step, as two vectors whose steps interleave.
    static void weights(const double *args, int n, double locus, bool exactSine, double *w)
    {
        alignas(32) double sines[8];
        for (int i = 0; i < n; i += 8) { // args and w have room past n
            const __m256d a[2] = {_mm256_loadu_pd(args + i), _mm256_loadu_pd(args + i + 4)};
            const __m256d pa[2] = {_mm256_mul_pd(_mm256_set1_pd(std::numbers::pi), a[0]),
                                   _mm256_mul_pd(_mm256_set1_pd(std::numbers::pi), a[1])};
            __m256d sine[2];
            if (exactSine) {
                _mm256_store_pd(sines, pa[0]);
                _mm256_store_pd(sines + 4, pa[1]);
                for (double &v : sines)
                    v = std::sin(v);
                sine[0] = _mm256_load_pd(sines);
                sine[1] = _mm256_load_pd(sines + 4);
            } else {
                fastSin2(pa, sine);
            }
            for (int j = 0; j < 2; ++j) {
                const __m256d zero = _mm256_cmp_pd(a[j], _mm256_setzero_pd(), _CMP_EQ_OQ);
                const __m256d sinc =
                    _mm256_blendv_pd(_mm256_div_pd(sine[j], pa[j]), _mm256_set1_pd(1.0), zero);
                const __m256d u =
                    locus == 1.0 ? a[j] : _mm256_div_pd(a[j], _mm256_set1_pd(locus)); // a / 1 is a
                const __m256d lorentz = _mm256_div_pd(
                    _mm256_set1_pd(1.0), _mm256_add_pd(_mm256_mul_pd(u, u), _mm256_set1_pd(1.0)));
                _mm256_storeu_pd(w + i + 4 * j, _mm256_mul_pd(sinc, lorentz));
            }
        }
    }

    // Exactly n weights: the next pixel's weights follow.
    static void divide(double *w, int n, double sum)
    {
        const __m256d divisor = _mm256_set1_pd(sum);
        int i = 0;
        for (; i + 4 <= n; i += 4)
            _mm256_storeu_pd(w + i, _mm256_div_pd(_mm256_loadu_pd(w + i), divisor));
        for (; i < n; ++i)
            w[i] /= sum;
    }

    // The usual window of seven or eight columns (at most 8 rows, every column inside the
    // source): both weight vectors normalised in registers (and stored back, the column
    // weights for combine), then the column sums of all 21 or 24 values in one pass over the
    // rows, six independent sums. The same operations as weightSum, divide and columnSums,
    // lane by lane. Narrower windows are left to the general steps.
    static bool window8(const uint8_t *const *rows, double *rowWeights, double *colWeights,
                        int nRows, int nCols, double *sums)
    {
        if (nCols < 7)
            return false;
        normalise8(rowWeights, weightSum(rowWeights, nRows));
        normalise8(colWeights, weightSum(colWeights, nCols));
        // Bytes 20 .. 23 of a row: with seven columns only byte 20 is in the window, read as
        // the last of bytes 17 .. 20 and shifted down (the three lanes above it are unused).
        const int count = 3 * nCols, lastAt = count - 4, lastShift = 8 * (24 - count);
        __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0;
        for (int t = 0; t < nRows; ++t) {
            const __m256d w = _mm256_broadcast_sd(rowWeights + t);
            const uint8_t *p = rows[t];
            uint32_t last;
            std::memcpy(&last, p + lastAt, 4);
            a0 = _mm256_add_pd(a0, _mm256_mul_pd(w, load4(p)));
            a1 = _mm256_add_pd(a1, _mm256_mul_pd(w, load4(p + 4)));
            a2 = _mm256_add_pd(a2, _mm256_mul_pd(w, load4(p + 8)));
            a3 = _mm256_add_pd(a3, _mm256_mul_pd(w, load4(p + 12)));
            a4 = _mm256_add_pd(a4, _mm256_mul_pd(w, load4(p + 16)));
            a5 = _mm256_add_pd(a5, _mm256_mul_pd(w, toDoubles(last >> lastShift)));
        }
        _mm256_storeu_pd(sums, a0);
        _mm256_storeu_pd(sums + 4, a1);
        _mm256_storeu_pd(sums + 8, a2);
        _mm256_storeu_pd(sums + 12, a3);
        _mm256_storeu_pd(sums + 16, a4);
        _mm256_storeu_pd(sums + 20, a5);
        return true;
    }

    // All eight slots divided by the sum unless it is exactly 1 (the slots past the window
    // belong to the same pixel and are never read as weights).
    static void normalise8(double *w, double sum)
    {
        if (sum == 1.0)
            return;
        const __m256d divisor = _mm256_set1_pd(sum);
        _mm256_storeu_pd(w, _mm256_div_pd(_mm256_loadu_pd(w), divisor));
        _mm256_storeu_pd(w + 4, _mm256_div_pd(_mm256_loadu_pd(w + 4), divisor));
    }

    static void columnSums(const uint8_t *const *rows, const double *w, int nRows, int count, double *sums)
    {
        int v = 0;
        for (; v + 8 <= count; v += 8) {
            __m256d a0 = _mm256_setzero_pd(), a1 = a0;
            for (int t = 0; t < nRows; ++t) {
                const __m256d wt = _mm256_broadcast_sd(w + t);
                a0 = _mm256_add_pd(a0, _mm256_mul_pd(wt, load4(rows[t] + v)));
                a1 = _mm256_add_pd(a1, _mm256_mul_pd(wt, load4(rows[t] + v + 4)));
            }
            _mm256_storeu_pd(sums + v, a0);
            _mm256_storeu_pd(sums + v + 4, a1);
        }
        for (; v + 4 <= count; v += 4) {
            __m256d a = _mm256_setzero_pd();
            for (int t = 0; t < nRows; ++t)
                a = _mm256_add_pd(a, _mm256_mul_pd(_mm256_broadcast_sd(w + t), load4(rows[t] + v)));
            _mm256_storeu_pd(sums + v, a);
        }
        for (; v < count; ++v) {
            double sum = 0.0;
            for (int t = 0; t < nRows; ++t)
                sum += w[t] * double(rows[t][v]);
            sums[v] = sum;
        }
    }

    // Blue, green, red of the pixel in lanes 0-2 (lane 3 is the next column's blue, unused);
    // clamped (NaN to 0) and rounded half to even like StorePixel.
    static void combine(const double *sums, const double *w, int cols, uint8_t *out)
    {
        __m256d acc = _mm256_setzero_pd();
        for (int k = 0; k < cols; ++k)
            acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + k), _mm256_loadu_pd(sums + 3 * k)));
        const __m256d clamped = _mm256_min_pd(_mm256_max_pd(acc, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
        const __m128i ints = _mm256_cvtpd_epi32(clamped);
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(ints, ints), _mm_setzero_si128());
        const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        out[0] = static_cast<uint8_t>(packed);
        out[1] = static_cast<uint8_t>(packed >> 8);
        out[2] = static_cast<uint8_t>(packed >> 16);
    }
};

void rowAvx2(const RotaterPlan &plan, const RotaterScratch &scratch, int y, uint8_t *out)
{
    rotateRow<Avx2Ops>(plan, scratch, y, out);
}

} // namespace

RotaterRowFn RotaterRowAvx2()
{
    return rowAvx2;
}
