#include "U_Agent_Icon.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRectF>

#include <algorithm>

// Outside any namespace, as the resource macro requires.
static void Init_Icon_Resources() {
    Q_INIT_RESOURCE(icons);
}

namespace {

// The sizes of the committed set in data/icons (drawn by tools/Make_Icons.cpp).
constexpr int Icon_Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

constexpr int Largest_Badge_Count = 99;

QString Icon_File(int size) {
    return QStringLiteral(":/icons/hicolor/%1x%1/apps/fennatrope-agent.png").arg(size);
}

QIcon Make_Icon() {
    // The icons live in this static library's resources, which only register when asked to.
    Init_Icon_Resources();
    QIcon icon;
    for (int size : Icon_Sizes)
        icon.addFile(Icon_File(size), QSize(size, size));
    return icon;
}

// Keeps the shape (alpha) and drops the colour, as desktops draw an inactive program.
void Grey_Out(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
}

// A red pill with white figures, sized by the icon so that every size shows the same drawing.
void Draw_Badge(QImage& image, const QString& text) {
    const double side = image.width();
    const double height = std::max(8.0, side * 0.56);
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(6, static_cast<int>(height * 0.78)));
    // Wide texts ("99+") shrink until the pill fits the icon's width.
    double text_width = QFontMetricsF(font).horizontalAdvance(text);
    while (text_width + height * 0.4 > side && font.pixelSize() > 5) {
        font.setPixelSize(font.pixelSize() - 1);
        text_width = QFontMetricsF(font).horizontalAdvance(text);
    }
    const double width = std::min(side, std::max(height, text_width + height * 0.4));
    const double ring = std::max(1.0, side / 32.0);
    const QRectF pill(side - width + ring / 2, side - height + ring / 2, width - ring,
                      height - ring);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The white ring keeps the badge apart from the tile and from a red panel.
    painter.setPen(QPen(Qt::white, ring));
    painter.setBrush(QColor(0xd3, 0x2f, 0x2f));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
}

} // namespace

QIcon Agent_Icon() {
    static const QIcon icon = Make_Icon();
    return icon;
}

QString Badge_Text(int unseen_count) {
    if (unseen_count <= 0)
        return {};
    if (unseen_count > Largest_Badge_Count)
        return QStringLiteral("%1+").arg(Largest_Badge_Count);
    return QString::number(unseen_count);
}

QIcon Status_Icon(bool online, int unseen_count) {
    const QString badge = Badge_Text(unseen_count);
    if (online && badge.isEmpty())
        return Agent_Icon();
    Init_Icon_Resources();
    QIcon icon;
    for (int size : Icon_Sizes) {
        QImage image = QImage(Icon_File(size)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!online)
            Grey_Out(image);
        if (!badge.isEmpty())
            Draw_Badge(image, badge);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
