// The sine of the rotater's fast path, the same sequence of operations in every instruction
// set so all variants give the same bits. The argument is reduced by the nearest multiple q
// of pi/2, with pi/2 split into four parts (the first three have at most 25 significant
// bits, so q times each of them is exact for the small q of kernel arguments); then
// sin x = +-sin r or +-cos r by the quadrant q mod 4, with r in [-pi/4, pi/4]:
// sin r = r + r^3 S(r^2) and cos r = 1 - r^2/2 + r^4 C(r^2) from their Taylor series (up to
// r^17 and r^16; the next terms stay below 1e-19 on [-pi/4, pi/4], far below one unit in
// the last place). Separate
// multiplies and adds, no fused operations. Accurate to one unit in the last place for the
// arguments of the kernel (|x| below a few hundred).
#pragma once

namespace rotatersine {

inline constexpr double TwoOverPi = 0.636619772367581343075535053490;
inline constexpr double HalfPiA = 3.1415926218032836914 / 2;
inline constexpr double HalfPiB = 3.1786509424591713469e-08 / 2;
inline constexpr double HalfPiC = 1.2246467864107188502e-16 / 2;
inline constexpr double HalfPiD = 1.2736634327021899816e-24 / 2;

// Taylor coefficients, highest first: sin from r^17 down to r^3, cos from r^16 down to r^4.
inline constexpr double SinCoeff[] = {1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0};
inline constexpr double CosCoeff[] = {1.0 / 20922789888000.0, -1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0, 1.0 / 40320.0, -1.0 / 720.0, 1.0 / 24.0};
inline constexpr int SinCount = sizeof(SinCoeff) / sizeof(SinCoeff[0]);
inline constexpr int CosCount = sizeof(CosCoeff) / sizeof(CosCoeff[0]);

// The scalar form; the SIMD variants repeat exactly these steps lane by lane.
static inline double Sin(double x)
{
    const double q = __builtin_rint(x * TwoOverPi);
    double r = x - q * HalfPiA;
    r = r - q * HalfPiB;
    r = r - q * HalfPiC;
    r = r - q * HalfPiD;
    const double s = r * r;
    double ps = SinCoeff[0];
    for (int i = 1; i < SinCount; ++i)
        ps = ps * s + SinCoeff[i];
    double pc = CosCoeff[0];
    for (int i = 1; i < CosCount; ++i)
        pc = pc * s + CosCoeff[i];
    const double sine = r + (r * s) * ps;
    const double cosine = 1.0 + (s * -0.5 + (s * s) * pc);
    const long long quadrant = static_cast<long long>(q) & 3;
    const double result = (quadrant & 1) ? cosine : sine;
    return (quadrant & 2) ? -result : result;
}

} // namespace rotatersine
