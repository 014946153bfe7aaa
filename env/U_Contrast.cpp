#include "U_Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// sRGB channel to linear light, as WCAG 2 defines relative luminance.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double t) {
    auto channel = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    const QColor f = from.toRgb();
    const QColor g = to.toRgb();
    return QColor(channel(f.red(), g.red()), channel(f.green(), g.green()),
                  channel(f.blue(), g.blue()));
}

} // namespace

double Contrast_Ratio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable_On(const QColor& wanted, const QColor& background, double ratio) {
    if (Contrast_Ratio(wanted, background) >= ratio)
        return wanted;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor extreme =
        Contrast_Ratio(black, background) >= Contrast_Ratio(white, background) ? black : white;
    // The contrast grows steadily on the way to the extreme: halve the way until the nearest
    // colour that reaches the ratio is found.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 16; ++i) {
        const double middle = (low + high) / 2;
        if (Contrast_Ratio(Mix(wanted, extreme, middle), background) >= ratio)
            high = middle;
        else
            low = middle;
    }
    return Mix(wanted, extreme, high);
}
