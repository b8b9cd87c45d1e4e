/*
 * Limits the requested window scale by the tighter display dimension, then turns lengths into
 * whole units at that scale.
 */
#include "app/WindowScale.h"

#include <algorithm>
#include <cmath>

#include "app/Settings.h"

double ChooseWindowScale(double requested, int usableWidth, int usableHeight) {
    const double wanted = requested > 0 ? requested : 1.0;
    if (usableWidth <= 0 || usableHeight <= 0)
        return wanted;
    // With 1280 x 700 usable, height decides: 660 / 720 is 0.917, which steps down to 0.9.
    const double fit =
        std::min(static_cast<double>(usableWidth) / PlayAreaWidth,
                 static_cast<double>(usableHeight - TitleBarAllowance) / PlayAreaHeight);
    // Down to a whole step, with a little slack so that 0.95 stays 0.95.
    const double fitStep = std::floor(fit * ScaleSteps + 1e-9) / ScaleSteps;
    return std::clamp(std::min(wanted, fitStep), MinScale, MaxScale);
}

int ScaledSize(int size, double scale) {
    // Rounding keeps a product just under a whole number from losing a unit.
    return std::max(1, static_cast<int>(std::lround(size * scale)));
}
