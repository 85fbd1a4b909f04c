// AVX-512 variant of the rotater's inner loops: kernel values eight at a time with the fast
// sine of rotatersine.h (same steps, lane by lane), column sums of up to 24 values per pass
// over the window rows with masked loads. Separate multiplies and adds only, so the bytes
// equal the scalar variant's.
#include "imaging/rotaterkernels.h"

#include "imaging/rotaterrow.h"
#include "imaging/rotatersine.h"

// GCC 12 reports the deliberately undefined registers inside its own AVX-512 conversion
// intrinsics (_mm512_undefined_pd) as maybe uninitialised; the warning is about the header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#include <numbers>

namespace {

inline __m512d sinPoly(__m512d r, __m512d s)
{
    using namespace rotatersine;
    __m512d ps = _mm512_set1_pd(SinCoeff[0]);
    for (int i = 1; i < SinCount; ++i)
        ps = _mm512_add_pd(_mm512_mul_pd(ps, s), _mm512_set1_pd(SinCoeff[i]));
    return _mm512_add_pd(r, _mm512_mul_pd(_mm512_mul_pd(r, s), ps));
}

inline __m512d cosPoly(__m512d s)
{
    using namespace rotatersine;
    __m512d pc = _mm512_set1_pd(CosCoeff[0]);
    for (int i = 1; i < CosCount; ++i)
        pc = _mm512_add_pd(_mm512_mul_pd(pc, s), _mm512_set1_pd(CosCoeff[i]));
    return _mm512_add_pd(_mm512_set1_pd(1.0),
                         _mm512_add_pd(_mm512_mul_pd(s, _mm512_set1_pd(-0.5)), _mm512_mul_pd(_mm512_mul_pd(s, s), pc)));
}

inline __m512d fastSin(__m512d x)
{
    using namespace rotatersine;
    const __m512d q = _mm512_roundscale_pd(_mm512_mul_pd(x, _mm512_set1_pd(TwoOverPi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m512d r = _mm512_sub_pd(x, _mm512_mul_pd(q, _mm512_set1_pd(HalfPiA)));
    r = _mm512_sub_pd(r, _mm512_mul_pd(q, _mm512_set1_pd(HalfPiB)));
    r = _mm512_sub_pd(r, _mm512_mul_pd(q, _mm512_set1_pd(HalfPiC)));
    r = _mm512_sub_pd(r, _mm512_mul_pd(q, _mm512_set1_pd(HalfPiD)));
    const __m512d s = _mm512_mul_pd(r, r);
    // q + 1.5 x 2^52 stays in [2^52, 2^53) and holds q mod 4 in its lowest bits: bit 0 picks
    // the cosine, bit 1 the sign. Neighbouring kernel arguments mostly share the branch, so
    // a polynomial no lane needs is skipped (the lanes' bits are the same either way).
    const __m512i bits = _mm512_castpd_si512(_mm512_add_pd(q, _mm512_set1_pd(6755399441055744.0)));
    const __mmask8 odd = _mm512_test_epi64_mask(bits, _mm512_set1_epi64(1));
    __m512d result;
    if (odd == 0) {
        result = sinPoly(r, s);
    } else if (odd == 0xFF) {
        result = cosPoly(s);
    } else {
        result = _mm512_mask_blend_pd(odd, sinPoly(r, s), cosPoly(s));
    }
    const __m512i sign = _mm512_slli_epi64(_mm512_srli_epi64(bits, 1), 63);
    return _mm512_xor_pd(result, _mm512_castsi512_pd(sign));
}

inline __mmask8 maskFor(int left)
{
    if (left <= 0)
        return 0;
    return left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
}

inline __m512d load8(const uint8_t *p, __mmask8 mask)
{
    return _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(_mm_maskz_loadu_epi8(mask, p)));
}

// The sum of lanes 0 .. n - 1 added in lane order from 0.0, as weightSum does in memory.
inline double laneSum(__m512d v, int n)
{
    const __m128d q0 = _mm512_castpd512_pd128(v), q1 = _mm512_extractf64x2_pd(v, 1);
    const __m128d q2 = _mm512_extractf64x2_pd(v, 2), q3 = _mm512_extractf64x2_pd(v, 3);
    const double lanes[8] = {_mm_cvtsd_f64(q0), _mm_cvtsd_f64(_mm_unpackhi_pd(q0, q0)),
                             _mm_cvtsd_f64(q1), _mm_cvtsd_f64(_mm_unpackhi_pd(q1, q1)),
                             _mm_cvtsd_f64(q2), _mm_cvtsd_f64(_mm_unpackhi_pd(q2, q2)),
                             _mm_cvtsd_f64(q3), _mm_cvtsd_f64(_mm_unpackhi_pd(q3, q3))};
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += lanes[i];
    return sum;
}

struct Avx512Ops {
    // As the scalar arguments8, in one whole-vector store (first + t is exact in doubles).
    static void arguments8(double origin, int first, double step, double *args)
    {
        const __m512d taps = _mm512_add_pd(_mm512_set1_pd(double(first)), _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7));
        __m512d a = _mm512_sub_pd(_mm512_set1_pd(origin), taps);
        if (step != 1.0)
            a = _mm512_div_pd(a, _mm512_set1_pd(step));
        _mm512_storeu_pd(args, a);
    }

    static void weights(const double *args, int n, double locus, bool exactSine, double *w)
    {
        alignas(64) double sines[8];
        for (int i = 0; i < n; i += 8) { // args and w have room past n
            const __m512d a = _mm512_loadu_pd(args + i);
            const __m512d pa = _mm512_mul_pd(_mm512_set1_pd(std::numbers::pi), a);
            __m512d sine;
            if (exactSine) {
                _mm512_store_pd(sines, pa);
                for (double &v : sines)
                    v = std::sin(v);
                sine = _mm512_load_pd(sines);
            } else {
                sine = fastSin(pa);
            }
            const __mmask8 zero = _mm512_cmp_pd_mask(a, _mm512_setzero_pd(), _CMP_EQ_OQ);
            const __m512d sinc = _mm512_mask_blend_pd(zero, _mm512_div_pd(sine, pa), _mm512_set1_pd(1.0));
            const __m512d u = locus == 1.0 ? a : _mm512_div_pd(a, _mm512_set1_pd(locus)); // a / 1 is a
            const __m512d lorentz = _mm512_div_pd(_mm512_set1_pd(1.0),
                                                  _mm512_add_pd(_mm512_mul_pd(u, u), _mm512_set1_pd(1.0)));
            _mm512_storeu_pd(w + i, _mm512_mul_pd(sinc, lorentz));
        }
    }

    // Exactly n weights: the next pixel's weights follow.
    static void divide(double *w, int n, double sum)
    {
        const __m512d divisor = _mm512_set1_pd(sum);
        for (int i = 0; i < n; i += 8) {
            const __mmask8 mask = maskFor(n - i);
            _mm512_mask_storeu_pd(w + i, mask, _mm512_div_pd(_mm512_maskz_loadu_pd(mask, w + i), divisor));
        }
    }

    // Three registers (8 pixels of the window) per pass over the window rows.
    static void columnSums(const uint8_t *const *rows, const double *w, int nRows, int count, double *sums)
    {
        for (int v = 0; v < count; v += 24) {
            const __mmask8 m0 = maskFor(count - v), m1 = maskFor(count - v - 8), m2 = maskFor(count - v - 16);
            __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0;
            if (m1) {
                for (int t = 0; t < nRows; ++t) {
                    const __m512d wt = _mm512_set1_pd(w[t]);
                    const uint8_t *p = rows[t] + v;
                    a0 = _mm512_add_pd(a0, _mm512_mul_pd(wt, load8(p, m0)));
                    a1 = _mm512_add_pd(a1, _mm512_mul_pd(wt, load8(p + 8, m1)));
                    a2 = _mm512_add_pd(a2, _mm512_mul_pd(wt, load8(p + 16, m2)));
                }
            } else {
                for (int t = 0; t < nRows; ++t)
                    a0 = _mm512_add_pd(a0, _mm512_mul_pd(_mm512_set1_pd(w[t]), load8(rows[t] + v, m0)));
            }
            _mm512_mask_storeu_pd(sums + v, m0, a0);
            _mm512_mask_storeu_pd(sums + v + 8, m1, a1);
            _mm512_mask_storeu_pd(sums + v + 16, m2, a2);
        }
    }

    // The usual window (at most 8 rows and 8 columns, every column inside the source): both
    // weight vectors are normalised in registers (the column weights stored back for
    // combine), and each row weight is broadcast from its register for the column sums. The
    // same operations as weightSum, divide and columnSums, lane by lane.
    static bool window8(const uint8_t *const *rows, double *rowWeights, double *colWeights,
                        int nRows, int nCols, double *sums)
    {
        __m512d wr = _mm512_loadu_pd(rowWeights);
        __m512d wc = _mm512_loadu_pd(colWeights);
        const double rowSum = laneSum(wr, nRows), colSum = laneSum(wc, nCols);
        if (rowSum != 1.0)
            wr = _mm512_div_pd(wr, _mm512_set1_pd(rowSum));
        if (colSum != 1.0) {
            wc = _mm512_div_pd(wc, _mm512_set1_pd(colSum));
            _mm512_storeu_pd(colWeights, wc);
        }
        const int count = 3 * nCols;
        const __mmask8 m0 = maskFor(count), m1 = maskFor(count - 8), m2 = maskFor(count - 16);
        __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0;
        for (int t = 0; t < nRows; ++t) {
            const __m512d wt = _mm512_permutexvar_pd(_mm512_set1_epi64(t), wr);
            const uint8_t *p = rows[t];
            a0 = _mm512_add_pd(a0, _mm512_mul_pd(wt, load8(p, m0)));
            a1 = _mm512_add_pd(a1, _mm512_mul_pd(wt, load8(p + 8, m1)));
            a2 = _mm512_add_pd(a2, _mm512_mul_pd(wt, load8(p + 16, m2)));
        }
        _mm512_mask_storeu_pd(sums, m0, a0);
        _mm512_mask_storeu_pd(sums + 8, m1, a1);
        _mm512_mask_storeu_pd(sums + 16, m2, a2);
        return true;
    }

    // Four pixels in the lanes of AVX2 vectors: faster than the per-pixel steps with eight
    // lanes, as the kernel values of one pixel fill only two vectors of eight.
    static bool quad(const RotaterPlan &plan, int x, double ry, uint8_t *out)
    {
        return RotaterFourPixelsAvx2(plan, x, ry, out);
    }

    static void combine(const double *sums, const double *w, int cols, uint8_t *out)
    {
        __m256d acc = _mm256_setzero_pd();
        for (int k = 0; k < cols; ++k)
            acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + k), _mm256_loadu_pd(sums + 3 * k)));
        const __m256d clamped = _mm256_min_pd(_mm256_max_pd(acc, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
        const __m128i ints = _mm256_cvtpd_epi32(clamped);
        _mm_mask_storeu_epi8(out, __mmask16(0x7), _mm_cvtepi32_epi8(ints));
    }
};

void rowAvx512(const RotaterPlan &plan, const RotaterScratch &scratch, int y, uint8_t *out)
{
    rotateRow<Avx512Ops>(plan, scratch, y, out);
}

} // namespace

RotaterRowFn RotaterRowAvx512()
{
    return rowAvx512;
}
