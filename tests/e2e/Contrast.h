#pragma once
// The luminance contrast ratio of two colours (1 for the same colour, 21 for black on
// white), the measure both legibility checks use; below 2 a short label cannot be read on
// a phone.
#include <algorithm>
#include <cmath>

namespace e2e {

inline constexpr double kLeastContrast = 2.0;

inline double Luminance(double r, double g, double b) {
    auto lin = [](double x) { return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

inline double ContrastRatio(double la, double lb) {
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

}  // namespace e2e
