// AVX2 variant of the rotater's inner loops: kernel values four at a time with the fast
// sine of rotatersine.h (same steps, lane by lane), column sums four values at a time.
// Separate multiplies and adds only, so the bytes equal the scalar variant's.
#include "imaging/rotaterkernels.h"

#include "imaging/rotaterrow.h"
#include "imaging/rotatersine.h"

#include <immintrin.h>

#include <algorithm>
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

// The same by the processor's integer conversion, which takes fewer cycles where many
// bytes are converted in a row and little else waits for the adder.
inline __m256d convert4(uint32_t bytes)
{
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(bytes))));
}

inline __m256d load4(const uint8_t *p)
{
    uint32_t bytes;
    std::memcpy(&bytes, p, 4);
    return toDoubles(bytes);
}

// The first steps of the fast sine of one vector: the nearest multiple q of pi/2, the
// reduced argument r and its square s.
struct Reduced {
    __m256d q, r, s;
};

inline Reduced reduce(__m256d x)
{
    using namespace rotatersine;
    Reduced red;
    red.q = _mm256_round_pd(_mm256_mul_pd(x, _mm256_set1_pd(TwoOverPi)),
                            _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    red.r = _mm256_sub_pd(x, _mm256_mul_pd(red.q, _mm256_set1_pd(HalfPiA)));
    red.r = _mm256_sub_pd(red.r, _mm256_mul_pd(red.q, _mm256_set1_pd(HalfPiB)));
    red.r = _mm256_sub_pd(red.r, _mm256_mul_pd(red.q, _mm256_set1_pd(HalfPiC)));
    red.r = _mm256_sub_pd(red.r, _mm256_mul_pd(red.q, _mm256_set1_pd(HalfPiD)));
    red.s = _mm256_mul_pd(red.r, red.r);
    return red;
}

// The quadrant's two bits as lane masks: odd (bit 0) picks the cosine polynomial, sign
// (bit 1) negates. q + 1.5 x 2^52 stays in [2^52, 2^53) and holds q mod 4 in its lowest bits.
struct Quadrant {
    __m256d odd, sign;
};

inline Quadrant quadrant(__m256d q)
{
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(q, _mm256_set1_pd(6755399441055744.0)));
    return {_mm256_castsi256_pd(_mm256_slli_epi64(bits, 63)),
            _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(bits, 1), 63))};
}

// Both polynomials of the sine, picked lane by lane.
inline __m256d mixedSin(const Reduced &red)
{
    using namespace rotatersine;
    __m256d ps = _mm256_set1_pd(SinCoeff[0]), pc = _mm256_set1_pd(CosCoeff[0]);
    for (int i = 1; i < SinCount; ++i)
        ps = _mm256_add_pd(_mm256_mul_pd(ps, red.s), _mm256_set1_pd(SinCoeff[i]));
    for (int i = 1; i < CosCount; ++i)
        pc = _mm256_add_pd(_mm256_mul_pd(pc, red.s), _mm256_set1_pd(CosCoeff[i]));
    const __m256d sine = _mm256_add_pd(red.r, _mm256_mul_pd(_mm256_mul_pd(red.r, red.s), ps));
    const __m256d cosine = _mm256_add_pd(
        _mm256_set1_pd(1.0), _mm256_add_pd(_mm256_mul_pd(red.s, _mm256_set1_pd(-0.5)),
                                           _mm256_mul_pd(_mm256_mul_pd(red.s, red.s), pc)));
    const Quadrant quad = quadrant(red.q);
    return _mm256_xor_pd(_mm256_blendv_pd(sine, cosine, quad.odd), quad.sign);
}

// The normalised kernel values of both axes of four pixels, one pixel per lane: tap t of
// axis x of lane l is the value at origin[x]_l - (first[x]_l + t) (divided by step[x]), as
// arguments8, weights, weightSum and divide compute it; stored tap by tap in out[x][t].
// The taps of a pixel lie whole multiples of pi apart, so they share the quadrant's bit 0
// (the choice of polynomial) almost always: the lanes then take both polynomials in one
// Horner scheme whose coefficients are picked per lane once for all eight taps. The
// cosine's polynomial has one coefficient fewer, so its scheme starts from 0 (0 x s + c is
// exactly c); then sin r = r + (-0 + (r s) p) and cos r = 1 + (s (-1/2) + (s s) p), -0 + v
// being exactly v: the same operations on the same values as the two separate polynomials.
// The divisions (three per value) dominate: the steps are ordered so that the divider has
// work from the start (the Lorentz factor needs only the argument) while the polynomials run.
inline void laneWeights(const __m256d origin[2], const __m256d first[2], const double step[2],
                        double locus, double out[2][8][4])
{
    using namespace rotatersine;
    constexpr int Taps = 16; // eight of each axis
    __m256d a[Taps], pa[Taps], lorentz[Taps], w[Taps];
    Reduced red[Taps];
    for (int i = 0; i < Taps; ++i)
        a[i] = _mm256_sub_pd(origin[i / 8],
                             _mm256_add_pd(first[i / 8], _mm256_set1_pd(double(i % 8))));
    for (int axis = 0; axis < 2; ++axis)
        if (step[axis] != 1.0) // x / 1 is x
            for (int i = 8 * axis; i < 8 * axis + 8; ++i)
                a[i] = _mm256_div_pd(a[i], _mm256_set1_pd(step[axis]));
    __m256d u[Taps];
    for (int i = 0; i < Taps; ++i)
        u[i] = locus == 1.0 ? a[i] : _mm256_div_pd(a[i], _mm256_set1_pd(locus)); // a / 1 is a
    // Whether each tap's q is its axis' first q less twice the tap (so all share bit 0, and
    // bit 1 alternates).
    __m256d regular = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
#pragma GCC unroll 16
    for (int i = 0; i < Taps; ++i) {
        lorentz[i] = _mm256_div_pd(_mm256_set1_pd(1.0),
                                   _mm256_add_pd(_mm256_mul_pd(u[i], u[i]), _mm256_set1_pd(1.0)));
        pa[i] = _mm256_mul_pd(_mm256_set1_pd(std::numbers::pi), a[i]);
        red[i] = reduce(pa[i]);
        const __m256d expected = _mm256_sub_pd(red[i / 8 * 8].q, _mm256_set1_pd(2.0 * (i % 8)));
        regular = _mm256_and_pd(regular, _mm256_cmp_pd(red[i].q, expected, _CMP_EQ_OQ));
    }
    __m256d sine[Taps];
    if (__builtin_expect(_mm256_movemask_pd(regular) != 0xF, 0)) {
        for (int i = 0; i < Taps; ++i)
            sine[i] = mixedSin(red[i]);
    } else {
        for (int axis = 0; axis < 2; ++axis) {
            const Quadrant first = quadrant(red[axis * 8].q);
            const __m256d odd = first.odd;
            const __m256d sign[2] = {first.sign, _mm256_xor_pd(first.sign, _mm256_set1_pd(-0.0))};
            __m256d coeff[8];
            coeff[0] = _mm256_blendv_pd(_mm256_set1_pd(SinCoeff[0]), _mm256_setzero_pd(), odd);
            for (int k = 1; k < 8; ++k)
                coeff[k] = _mm256_blendv_pd(_mm256_set1_pd(SinCoeff[k]),
                                            _mm256_set1_pd(CosCoeff[k - 1]), odd);
            const __m256d inner = _mm256_blendv_pd(_mm256_set1_pd(-0.0), _mm256_set1_pd(-0.5), odd);
            const __m256d one = _mm256_set1_pd(1.0);
            // The taps' Horner steps in lockstep: each step has eight independent ones.
            const Reduced *tap = red + axis * 8;
            __m256d polys[8];
#pragma GCC unroll 8
            for (int t = 0; t < 8; ++t)
                polys[t] = _mm256_add_pd(_mm256_mul_pd(coeff[0], tap[t].s), coeff[1]);
#pragma GCC unroll 8
            for (int k = 2; k < 8; ++k)
#pragma GCC unroll 8
                for (int t = 0; t < 8; ++t)
                    polys[t] = _mm256_add_pd(_mm256_mul_pd(polys[t], tap[t].s), coeff[k]);
#pragma GCC unroll 8
            for (int i = axis * 8; i < axis * 8 + 8; ++i) {
                const __m256d sq = red[i].s;
                const __m256d poly = polys[i % 8];
                const __m256d outer = _mm256_blendv_pd(red[i].r, one, odd);
                const __m256d y = _mm256_mul_pd(_mm256_blendv_pd(red[i].r, sq, odd), sq);
                const __m256d z = _mm256_mul_pd(sq, inner);
                const __m256d result =
                    _mm256_add_pd(outer, _mm256_add_pd(z, _mm256_mul_pd(y, poly)));
                sine[i] = _mm256_xor_pd(result, sign[i % 2]);
            }
        }
    }
    // sin(pi a) / (pi a) is 1 at a = 0, which only a whole position has as one of its taps.
    const __m256d whole =
        _mm256_or_pd(_mm256_cmp_pd(origin[0], _mm256_floor_pd(origin[0]), _CMP_EQ_OQ),
                     _mm256_cmp_pd(origin[1], _mm256_floor_pd(origin[1]), _CMP_EQ_OQ));
    if (__builtin_expect(_mm256_movemask_pd(whole) != 0, 0)) {
        for (int i = 0; i < Taps; ++i) {
            const __m256d zero = _mm256_cmp_pd(a[i], _mm256_setzero_pd(), _CMP_EQ_OQ);
            const __m256d sinc =
                _mm256_blendv_pd(_mm256_div_pd(sine[i], pa[i]), _mm256_set1_pd(1.0), zero);
            w[i] = _mm256_mul_pd(sinc, lorentz[i]);
        }
    } else {
#pragma GCC unroll 16
        for (int i = 0; i < Taps; ++i)
            w[i] = _mm256_mul_pd(_mm256_div_pd(sine[i], pa[i]), lorentz[i]);
    }
    for (int i = 0; i < Taps; ++i)
        _mm256_store_pd(out[i / 8][i % 8], w[i]);
}

// Each lane's weights of an axis divided by their sum, added in tap order from 0 (a sum of
// exactly 1 divides nothing away: x / 1 is x).
inline void laneNormalise(double w[2][8][4])
{
    for (int axis = 0; axis < 2; ++axis) {
        __m256d sum = _mm256_setzero_pd();
        for (int t = 0; t < 8; ++t)
            sum = _mm256_add_pd(sum, _mm256_load_pd(w[axis][t]));
        for (int t = 0; t < 8; ++t)
            _mm256_store_pd(w[axis][t], _mm256_div_pd(_mm256_load_pd(w[axis][t]), sum));
    }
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

    static void combine(const double *sums, const double *w, int cols, uint8_t *out)
    {
        __m256d acc = _mm256_setzero_pd();
        for (int k = 0; k < cols; ++k)
            acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + k), _mm256_loadu_pd(sums + 3 * k)));
        storePixel(acc, out);
    }

    // Blue, green, red of the pixel in lanes 0-2 (lane 3 is the next column's blue, unused);
    // clamped (NaN to 0) and rounded half to even like StorePixel.
    static void storePixel(__m256d acc, uint8_t *out)
    {
        const __m256d clamped = _mm256_min_pd(_mm256_max_pd(acc, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
        const __m128i ints = _mm256_cvtpd_epi32(clamped);
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(ints, ints), _mm_setzero_si128());
        const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        out[0] = static_cast<uint8_t>(packed);
        out[1] = static_cast<uint8_t>(packed >> 8);
        out[2] = static_cast<uint8_t>(packed >> 16);
    }

    // Four neighbouring pixels of a row, one per lane, when each has the usual window of
    // eight rows and eight columns inside the source's columns: their positions, kernel
    // values and normalisation as vectors, then each pixel's window as window8 does.
    static bool quad(const RotaterPlan &plan, int x, double ry, uint8_t *out)
    {
        const __m256d rx = _mm256_div_pd(
            _mm256_sub_pd(_mm256_add_pd(_mm256_set1_pd(double(x)), _mm256_setr_pd(0, 1, 2, 3)),
                          _mm256_set1_pd(plan.dstCX)),
            _mm256_set1_pd(plan.scaleX));
        const __m256d sinRy = _mm256_set1_pd(plan.sinT * ry),
                      cosRy = _mm256_set1_pd(plan.cosT * ry);
        const __m256d px =
            _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(plan.cosT), rx), sinRy),
                          _mm256_set1_pd(plan.srcCX));
        const __m256d py =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(plan.sinT), rx), cosRy),
                          _mm256_set1_pd(plan.srcCY));
        const __m256d rX = _mm256_set1_pd(plan.radiusX), rY = _mm256_set1_pd(plan.radiusY);
        const __m256d i0 = _mm256_floor_pd(_mm256_sub_pd(px, rX)),
                      i1 = _mm256_ceil_pd(_mm256_add_pd(px, rX));
        const __m256d j0 = _mm256_floor_pd(_mm256_sub_pd(py, rY)),
                      j1 = _mm256_ceil_pd(_mm256_add_pd(py, rY));
        const __m256d seven = _mm256_set1_pd(7.0);
        __m256d ok = _mm256_cmp_pd(_mm256_sub_pd(i1, i0), seven, _CMP_EQ_OQ);
        ok = _mm256_and_pd(ok, _mm256_cmp_pd(_mm256_sub_pd(j1, j0), seven, _CMP_EQ_OQ));
        ok = _mm256_and_pd(ok, _mm256_cmp_pd(i0, _mm256_setzero_pd(), _CMP_GE_OQ));
        ok = _mm256_and_pd(ok, _mm256_cmp_pd(i1, _mm256_set1_pd(plan.src.width - 1), _CMP_LE_OQ));
        ok = _mm256_and_pd(ok, _mm256_cmp_pd(j1, _mm256_setzero_pd(), _CMP_GE_OQ));
        ok = _mm256_and_pd(ok, _mm256_cmp_pd(j0, _mm256_set1_pd(plan.src.height), _CMP_LT_OQ));
        if (_mm256_movemask_pd(ok) != 0xF)
            return false;
        alignas(32) double weights[2][8][4];
        const __m256d origin[2] = {py, px}, first[2] = {j0, i0};
        const double step[2] = {plan.stepY, plan.stepX};
        alignas(16) int left[4], top[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(left), _mm256_cvtpd_epi32(i0));
        _mm_store_si128(reinterpret_cast<__m128i *>(top), _mm256_cvtpd_epi32(j0));
        const int firstCol = std::min(std::min(left[0], left[1]), std::min(left[2], left[3]));
        const int firstRow = std::min(std::min(top[0], top[1]), std::min(top[2], top[3]));
        const int cols =
            std::max(std::max(left[0], left[1]), std::max(left[2], left[3])) - firstCol + 8;
        const int rows =
            std::max(std::max(top[0], top[1]), std::max(top[2], top[3])) - firstRow + 8;
        if (cols > QuadBlockCols || rows > QuadBlockRows)
            return false;
        // The four windows overlap: their source pixels are converted to doubles once (first,
        // so that the conversion overlaps the kernel values, which need other units).
        alignas(32) double block[QuadBlockRows * QuadBlockStride];
        laneWeights(origin, first, step, plan.locus, weights);
        convertBlock(plan, firstCol, firstRow, cols, rows, block);
        laneNormalise(weights);
        const double(&rowWeights)[8][4] = weights[0];
        const double(&colWeights)[8][4] = weights[1];
        // All four pixels' column sums first: a combine reads its sums as vectors that
        // straddle the stores that wrote them, which waits less the longer ago they were stored.
        alignas(32) double sums[4][28];
        for (int l = 0; l < 4; ++l)
            laneColumnSums(block + (top[l] - firstRow) * QuadBlockStride + 3 * (left[l] - firstCol),
                           &rowWeights[0][l], sums[l]);
        for (int l = 0; l < 4; ++l) {
            __m256d acc = _mm256_setzero_pd();
            for (int k = 0; k < 8; ++k)
                acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(&colWeights[k][l]),
                                                       _mm256_loadu_pd(sums[l] + 3 * k)));
            storePixel(acc, out + 3 * l);
        }
        return true;
    }

    // The four windows of a quad lie in a block of at most this many source pixels (neighbours
    // are at most one source pixel apart on each axis when the windows have eight taps).
    static constexpr int QuadBlockCols = 12, QuadBlockRows = 12,
                         QuadBlockStride = 3 * QuadBlockCols;

    // Rows firstRow .. firstRow + rows - 1 of the source (the background outside it), columns
    // firstCol .. firstCol + cols - 1 (inside it) as doubles, QuadBlockStride to a row.
    static void convertBlock(const RotaterPlan &plan, int firstCol, int firstRow, int cols,
                             int rows, double *block)
    {
        const ConstPixelView &src = plan.src;
        const int values = 3 * cols, vectors = (values + 3) / 4;
        // The last vector holds the row's last values, read as the four bytes ending there and
        // shifted down, so nothing past the row's last pixel is read.
        const int lastAt = values - 4, lastShift = 8 * (4 * vectors - values);
        for (int r = 0; r < rows; ++r) {
            const int j = firstRow + r;
            const uint8_t *p = j < 0 || j >= src.height ? plan.backRow : src.pixel(firstCol, j);
            double *row = block + r * QuadBlockStride;
            for (int v = 0; v + 1 < vectors; ++v) {
                uint32_t bytes;
                std::memcpy(&bytes, p + 4 * v, 4);
                _mm256_store_pd(row + 4 * v, convert4(bytes));
            }
            uint32_t last;
            std::memcpy(&last, p + lastAt, 4);
            _mm256_store_pd(row + 4 * (vectors - 1), convert4(last >> lastShift));
        }
    }

    // The column sums of one pixel of a quad (as window8), its window at the start of window
    // (rows QuadBlockStride apart), its weights every fourth double.
    static void laneColumnSums(const double *window, const double *rowWeights, double *sums)
    {
        __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0;
        for (int t = 0; t < 8; ++t) {
            const double *p = window + t * QuadBlockStride;
            const __m256d w = _mm256_broadcast_sd(rowWeights + 4 * t);
            a0 = _mm256_add_pd(a0, _mm256_mul_pd(w, _mm256_loadu_pd(p)));
            a1 = _mm256_add_pd(a1, _mm256_mul_pd(w, _mm256_loadu_pd(p + 4)));
            a2 = _mm256_add_pd(a2, _mm256_mul_pd(w, _mm256_loadu_pd(p + 8)));
            a3 = _mm256_add_pd(a3, _mm256_mul_pd(w, _mm256_loadu_pd(p + 12)));
            a4 = _mm256_add_pd(a4, _mm256_mul_pd(w, _mm256_loadu_pd(p + 16)));
            a5 = _mm256_add_pd(a5, _mm256_mul_pd(w, _mm256_loadu_pd(p + 20)));
        }
        _mm256_store_pd(sums, a0);
        _mm256_store_pd(sums + 4, a1);
        _mm256_store_pd(sums + 8, a2);
        _mm256_store_pd(sums + 12, a3);
        _mm256_store_pd(sums + 16, a4);
        _mm256_store_pd(sums + 20, a5);
        _mm256_store_pd(sums + 24, _mm256_setzero_pd());
    }
};

void rowAvx2(const RotaterPlan &plan, const RotaterScratch &scratch, int y, uint8_t *out)
{
    rotateRow<Avx2Ops>(plan, scratch, y, out);
}

} // namespace

bool RotaterFourPixelsAvx2(const RotaterPlan &plan, int x, double ry, uint8_t *out)
{
    return Avx2Ops::quad(plan, x, ry, out);
}

RotaterRowFn RotaterRowAvx2()
{
    return rowAvx2;
}
