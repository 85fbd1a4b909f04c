// The scalar variant of the rotater's inner loops (also what SSE2 processors run) and the
// choice of variant.
#include "imaging/rotaterkernels.h"

#include "imaging/rotaterrow.h"
#include "imaging/rotatersine.h"

#include <numbers>

namespace {

struct ScalarOps {
    // args[t] = (origin - (first + t)) / step for t = 0..7 (no division when step is 1).
    static void arguments8(double origin, int first, double step, double *args)
    {
        for (int t = 0; t < 8; ++t)
            args[t] = step == 1.0 ? origin - (first + t) : (origin - (first + t)) / step;
    }

    // w[i] = Sinc(a) * Lorentz(a / locus) for a = args[i], with the sine exact or fast.
    static void weights(const double *args, int n, double locus, bool exactSine, double *w)
    {
        for (int i = 0; i < n; ++i) {
            const double a = args[i];
            double sinc = 1.0;
            if (a != 0.0) {
                const double pa = std::numbers::pi * a;
                sinc = (exactSine ? std::sin(pa) : rotatersine::Sin(pa)) / pa;
            }
            const double u = locus == 1.0 ? a : a / locus; // a / 1 is a
            w[i] = sinc * (1.0 / (u * u + 1.0));
        }
    }

    static void divide(double *w, int n, double sum)
    {
        for (int i = 0; i < n; ++i)
            w[i] /= sum;
    }

    static void columnSums(const uint8_t *const *rows, const double *w, int nRows, int count, double *sums)
    {
        for (int v = 0; v < count; ++v) {
            double sum = 0.0;
            for (int t = 0; t < nRows; ++t)
                sum += w[t] * double(rows[t][v]);
            sums[v] = sum;
        }
    }

    static void combine(const double *sums, const double *w, int cols, uint8_t *out)
    {
        double b = 0.0, g = 0.0, r = 0.0;
        for (int k = 0; k < cols; ++k) {
            b += w[k] * sums[3 * k];
            g += w[k] * sums[3 * k + 1];
            r += w[k] * sums[3 * k + 2];
        }
        StorePixel(r, g, b, out);
    }
};

void rowScalar(const RotaterPlan &plan, const RotaterScratch &scratch, int y, uint8_t *out)
{
    rotateRow<ScalarOps>(plan, scratch, y, out);
}

} // namespace

RotaterRowFn RotaterRowScalar()
{
    return rowScalar;
}

RotaterRowFn RotaterRow(SimdLevel level)
{
    switch (level) {
    case SimdLevel::AVX512:
        return RotaterRowAvx512();
    case SimdLevel::AVX2:
        return RotaterRowAvx2();
    case SimdLevel::SSE2:
    case SimdLevel::Scalar:
        break;
    }
    return RotaterRowScalar();
}
