// fennatrope-make-icons: draws the agent's icon and writes the files made from it.
//
//   fennatrope-make-icons OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/hicolor/<n>x<n>/apps/fennatrope-agent.png for the usual hicolor sizes, the
// same drawing as OUTPUT_FOLDER/hicolor/scalable/apps/fennatrope-agent.svg, and
// OUTPUT_FOLDER/fennatrope-agent.jpg, the About box's picture. The repository keeps the output in
// data/icons; rerun this (the build target "icons") after changing the drawing.
//
// The icon: a rounded square in a teal-to-blue gradient holding a white bell, with an orange dot
// for "something new".

#include <QByteArray>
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

const QColor Tile_Top(0x2a, 0xa6, 0x9f), Tile_Bottom(0x1d, 0x4e, 0x89);
const QColor Bell(0xfb, 0xfb, 0xf7), Dot(0xf5, 0x9e, 0x1b);

// How a shape is filled: the tile's top-to-bottom gradient, or a plain colour.
struct T_Shape {
    QPainterPath Path;
    bool Tile_Gradient = false;
    QColor Colour;
};

// The icon as outlines in a unit square, back to front: the bitmaps and the SVG are both drawn
// from this list, so they cannot drift apart.
std::vector<T_Shape> Icon_Shapes() {
    std::vector<T_Shape> shapes;
    auto add = [&](QPainterPath path, bool tile, QColor colour = {}) {
        shapes.push_back({std::move(path), tile, colour});
    };
    QPainterPath path;

    // Background tile.
    path.addRoundedRect(QRectF(0.03, 0.03, 0.94, 0.94), 0.2, 0.2);
    add(path, true);

    // Knob on top.
    path = {};
    path.addEllipse(QPointF(0.5, 0.225), 0.045, 0.045);
    add(path, false, Bell);
    // Body: a dome that flares out towards the rim.
    path = {};
    path.moveTo(0.23, 0.68);
    path.cubicTo(0.30, 0.62, 0.31, 0.55, 0.31, 0.46);
    path.cubicTo(0.31, 0.34, 0.39, 0.255, 0.50, 0.255);
    path.cubicTo(0.61, 0.255, 0.69, 0.34, 0.69, 0.46);
    path.cubicTo(0.69, 0.55, 0.70, 0.62, 0.77, 0.68);
    path.closeSubpath();
    add(path, false, Bell);
    // Rim.
    path = {};
    path.addRoundedRect(QRectF(0.20, 0.665, 0.60, 0.065), 0.03, 0.03);
    add(path, false, Bell);
    // Clapper below the rim.
    path = {};
    path.addEllipse(QPointF(0.5, 0.765), 0.065, 0.055);
    add(path, false, Bell);

    // The "new" dot, ringed in the tile's own gradient so that it stands off the bell.
    path = {};
    path.addEllipse(QPointF(0.72, 0.29), 0.125, 0.125);
    add(path, true);
    path = {};
    path.addEllipse(QPointF(0.72, 0.29), 0.095, 0.095);
    add(path, false, Dot);
    return shapes;
}

// Draws the icon into a square of side pixels at the painter's origin. All geometry is in
// fractions of the side, so every size is the same drawing.
void Draw_Icon(QPainter& p, double side) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.save();
    p.scale(side, side);
    p.setPen(Qt::NoPen);
    QLinearGradient tile(0.0, 0.0, 0.0, 1.0);
    tile.setColorAt(0.0, Tile_Top);
    tile.setColorAt(1.0, Tile_Bottom);
    for (const T_Shape& shape : Icon_Shapes()) {
        if (shape.Tile_Gradient)
            p.setBrush(tile);
        else
            p.setBrush(shape.Colour);
        p.drawPath(shape.Path);
    }
    p.restore();
}

// The same drawing as an SVG document of side units, for the hicolor theme's scalable folder.
QByteArray Icon_Svg(int side) {
    auto number = [side](double v) { return QByteArray::number(v * side, 'g', 6); };
    auto point = [&](const QPainterPath::Element& e) { return number(e.x) + ' ' + number(e.y); };
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                     QByteArray::number(side) + "\" height=\"" + QByteArray::number(side) +
                     "\" viewBox=\"0 0 " + QByteArray::number(side) + ' ' +
                     QByteArray::number(side) + "\">\n";
    svg += "  <defs>\n    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" "
           "y1=\"0\" x2=\"0\" y2=\"" +
           QByteArray::number(side) + "\">\n";
    svg += "      <stop offset=\"0\" stop-color=\"" + Tile_Top.name().toLatin1() + "\"/>\n";
    svg += "      <stop offset=\"1\" stop-color=\"" + Tile_Bottom.name().toLatin1() + "\"/>\n";
    svg += "    </linearGradient>\n  </defs>\n";
    for (const T_Shape& shape : Icon_Shapes()) {
        QByteArray d;
        const QPainterPath& path = shape.Path;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (!d.isEmpty())
                d += ' ';
            if (e.isMoveTo()) {
                d += 'M' + point(e);
            } else if (e.isLineTo()) {
                d += 'L' + point(e);
            } else if (e.isCurveTo()) {
                // A curve's two control points follow it as data elements.
                d += 'C' + point(e) + ' ' + point(path.elementAt(i + 1)) + ' ' +
                     point(path.elementAt(i + 2));
                i += 2;
            }
        }
        const QByteArray fill =
            shape.Tile_Gradient ? QByteArray("url(#tile)") : shape.Colour.name().toLatin1();
        svg += "  <path fill=\"" + fill + "\" d=\"" + d + " Z\"/>\n";
    }
    return svg + "</svg>\n";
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
    const QString svg = folder + "/hicolor/scalable/apps/fennatrope-agent.svg";
    QFile svg_file(svg);
    if (!QDir(folder).mkpath("hicolor/scalable/apps") || !svg_file.open(QIODevice::WriteOnly) ||
        svg_file.write(Icon_Svg(256)) < 0 || !svg_file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg));
        ok = false;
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
