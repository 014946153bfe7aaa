#include "U_Program_Icon.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The sizes the desktop asks for most: menus and trays (16 to 32), task bars and the About box.
constexpr int Icon_Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// A bell on a fern-green tile with an amber dot: "something new is waiting". Drawn on a 256-unit
// grid and scaled, so every size is sharp; small sizes get a bolder outline to stay readable.
void Paint_Icon(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(0x43, 0xa0, 0x47));
    tile.setColorAt(1, QColor(0x1b, 0x5e, 0x20));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 52, 52);

    QPainterPath bell;
    bell.moveTo(128, 44);
    bell.cubicTo(84, 44, 70, 84, 70, 118);
    bell.lineTo(70, 160);
    bell.lineTo(50, 184);
    bell.lineTo(206, 184);
    bell.lineTo(186, 160);
    bell.lineTo(186, 118);
    bell.cubicTo(186, 84, 172, 44, 128, 44);
    bell.closeSubpath();
    p.setBrush(Qt::white);
    if (size <= 24)
        p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bell);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(128, 202), 22, 22);

    p.setBrush(QColor(0xff, 0xb3, 0x00));
    p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 10));
    p.drawEllipse(QPointF(190, 66), 34, 34);
}

QImage Icon_Image(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Paint_Icon(p, size);
    return image;
}

QIcon Make_Icon() {
    // A committed image set in the resources wins over the drawing.
    QIcon icon;
    for (int size : Icon_Sizes) {
        const QString file =
            QStringLiteral(":/icons/hicolor/%1x%1/apps/fennatrope-agent.png").arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    if (!icon.isNull())
        return icon;
    for (int size : Icon_Sizes)
        icon.addPixmap(QPixmap::fromImage(Icon_Image(size)));
    return icon;
}

} // namespace

QIcon Program_Icon() {
    static const QIcon icon = Make_Icon();
    return icon;
}
