#include "outdat/sail_cosine.hpp"

#include <cmath>
#include <limits>

namespace casegen {

namespace {

// pi/2 in three parts of 33 bits each, so that k * part is exact for the
// quotients met here, and the remainder keeps full double precision.
constexpr double pio2_1 = 1.57079632673412561417e+00;
constexpr double pio2_2 = 6.07710050630396597660e-11;
constexpr double pio2_3 = 2.02226624871116645580e-21;
constexpr double two_over_pi = 6.36619772367581382433e-01;

// Series for |r| <= pi/4; the terms left out are far below double rounding.
double cos_series(double r) {
    double r2 = r * r;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 2; n <= 26; n += 2) {
        term *= -r2 / (static_cast<double>(n - 1) * static_cast<double>(n));
        sum += term;
    }
    return sum;
}

double sin_series(double r) {
    double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 3; n <= 27; n += 2) {
        term *= -r2 / (static_cast<double>(n - 1) * static_cast<double>(n));
        sum += term;
    }
    return sum;
}

}  // namespace

float single_cosine(float angle) {
    double x = std::fabs(static_cast<double>(angle));
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    double k = std::nearbyint(x * two_over_pi);
    double r = ((x - k * pio2_1) - k * pio2_2) - k * pio2_3;
    double result = 0.0;
    switch (static_cast<long long>(std::fmod(k, 4.0))) {
    case 0: result = cos_series(r); break;
    case 1: result = -sin_series(r); break;
    case 2: result = -cos_series(r); break;
    default: result = sin_series(r); break;
    }
    return static_cast<float>(result);
}

float heeled_sail_centre_y(float ycsail0, float heel_degrees) {
    const float pi = 3.14159274f;  // arccos(-1) in single precision
    float per_degree = pi / 180.0f;
    float angle = per_degree * heel_degrees;
    return ycsail0 * single_cosine(angle);
}

}  // namespace casegen
