// fennatrope-make-icons: draws the agent's icon and writes the files made from it.
//
//   fennatrope-make-icons OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/hicolor/<n>x<n>/apps/fennatrope-agent.png for the usual hicolor sizes and
// OUTPUT_FOLDER/fennatrope-agent.jpg, the About box's picture. The repository keeps the output in
// data/icons; rerun this (the build target "icons") after changing the drawing.
//
// The icon: a rounded square in a teal-to-blue gradient holding a white bell, with an orange dot
// for "something new".

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// Draws the icon into a square of side pixels at the painter's origin. All geometry is in
// fractions of the side, so every size is the same drawing.
void Draw_Icon(QPainter& p, double side) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.save();
    p.scale(side, side);
    p.setPen(Qt::NoPen);

    // Background tile.
    QLinearGradient tile(0.0, 0.0, 0.0, 1.0);
    tile.setColorAt(0.0, QColor(0x2a, 0xa6, 0x9f));
    tile.setColorAt(1.0, QColor(0x1d, 0x4e, 0x89));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0.03, 0.03, 0.94, 0.94), 0.2, 0.2);

    const QColor bell(0xfb, 0xfb, 0xf7);
    p.setBrush(bell);
    // Knob on top.
    p.drawEllipse(QPointF(0.5, 0.225), 0.045, 0.045);
    // Body: a dome that flares out towards the rim.
    QPainterPath body;
    body.moveTo(0.23, 0.68);
    body.cubicTo(0.30, 0.62, 0.31, 0.55, 0.31, 0.46);
    body.cubicTo(0.31, 0.34, 0.39, 0.255, 0.50, 0.255);
    body.cubicTo(0.61, 0.255, 0.69, 0.34, 0.69, 0.46);
    body.cubicTo(0.69, 0.55, 0.70, 0.62, 0.77, 0.68);
    body.closeSubpath();
    p.drawPath(body);
    // Rim.
    p.drawRoundedRect(QRectF(0.20, 0.665, 0.60, 0.065), 0.03, 0.03);
    // Clapper below the rim.
    p.drawEllipse(QPointF(0.5, 0.765), 0.065, 0.055);

    // The "new" dot, ringed in the tile's own gradient so that it stands off the bell.
    p.setBrush(tile);
    p.drawEllipse(QPointF(0.72, 0.29), 0.125, 0.125);
    p.setBrush(QColor(0xf5, 0x9e, 0x1b));
    p.drawEllipse(QPointF(0.72, 0.29), 0.095, 0.095);
    p.restore();
}

QImage Render(int side, const QColor& background) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter p(&image);
    Draw_Icon(p, side);
    p.end();
    return image;
}

bool Write_Jpeg(const QImage& picture, const QString& path, int quality) {
    QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fennatrope-make-icons OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString sub = QStringLiteral("hicolor/%1x%1/apps").arg(side);
        const QString path = folder + "/" + sub + "/fennatrope-agent.png";
        if (!QDir(folder).mkpath(sub) || !Render(side, Qt::transparent).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    // JPEG has no transparency: the picture sits on the near-white of a tab page in the
    // default (Fusion) style, where the About box shows it.
    const QString jpeg = folder + "/fennatrope-agent.jpg";
    if (!Write_Jpeg(Render(96, QColor(0xfb, 0xfb, 0xfb)), jpeg, 92)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(jpeg));
        ok = false;
    }
    return ok ? 0 : 1;
}
