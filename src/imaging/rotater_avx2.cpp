// AVX2 variant of the rotater's inner loops: kernel values four at a time with the fast
// sine of rotatersine.h (same steps, lane by lane), column sums four values at a time.
// Separate multiplies and adds only, so the bytes equal the scalar variant's.
#include "imaging/rotaterkernels.h"

#include "imaging/rotaterrow.h"
#include "imaging/rotatersine.h"

#include <immintrin.h>
#include <numbers>

namespace {

inline __m256d fastSin(__m256d x)
{
    using namespace rotatersine;
    const __m256d q = _mm256_round_pd(_mm256_mul_pd(x, _mm256_set1_pd(TwoOverPi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_sub_pd(x, _mm256_mul_pd(q, _mm256_set1_pd(HalfPiA)));
    r = _mm256_sub_pd(r, _mm256_mul_pd(q, _mm256_set1_pd(HalfPiB)));
    r = _mm256_sub_pd(r, _mm256_mul_pd(q, _mm256_set1_pd(HalfPiC)));
    r = _mm256_sub_pd(r, _mm256_mul_pd(q, _mm256_set1_pd(HalfPiD)));
    const __m256d s = _mm256_mul_pd(r, r);
    __m256d ps = _mm256_set1_pd(SinCoeff[0]);
    for (int i = 1; i < SinCount; ++i)
        ps = _mm256_add_pd(_mm256_mul_pd(ps, s), _mm256_set1_pd(SinCoeff[i]));
    __m256d pc = _mm256_set1_pd(CosCoeff[0]);
    for (int i = 1; i < CosCount; ++i)
        pc = _mm256_add_pd(_mm256_mul_pd(pc, s), _mm256_set1_pd(CosCoeff[i]));
    const __m256d sine = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, s), ps));
    const __m256d cosine = _mm256_add_pd(_mm256_set1_pd(1.0),
                                      _mm256_add_pd(_mm256_mul_pd(s, _mm256_set1_pd(-0.5)), _mm256_mul_pd(_mm256_mul_pd(s, s), pc)));
    // q + 1.5 x 2^52 stays in [2^52, 2^53) and holds q mod 4 in its lowest bits: bit 0 picks
    // the cosine, bit 1 the sign.
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(q, _mm256_set1_pd(6755399441055744.0)));
    const __m256d odd = _mm256_castsi256_pd(_mm256_slli_epi64(bits, 63));
    const __m256d result = _mm256_blendv_pd(sine, cosine, odd);
    const __m256d sign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(bits, 1), 63));
    return _mm256_xor_pd(result, sign);
}

inline __m256d load4(const uint8_t *p)
{
    int32_t bytes;
    std::memcpy(&bytes, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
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

    static void weights(const double *args, int n, double locus, bool exactSine, double *w)
    {
        alignas(32) double sines[4];
        for (int i = 0; i < n; i += 4) { // args and w have room past n
            const __m256d a = _mm256_loadu_pd(args + i);
            const __m256d pa = _mm256_mul_pd(_mm256_set1_pd(std::numbers::pi), a);
            __m256d sine;
            if (exactSine) {
                _mm256_store_pd(sines, pa);
                for (double &v : sines)
                    v = std::sin(v);
                sine = _mm256_load_pd(sines);
            } else {
                sine = fastSin(pa);
            }
            const __m256d zero = _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_EQ_OQ);
            const __m256d sinc = _mm256_blendv_pd(_mm256_div_pd(sine, pa), _mm256_set1_pd(1.0), zero);
            const __m256d u = locus == 1.0 ? a : _mm256_div_pd(a, _mm256_set1_pd(locus)); // a / 1 is a
            const __m256d lorentz = _mm256_div_pd(_mm256_set1_pd(1.0),
                                                  _mm256_add_pd(_mm256_mul_pd(u, u), _mm256_set1_pd(1.0)));
            _mm256_storeu_pd(w + i, _mm256_mul_pd(sinc, lorentz));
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
