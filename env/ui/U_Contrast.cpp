#include "U_Contrast.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <variant>
#include <vector>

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

namespace {

// The colour of most pixels: the background, when a frame's line or a gradient's edge crosses
// the area.
QColor Most_Common_Colour(const QImage& image) {
    std::unordered_map<QRgb, int> counts;
    QRgb best = 0;
    int best_count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int count = ++counts[line[x]];
            if (count > best_count) {
                best_count = count;
                best = line[x];
            }
        }
    }
    return QColor::fromRgb(best);
}

// Holds what Keep_Readable was asked for and recolours the widget when its surroundings change.
class T_Readable_Text : public QObject {
public:
    explicit T_Readable_Text(QWidget* widget) : QObject(widget), Widget(widget) {
        setObjectName(QStringLiteral("Readable_Text"));
        widget->installEventFilter(this);
    }

    std::variant<QColor, QPalette::ColorRole> Wanted;

    void Apply() {
        Pending = false;
        QColor wanted;
        if (const auto* role = std::get_if<QPalette::ColorRole>(&Wanted)) {
            const QWidget* parent = Widget->parentWidget();
            wanted = (parent ? parent->palette() : QApplication::palette(Widget)).color(*role);
        } else {
            wanted = std::get<QColor>(Wanted);
        }
        const QColor colour = Readable_On(wanted, Painted_Behind(Widget));
        QPalette palette = Widget->palette();
        const QPalette::ColorRole role = Widget->foregroundRole();
        if (palette.isBrushSet(QPalette::Active, role) && palette.color(role) == colour)
            return;
        palette.setColor(role, colour);
        Applying = true;
        Widget->setPalette(palette);
        Applying = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        // A widget learns that it shows before its parents have laid out their panes: again
        // once they have.
        case QEvent::Show:
        case QEvent::ParentChange:
            Apply();
            Apply_Later();
            break;
        // A new theme or style reaches the widgets one by one: the parents may not have it yet.
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            if (!Applying)
                Apply_Later();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* Widget;
    bool Applying = false;
    bool Pending = false;

    void Apply_Later() {
        if (Pending)
            return;
        Pending = true;
        QMetaObject::invokeMethod(
            this, [this] { Apply(); }, Qt::QueuedConnection);
    }
};

void Keep(QWidget* widget, std::variant<QColor, QPalette::ColorRole> wanted) {
    auto* keeper = dynamic_cast<T_Readable_Text*>(
        widget->findChild<QObject*>(QStringLiteral("Readable_Text"), Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new T_Readable_Text(widget);
    keeper->Wanted = wanted;
    keeper->Apply();
}

} // namespace

QColor Painted_Behind(const QWidget* widget) {
    const QBrush own = widget->palette().brush(widget->backgroundRole());
    if (widget->autoFillBackground() && own.style() == Qt::SolidPattern && own.isOpaque())
        return own.color();
    if (widget->isWindow() || widget->size().isEmpty())
        return widget->palette().color(QPalette::Window);
    // The parents one over the other, each without its children, from the window down: what
    // the widget is painted on, without the widget itself.
    std::vector<QWidget*> parents;
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        parents.insert(parents.begin(), parent);
        if (parent->isWindow())
            break;
    }
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(parents.front()->palette().color(QPalette::Window));
    QPainter painter(&image);
    for (QWidget* parent : parents) {
        const QRect area(widget->mapTo(parent, QPoint(0, 0)), widget->size());
        parent->render(&painter, QPoint(0, 0), QRegion(area),
                       parent->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    }
    painter.end();
    return Most_Common_Colour(image);
}

void Keep_Readable(QWidget* widget, const QColor& wanted) {
    Keep(widget, wanted);
}

void Keep_Readable(QWidget* widget, QPalette::ColorRole wanted) {
    Keep(widget, wanted);
}
