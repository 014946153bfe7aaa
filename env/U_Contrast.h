// Text colours that stay readable whatever the desktop's theme, light or dark: the contrast of
// two colours as the Web Content Accessibility Guidelines (WCAG 2) measure it, and a colour
// moved just far enough towards black or white to reach a contrast.
#pragma once

#include <QColor>

// What WCAG 2 (level AA) asks of normal text against its background.
inline constexpr double Readable_Contrast = 4.5;

// From 1 (the same luminance) to 21 (black on white); the order of the two does not matter.
double Contrast_Ratio(const QColor& a, const QColor& b);

// wanted itself when it reads well enough on background; otherwise wanted mixed with black or
// white (whichever stands out more from background), no further than needed, so that a red stays
// a red. Where not even black or white reaches the ratio, the better of the two.
QColor Readable_On(const QColor& wanted, const QColor& background,
                   double ratio = Readable_Contrast);
