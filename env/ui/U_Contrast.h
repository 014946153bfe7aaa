// Text colours that stay readable whatever the desktop's theme, light or dark: the contrast of
// two colours as the Web Content Accessibility Guidelines (WCAG 2) measure it, and a colour
// moved just far enough towards black or white to reach a contrast.
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// What WCAG 2 (level AA) asks of normal text against its background.
inline constexpr double Readable_Contrast = 4.5;

// From 1 (the same luminance) to 21 (black on white); the order of the two does not matter.
double Contrast_Ratio(const QColor& a, const QColor& b);

// wanted itself when it reads well enough on background; otherwise wanted mixed with black or
// white (whichever stands out more from background), no further than needed, so that a red stays
// a red. Where not even black or white reaches the ratio, the better of the two.
QColor Readable_On(const QColor& wanted, const QColor& background,
                   double ratio = Readable_Contrast);

// The colour the user sees behind widget: its own background where it fills one, otherwise
// what its parents paint there. That is often not the palette's Window colour: a style paints
// tab pages, frames and fields lighter or darker than the window.
QColor Painted_Behind(const QWidget* widget);

// Paints widget's text in wanted, made readable on Painted_Behind(widget); again whenever the
// theme, the style or the widget's place changes. A role is read from the parent's palette, so
// it follows the theme. A second call replaces the wanted colour.
void Keep_Readable(QWidget* widget, const QColor& wanted);
void Keep_Readable(QWidget* widget, QPalette::ColorRole wanted);
