// AVX2 loops of the high-quality sizer: four doubles per register, separate multiply and
// add (compiled with FMA available, but no fused operation is used: the products must be
// rounded as in the scalar loops).
#include "imaging/resamplerkernels.h"

#include <immintrin.h>

#include <cstring>
#include <utility>

namespace {

// Four bytes as doubles: each byte v placed in the mantissa of 2^52 gives 2^52 + v exactly,
// and subtracting 2^52 leaves v (fewer steps than the integer conversion).
inline __m256d load4(const uint8_t *p)
{
    int32_t bytes;
    std::memcpy(&bytes, p, 4);
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);
    const __m256i bits = _mm256_or_si256(_mm256_cvtepu8_epi64(_mm_cvtsi32_si128(bytes)), magic);
    return _mm256_sub_pd(_mm256_castsi256_pd(bits), _mm256_castsi256_pd(magic));
}

// Sixteen values of one source row times one weight, added to four sums.
inline void add16(__m256d sums[4], double weight, const uint8_t *p)
{
    const __m256d w = _mm256_set1_pd(weight);
    for (int g = 0; g < 4; ++g)
        sums[g] = _mm256_add_pd(sums[g], _mm256_mul_pd(w, load4(p + 4 * g)));
}

// The same sixteen values added to the sums of two output rows, converted once.
inline void add16Twice(__m256d a[4], double wa, __m256d b[4], double wb, const uint8_t *p)
{
    const __m256d va = _mm256_set1_pd(wa), vb = _mm256_set1_pd(wb);
    for (int g = 0; g < 4; ++g) {
        const __m256d x = load4(p + 4 * g);
        a[g] = _mm256_add_pd(a[g], _mm256_mul_pd(va, x));
        b[g] = _mm256_add_pd(b[g], _mm256_mul_pd(vb, x));
    }
}

inline void store16(double *out, const __m256d sums[4])
{
    for (int g = 0; g < 4; ++g)
        _mm256_storeu_pd(out + 4 * g, sums[g]);
}

// Values v .. count - 1 of the vertical pass.
void verticalFrom(const uint8_t *const *rows, const double *weights, int taps, int v, int count,
                  double *out)
{
    for (; v + 16 <= count; v += 16) {
        __m256d sums[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(),
                           _mm256_setzero_pd()};
        for (int k = 0; k < taps; ++k)
            add16(sums, weights[k], rows[k] + v);
        store16(out + v, sums);
    }
    for (; v + 4 <= count; v += 4) {
        __m256d a = _mm256_setzero_pd();
        for (int k = 0; k < taps; ++k)
            a = _mm256_add_pd(a, _mm256_mul_pd(_mm256_broadcast_sd(weights + k), load4(rows[k] + v)));
        _mm256_storeu_pd(out + v, a);
    }
    for (; v < count; ++v) {
        double sum = 0.0;
        for (int k = 0; k < taps; ++k)
            sum += weights[k] * double(rows[k][v]);
        out[v] = sum;
    }
}

void verticalAvx2(const uint8_t *const *rows, const double *weights, int taps, int count,
                  double *out)
{
    verticalFrom(rows, weights, taps, 0, count, out);
}

constexpr int PrefetchAhead = 192; // bytes: three cache lines

// Two output rows per pass over the source rows: the rows only the first one reads, those
// both read (each value converted once for the two), those only the second one reads. Each
// row's sums get their products in its own tap order, as in verticalAvx2.
void verticalPairAvx2(const TapPair &t, int count, double *out0, double *out1)
{
    const int f0 = t.first[0], f1 = t.first[1];
    const int e0 = f0 + t.count[0], e1 = f1 + t.count[1];
    const double *w0 = t.weights[0] - f0, *w1 = t.weights[1] - f1; // indexed by source entry
    int v = 0;
    for (; v + 16 <= count; v += 16) {
        __m256d a[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(),
                        _mm256_setzero_pd()};
        __m256d b[4] = {a[0], a[1], a[2], a[3]};
        // Each pass reads 16 bytes from each of many source rows, more streams than the
        // processor's prefetcher follows: each row's bytes a few passes ahead are asked for.
        const bool lineStart = (v & 63) == 0;
        for (int e = f0; e < f1; ++e) {
            if (lineStart)
                _mm_prefetch(reinterpret_cast<const char *>(t.rows[e] + v + PrefetchAhead),
                             _MM_HINT_T0);
            add16(a, w0[e], t.rows[e] + v);
        }
        for (int e = f1; e < e0; ++e) {
            if (lineStart)
                _mm_prefetch(reinterpret_cast<const char *>(t.rows[e] + v + PrefetchAhead),
                             _MM_HINT_T0);
            add16Twice(a, w0[e], b, w1[e], t.rows[e] + v);
        }
        for (int e = e0; e < e1; ++e) {
            if (lineStart)
                _mm_prefetch(reinterpret_cast<const char *>(t.rows[e] + v + PrefetchAhead),
                             _MM_HINT_T0);
            add16(b, w1[e], t.rows[e] + v);
        }
        store16(out0 + v, a);
        store16(out1 + v, b);
    }
    verticalFrom(t.rows + f0, t.weights[0], t.count[0], v, count, out0);
    verticalFrom(t.rows + f1, t.weights[1], t.count[1], v, count, out1);
}

// The sums of the rows of a group, eight values each.
struct GroupSums {
    __m256d s[MaxRowGroup][2];
};

// Entries first .. last - 1 of a group's source rows, added to the sums of rows Lo .. Hi (those
// that read all of them), each value converted once. w[r] is row r's weights indexed by entry.
// As in the pair loop, each row's bytes ahead are asked for at the start of a cache line.
template <int Lo, int Hi>
inline void addEntries(GroupSums &sums, const uint8_t *const *rows, const double *const *w,
                       int first, int last, int v)
{
    for (int e = first; e < last; ++e) {
        const uint8_t *p = rows[e] + v;
        if ((v & 63) == 0)
            _mm_prefetch(reinterpret_cast<const char *>(p + PrefetchAhead), _MM_HINT_T0);
        const __m256d x0 = load4(p), x1 = load4(p + 4);
        for (int r = Lo; r <= Hi; ++r) {
            const __m256d wr = _mm256_set1_pd(w[r][e]);
            sums.s[r][0] = _mm256_add_pd(sums.s[r][0], _mm256_mul_pd(wr, x0));
            sums.s[r][1] = _mm256_add_pd(sums.s[r][1], _mm256_mul_pd(wr, x1));
        }
    }
}

// The source entries between two boundaries of a group and the rows that read them all.
struct Segment {
    int first, last, lo, hi;
};

// The group's list of source rows cut where a row's taps begin or end, each piece with the
// rows that read it (a contiguous range, as the rows' taps begin and end in order).
int segmentsOf(const TapGroup &g, Segment *segments)
{
    int cuts[2 * MaxRowGroup];
    for (int r = 0; r < g.count; ++r) {
        cuts[2 * r] = g.first[r];
        cuts[2 * r + 1] = g.first[r] + g.taps[r];
    }
    for (int i = 1; i < 2 * g.count; ++i) // a handful of values: insertion sort
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j)
            std::swap(cuts[j - 1], cuts[j]);
    int pieces = 0;
    for (int i = 0; i + 1 < 2 * g.count; ++i) {
        if (cuts[i] == cuts[i + 1])
            continue;
        Segment piece{cuts[i], cuts[i + 1], -1, -1};
        for (int r = 0; r < g.count; ++r)
            if (g.first[r] <= piece.first && g.first[r] + g.taps[r] >= piece.last) {
                piece.lo = piece.lo < 0 ? r : piece.lo;
                piece.hi = r;
            }
        if (piece.lo >= 0)
            segments[pieces++] = piece;
    }
    return pieces;
}

// Up to four output rows per pass over the source rows, eight values at a time, each piece of
// the source rows added to the rows that read it. Each row's sums get their products in its
// own tap order, as in verticalAvx2.
void verticalGroupAvx2(const TapGroup &g, int count, double *const *out)
{
    Segment segments[2 * MaxRowGroup];
    const int pieces = segmentsOf(g, segments);
    const double *w[MaxRowGroup] = {};
    for (int r = 0; r < g.count; ++r)
        w[r] = g.weights[r] - g.first[r];
    int v = 0;
    for (; v + 8 <= count; v += 8) {
        GroupSums sums;
        for (auto &row : sums.s)
            row[0] = row[1] = _mm256_setzero_pd();
        for (int i = 0; i < pieces; ++i) {
            const Segment &s = segments[i];
            switch (s.lo * MaxRowGroup + s.hi) {
            case 0: addEntries<0, 0>(sums, g.rows, w, s.first, s.last, v); break;
            case 1: addEntries<0, 1>(sums, g.rows, w, s.first, s.last, v); break;
            case 2: addEntries<0, 2>(sums, g.rows, w, s.first, s.last, v); break;
            case 3: addEntries<0, 3>(sums, g.rows, w, s.first, s.last, v); break;
            case 5: addEntries<1, 1>(sums, g.rows, w, s.first, s.last, v); break;
            case 6: addEntries<1, 2>(sums, g.rows, w, s.first, s.last, v); break;
            case 7: addEntries<1, 3>(sums, g.rows, w, s.first, s.last, v); break;
            case 10: addEntries<2, 2>(sums, g.rows, w, s.first, s.last, v); break;
            case 11: addEntries<2, 3>(sums, g.rows, w, s.first, s.last, v); break;
            case 15: addEntries<3, 3>(sums, g.rows, w, s.first, s.last, v); break;
            default: break;
            }
        }
        for (int r = 0; r < g.count; ++r) {
            _mm256_storeu_pd(out[r] + v, sums.s[r][0]);
            _mm256_storeu_pd(out[r] + v + 4, sums.s[r][1]);
        }
    }
    for (int r = 0; r < g.count; ++r)
        verticalFrom(g.rows + g.first[r], g.weights[r], g.taps[r], v, count, out[r]);
}

// Clamps to 0..255 (NaN to 0: max returns its second operand then); the conversion then
// rounds half to even (its default rounding mode), as StorePixel does.
inline __m128i clampToInts(__m256d sum)
{
    return _mm256_cvtpd_epi32(
        _mm256_min_pd(_mm256_max_pd(sum, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

// Lanes 0-2 (blue, green, red) of one pixel's sums; writes exactly 3 bytes.
inline void store3(__m256d sum, uint8_t *out)
{
    const __m128i ints = clampToInts(sum);
    const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(ints, ints), _mm_setzero_si128());
    const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    out[0] = static_cast<uint8_t>(packed);
    out[1] = static_cast<uint8_t>(packed >> 8);
    out[2] = static_cast<uint8_t>(packed >> 16);
}

// Four pixels' sums as 12 bytes (the fourth lane of each dropped); writes exactly 12 bytes.
inline void store12(__m256d s0, __m256d s1, __m256d s2, __m256d s3, uint8_t *out)
{
    const __m128i lo = _mm_packus_epi32(clampToInts(s0), clampToInts(s1));
    const __m128i hi = _mm_packus_epi32(clampToInts(s2), clampToInts(s3));
    const __m128i bytes =
        _mm_shuffle_epi8(_mm_packus_epi16(lo, hi),
                         _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), bytes);
    const int tail = _mm_extract_epi32(bytes, 2);
    std::memcpy(out + 8, &tail, 4);
}

inline __m256d tap(const double *line, const int32_t *offsets, const double *weights, int k)
{
    return _mm256_mul_pd(_mm256_broadcast_sd(weights + k), _mm256_loadu_pd(line + offsets[k]));
}

// Four pixels at a time: four independent sums keep the adder busy while each waits for its
// previous addition (one pixel's sum is a chain of dependent additions).
void horizontalAvx2(const double *line, const int32_t *offsets, const double *weights, int taps,
                    int width, uint8_t *out)
{
    const std::size_t t = std::size_t(taps);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
        for (int k = 0; k < taps; ++k) {
            s0 = _mm256_add_pd(s0, tap(line, offsets, weights, k));
            s1 = _mm256_add_pd(s1, tap(line, offsets + t, weights + t, k));
            s2 = _mm256_add_pd(s2, tap(line, offsets + 2 * t, weights + 2 * t, k));
            s3 = _mm256_add_pd(s3, tap(line, offsets + 3 * t, weights + 3 * t, k));
        }
        store12(s0, s1, s2, s3, out);
        offsets += 4 * t;
        weights += 4 * t;
        out += 12;
    }
    for (; x < width; ++x) {
        __m256d s = _mm256_setzero_pd();
        for (int k = 0; k < taps; ++k)
            s = _mm256_add_pd(s, tap(line, offsets, weights, k));
        store3(s, out);
        offsets += t;
        weights += t;
        out += 3;
    }
}

const SizerKernelSet avx2Kernels{verticalAvx2, horizontalAvx2, verticalPairAvx2, verticalGroupAvx2};

} // namespace

const SizerKernelSet &SizerKernelsAvx2()
{
    return avx2Kernels;
}
