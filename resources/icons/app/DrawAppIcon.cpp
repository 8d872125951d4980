// Draws the application icon: de.haldor.Ombrel.svg and PNGs of 16 to 256 pixels.
//   ombrel_draw_app_icon <output directory>
// The SVG and the PNGs come from one list of shapes on a 64-unit grid, so that they always
// agree; below 48 pixels the fine parts (the text line, the connector pins) are left out so
// that the small sizes stay crisp.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

enum class Kind { RoundRect, Polygon, Polyline, Circle };

struct Shape {
    Kind kind;
    std::vector<QPointF> points; // RoundRect: top-left and size; Circle: centre and (radius, 0)
    qreal radius = 0; // corner radius, or the stroke width of a polyline
    QColor colour;
    bool fine = false; // left out below 48 pixels
};

const QColor kCase(31, 59, 87);
const QColor kScreen(244, 247, 250);
const QColor kBlue(29, 79, 216);
const QColor kRed(216, 29, 29);

std::vector<Shape> IconShapes()
{
    return {
        // A terminal screen in its case...
        { Kind::RoundRect, { { 4, 5 }, { 56, 42 } }, 6, kCase },
        { Kind::RoundRect, { { 9, 10 }, { 46, 32 } }, 2, kScreen },
        // ...with a prompt, the cursor and a line of received text...
        { Kind::Polyline, { { 15, 17 }, { 22, 22.5 }, { 15, 28 } }, 4, kBlue },
        { Kind::RoundRect, { { 25, 25 }, { 11, 4 } }, 0.5, kRed },
        { Kind::RoundRect, { { 15, 34 }, { 30, 3 } }, 1, kBlue, true },
        // ...and the plug of a serial cable below it.
        { Kind::RoundRect, { { 29, 46 }, { 6, 5 } }, 0, kCase },
        { Kind::Polygon, { { 16, 50 }, { 48, 50 }, { 44, 60 }, { 20, 60 } }, 0, kCase },
        { Kind::Circle, { { 24, 54.5 }, { 1.4, 0 } }, 0, kScreen, true },
        { Kind::Circle, { { 29.3, 54.5 }, { 1.4, 0 } }, 0, kScreen, true },
        { Kind::Circle, { { 34.7, 54.5 }, { 1.4, 0 } }, 0, kScreen, true },
        { Kind::Circle, { { 40, 54.5 }, { 1.4, 0 } }, 0, kScreen, true },
    };
}

std::string Num(qreal v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Svg(const std::vector<Shape>& shapes)
{
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                      "viewBox=\"0 0 64 64\">\n";
    for (const Shape& s : shapes) {
        const std::string colour = s.colour.name().toStdString();
        switch (s.kind) {
        case Kind::RoundRect:
            out += "  <rect x=\"" + Num(s.points[0].x()) + "\" y=\"" + Num(s.points[0].y())
                + "\" width=\"" + Num(s.points[1].x()) + "\" height=\"" + Num(s.points[1].y())
                + "\" rx=\"" + Num(s.radius) + "\" fill=\"" + colour + "\"/>\n";
            break;
        case Kind::Polygon:
        case Kind::Polyline: {
            std::string pts;
            for (const QPointF& p : s.points)
                pts += (pts.empty() ? "" : " ") + Num(p.x()) + "," + Num(p.y());
            if (s.kind == Kind::Polygon)
                out += "  <polygon points=\"" + pts + "\" fill=\"" + colour + "\"/>\n";
            else
                out += "  <polyline points=\"" + pts + "\" fill=\"none\" stroke=\"" + colour
                    + "\" stroke-width=\"" + Num(s.radius)
                    + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
            break;
        }
        case Kind::Circle:
            out += "  <circle cx=\"" + Num(s.points[0].x()) + "\" cy=\"" + Num(s.points[0].y())
                + "\" r=\"" + Num(s.points[1].x()) + "\" fill=\"" + colour + "\"/>\n";
            break;
        }
    }
    return out + "</svg>\n";
}

QImage Png(const std::vector<Shape>& shapes, int size)
{
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    for (const Shape& s : shapes) {
        if (s.fine && size < 48)
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(s.colour);
        switch (s.kind) {
        case Kind::RoundRect:
            p.drawRoundedRect(
                QRectF(s.points[0], QSizeF(s.points[1].x(), s.points[1].y())), s.radius, s.radius);
            break;
        case Kind::Polygon:
            p.drawPolygon(QPolygonF(QList<QPointF>(s.points.begin(), s.points.end())));
            break;
        case Kind::Polyline:
            // Thicker at the small sizes, where a 4-unit stroke would be a pixel.
            p.setPen(QPen(s.colour, size < 48 ? s.radius * 1.4 : s.radius, Qt::SolidLine,
                Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF(QList<QPointF>(s.points.begin(), s.points.end())));
            break;
        case Kind::Circle:
            p.drawEllipse(s.points[0], s.points[1].x(), s.points[1].x());
            break;
        }
    }
    return canvas;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const std::vector<Shape> shapes = IconShapes();

    int failures = 0;
    QFile svg(out.filePath(QStringLiteral("de.haldor.Ombrel.svg")));
    const std::string text = Svg(shapes);
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || svg.write(text.data(), static_cast<qint64>(text.size()))
            != static_cast<qint64>(text.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        ++failures;
    }
    for (const int size : { 16, 32, 48, 64, 128, 256 }) {
        const QString path = out.filePath(QStringLiteral("%1.png").arg(size));
        if (!Png(shapes, size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
