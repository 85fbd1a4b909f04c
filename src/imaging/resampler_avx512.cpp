// AVX-512 loops of the high-quality sizer. Separate multiply and add as in every variant,
// so the bytes equal those of the scalar loops.
#include "imaging/resamplerkernels.h"

// GCC 12 reports the deliberately undefined registers inside its own AVX-512 conversion
// intrinsics (_mm512_undefined_pd) as maybe uninitialised; the warning is about the header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

namespace {

// Eight bytes as doubles: each byte v placed in the mantissa of 2^52 gives 2^52 + v exactly,
// and subtracting 2^52 leaves v (cheaper here than the integer conversion).
inline __m512d load8(const uint8_t *p)
{
    const __m512i magic = _mm512_set1_epi64(0x4330000000000000LL);
    const __m512i bits = _mm512_or_si512(_mm512_cvtepu8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))), magic);
    return _mm512_sub_pd(_mm512_castsi512_pd(bits), _mm512_castsi512_pd(magic));
}

void verticalAvx512(const uint8_t *const *rows, const double *weights, int taps, int count, double *out)
{
    int v = 0;
    for (; v + 32 <= count; v += 32) {
        __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k < taps; ++k) {
            const __m512d w = _mm512_set1_pd(weights[k]);
            const uint8_t *p = rows[k] + v;
            a0 = _mm512_add_pd(a0, _mm512_mul_pd(w, load8(p)));
            a1 = _mm512_add_pd(a1, _mm512_mul_pd(w, load8(p + 8)));
            a2 = _mm512_add_pd(a2, _mm512_mul_pd(w, load8(p + 16)));
            a3 = _mm512_add_pd(a3, _mm512_mul_pd(w, load8(p + 24)));
        }
        _mm512_storeu_pd(out + v, a0);
        _mm512_storeu_pd(out + v + 8, a1);
        _mm512_storeu_pd(out + v + 16, a2);
        _mm512_storeu_pd(out + v + 24, a3);
    }
    for (; v < count; v += 8) {
        const __mmask8 mask = count - v >= 8 ? __mmask8(0xFF) : __mmask8((1u << (count - v)) - 1);
        __m512d a = _mm512_setzero_pd();
        for (int k = 0; k < taps; ++k) {
            const __m128i bytes = _mm_maskz_loadu_epi8(mask, rows[k] + v);
            const __m512d values = _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(bytes));
            a = _mm512_add_pd(a, _mm512_mul_pd(_mm512_set1_pd(weights[k]), values));
        }
        _mm512_mask_storeu_pd(out + v, mask, a);
    }
}

} // namespace

const SizerKernelSet &SizerKernelsAvx512()
{
    static const SizerKernelSet kernels{verticalAvx512, SizerKernelsAvx2().horizontal, nullptr,
                                        nullptr};
    return kernels;
}
