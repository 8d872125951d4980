// Draws the toolbar, indicator, tray and list images of Ombrel as PNG files.
//   ombrel_draw_icons <output directory>
// Every image is drawn here from simple shapes; the PNGs in this folder are this program's output.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// These colours are shared by the icons below. Arrow and disc edges are derived from the fill
// colour with darker(), so a colour changed here takes its edge along.
const QColor kOutline(40, 40, 48);
const QColor kPaper(250, 250, 246);
const QColor kBlue(38, 100, 190);
const QColor kRed(200, 40, 40);
const QColor kGreen(40, 150, 60);
const QColor kYellow(240, 196, 60);
const QColor kGrey(150, 150, 158);

// Sets only the pen. The brush stays as the last call left it, so a filled shape needs its own
// setBrush. Round caps reach half of `width` beyond each end of a line.
void Pen(QPainter& p, const QColor& c, qreal width = 1.5)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

/// A filled arrow from `from` to `to` with a shaft of `width` pixels.
void Arrow(QPainter& p, QPointF from, QPointF to, qreal width, const QColor& c)
{
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // Equal end points give no direction, and the division below would be by zero. Nothing is
    // drawn then, and the painter keeps its pen and brush.
    if (len <= 0)
        return;
    const QPointF u = d / len;
    // The unit vector turned by a right angle; offsets along it give the shaft and the head their
    // breadth on both sides of the axis.
    const QPointF n(-u.y(), u.x());
    // The head is as long as each barb is wide. From (16, 2) to (16, 16) with width 4, head is
    // 8.8, so the base lies at y = 7.2 and the barbs at x = 7.2 and 24.8. An arrow shorter than
    // its head would put the base behind `from`.
    const qreal head = width * 2.2;
    const QPointF base = to - u * head;
    QPolygonF poly;
    poly << from + n * width / 2 << base + n * width / 2 << base + n * head << to << base - n * head
         << base - n * width / 2 << from - n * width / 2;
    p.setPen(QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawPolygon(poly);
}

/// A sheet of paper with a folded corner, with text lines when `lines` is set.
void Page(QPainter& p, QRectF r, bool lines)
{
    // The fold is 0.3 of the width in both directions, so it keeps its 45 degree slope whatever
    // the height of the sheet.
    const qreal fold = r.width() * 0.3;
    QPolygonF sheet;
    sheet << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
          << r.bottomRight() << r.bottomLeft();
    Pen(p, kOutline, 1.2);
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    QPolygonF corner;
    corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
           << QPointF(r.right(), r.top() + fold);
    p.setBrush(QColor(215, 215, 210));
    p.drawPolygon(corner);
    if (!lines)
        return;
    Pen(p, kGrey, 1.2);
    // Starting 3 pixels below the fold keeps the text lines clear of the corner. For a page 15 by
    // 19 at top 3.5 the fold is 4.5, which gives lines at y = 11, 14.5 and 18; the next, 21.5,
    // fails the limit of 20.5.
    for (qreal y = r.top() + fold + 3; y < r.bottom() - 2; y += 3.5)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void Printer(QPainter& p)
{
    // The order gives the depth: the body covers the lower end of the incoming sheet, and the
    // outgoing sheet then covers the lower edge of the body.
    Pen(p, kOutline, 1.2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9.5, 14.5, 13, 6)); // paper coming in
    p.setBrush(QColor(120, 124, 136));
    p.drawRoundedRect(QRectF(3.5, 18.5, 25, 9), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(8.5, 24.5, 15, 6)); // paper coming out
    Pen(p, kGrey, 1);
    p.drawLine(QPointF(10.5, 27.5), QPointF(21.5, 27.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(25, 21.5), 1.3, 1.3);
}

void Circle(QPainter& p, const QColor& c)
{
    // The gradient's centre lies up and left of the disc's centre (16, 16), which puts the
    // highlight there. Points more than 16 away from it, at the lower right rim, keep the plain
    // colour.
    QRadialGradient g(QPointF(12, 11), 16);
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(1, c);
    p.setPen(QPen(c.darker(150), 1.2));
    p.setBrush(g);
    p.drawEllipse(QRectF(3, 3, 26, 26));
}

void DrawNew(QPainter& p)
{
    Page(p, QRectF(6.5, 3.5, 19, 25), false);
    // a small spark for "new"
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between radius 6 and 2.5 to make five points.
        // Since y grows downwards, subtracting a quarter turn puts the first corner at the top, at
        // (24, 2).
        const qreal a = std::numbers::pi / 5 * i - std::numbers::pi / 2;
        const qreal rad = i % 2 ? 2.5 : 6;
        star << QPointF(24 + rad * std::cos(a), 8 + rad * std::sin(a));
    }
    p.setPen(QPen(kYellow.darker(150), 1));
    p.drawPolygon(star);
}

void DrawOpen(QPainter& p)
{
    Pen(p, kOutline, 1.2);
    p.setBrush(kYellow.darker(115));
    QPolygonF back;
    back << QPointF(3.5, 8.5) << QPointF(11.5, 8.5) << QPointF(13.5, 11.5) << QPointF(25.5, 11.5)
         << QPointF(25.5, 26.5) << QPointF(3.5, 26.5);
    p.drawPolygon(back);
    // The front is drawn over the back and shares its bottom edge at y = 26.5, so the folder looks
    // open. The arrow comes last to stay on top of both.
    p.setBrush(kYellow);
    QPolygonF front;
    front << QPointF(7.5, 15.5) << QPointF(30.5, 15.5) << QPointF(25.5, 26.5) << QPointF(3.5, 26.5);
    p.drawPolygon(front);
    Arrow(p, QPointF(20, 13), QPointF(20, 2.5), 3, kGreen);
}

void DrawSave(QPainter& p)
{
    Pen(p, kOutline, 1.2);
    p.setBrush(kBlue);
    QPolygonF disk;
    disk << QPointF(4.5, 4.5) << QPointF(24.5, 4.5) << QPointF(27.5, 7.5) << QPointF(27.5, 27.5)
         << QPointF(4.5, 27.5);
    p.drawPolygon(disk);
    p.setBrush(kPaper);
    p.drawRect(QRectF(8.5, 4.5, 14, 9));
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(18.5, 6, 2.5, 6));
    p.setBrush(QColor(225, 225, 230));
    p.drawRect(QRectF(8.5, 17.5, 15, 10));
}

void DrawPortSettings(QPainter& p)
{
    // a nine-pin plug with its cable
    Pen(p, kOutline, 1.2);
    p.setBrush(QColor(190, 194, 204));
    QPolygonF shell;
    shell << QPointF(3.5, 7.5) << QPointF(28.5, 7.5) << QPointF(25.5, 19.5) << QPointF(6.5, 19.5);
    p.drawPolygon(shell);
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    // Five pins at x = 8 to 24, then four at x = 10 to 22: both rows have a pitch of 4, and the
    // second is shifted by half of it.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(8 + i * 4, 11.5), 1.2, 1.2);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(10 + i * 4, 15.5), 1.2, 1.2);
    Pen(p, kOutline, 3);
    p.drawLine(QPointF(16, 20), QPointF(16, 24));
    QPainterPath cable(QPointF(16, 24));
    cable.cubicTo(QPointF(16, 30), QPointF(26, 26), QPointF(29, 30));
    // drawPath also fills an open path, and the brush still holds the colour of the pins, so it
    // must be cleared for the cable to stay a line.
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
}

void DrawStart(QPainter& p)
{
    Circle(p, kGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPolygonF play;
    // The corners average to x = 16 and y = 16, so the triangle's centre of mass sits on the
    // centre of the disc.
    play << QPointF(12.5, 9.5) << QPointF(23, 16) << QPointF(12.5, 22.5);
    p.drawPolygon(play);
}

void DrawStop(QPainter& p)
{
    Circle(p, kRed);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11, 11, 10, 10));
}

void DrawSendFile(QPainter& p)
{
    Page(p, QRectF(3.5, 3.5, 17, 23), true);
    Arrow(p, QPointF(14, 22), QPointF(30, 22), 4, kGreen);
}

void DrawSendText(QPainter& p)
{
    Pen(p, kOutline, 1.2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 8.5, 20, 10));
    Pen(p, kOutline, 1.5);
    p.drawLine(QPointF(5.5, 11.5), QPointF(5.5, 15.5)); // the caret
    Pen(p, kGrey, 2);
    p.drawLine(QPointF(8.5, 13.5), QPointF(18.5, 13.5));
    Arrow(p, QPointF(12, 24), QPointF(30, 24), 4, kGreen);
}

void DrawRepeatInput(QPainter& p)
{
    Pen(p, kBlue, 3.5);
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. The ring
    // runs from 30 to 300 degrees and leaves a quarter open at the lower right; the head sits at
    // the 30 degree end.
    p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 270 * 16);
    // the arrow head at the open end of the ring
    p.setPen(QPen(kBlue.darker(140), 1));
    p.setBrush(kBlue);
    QPolygonF head;
    head << QPointF(20, 2.5) << QPointF(29, 9) << QPointF(19.5, 13);
    p.drawPolygon(head);
}

void DrawStep(QPainter& p, bool back)
{
    // `dir` mirrors the triangle about cx. Forward, the tip is at x = 23 with the bar from 24 to
    // 27; back, the tip is at x = 9 with the bar from 5 to 8, so the bar always stands just beyond
    // the tip.
    const qreal dir = back ? -1 : 1;
    const qreal cx = 16;
    p.setPen(QPen(kBlue.darker(140), 1));
    p.setBrush(kBlue);
    QPolygonF tri;
    tri << QPointF(cx - 7 * dir, 6) << QPointF(cx + 7 * dir, 16) << QPointF(cx - 7 * dir, 26);
    p.drawPolygon(tri);
    p.setBrush(kOutline);
    p.drawRect(QRectF(back ? 5 : 24, 6, 3, 20));
}

void DrawCopy(QPainter& p)
{
    Page(p, QRectF(3.5, 3.5, 15, 19), true);
    // The second page must follow the first, because its opaque paper hides the overlapping part.
    Page(p, QRectF(13.5, 9.5, 15, 19), true);
}

void DrawPrint(QPainter& p)
{
    Printer(p);
    Pen(p, kOutline, 1.2);
    p.setBrush(kPaper);
    // This sheet replaces the short one from Printer: it ends at y = 15.5, below that sheet's top
    // edge at 14.5, so the two join without a gap.
    p.drawRect(QRectF(9.5, 3.5, 13, 12));
    Pen(p, kGrey, 1);
    for (qreal y = 6.5; y < 15; y += 3)
        p.drawLine(QPointF(11.5, y), QPointF(20.5, y));
}

void DrawClearInput(QPainter& p)
{
    Pen(p, kOutline, 1.2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 11.5, 27, 10));
    Pen(p, kGrey, 2);
    p.drawLine(QPointF(5.5, 16.5), QPointF(17.5, 16.5));
    Pen(p, kRed, 3);
    p.drawLine(QPointF(18, 6), QPointF(29, 17));
    p.drawLine(QPointF(29, 6), QPointF(18, 17));
}

void DrawAutoScroll(QPainter& p)
{
    Page(p, QRectF(3.5, 3.5, 17, 25), true);
    Pen(p, kOutline, 1.2);
    p.setBrush(QColor(220, 222, 228));
    p.drawRect(QRectF(23.5, 3.5, 6, 25));
    p.setBrush(kGrey);
    p.drawRect(QRectF(24.5, 16.5, 4, 7));
    // The tip stops at y = 15, above the scroll bar's thumb, which begins at 16.5.
    Arrow(p, QPointF(26.5, 5), QPointF(26.5, 15), 2, kBlue);
}

void DrawLocalEcho(QPainter& p)
{
    // data going out and coming straight back
    Pen(p, kRed, 3);
    p.setBrush(Qt::NoBrush);
    QPainterPath loop(QPointF(4, 10));
    loop.lineTo(20, 10);
    // The arc starts at the top of its rectangle, (20, 10), exactly where the line before it
    // ended, so no joining segment appears. The negative sweep runs clockwise to (20, 22), and the
    // last line then meets the base of the arrow head at x = 12.
    loop.arcTo(QRectF(14, 10, 12, 12), 90, -180);
    loop.lineTo(12, 22);
    p.drawPath(loop);
    p.setPen(QPen(kRed.darker(140), 1));
    p.setBrush(kRed);
    QPolygonF head;
    head << QPointF(4, 22) << QPointF(12, 16.5) << QPointF(12, 27.5);
    p.drawPolygon(head);
}

void DrawHexMode(QPainter& p)
{
    Pen(p, kOutline, 1.2);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 6.5, 27, 19), 3, 3);
    QFont font(QStringLiteral("Sans"));
    // A size in pixels keeps the text fitted to the box whatever resolution the platform reports;
    // a point size would scale with it.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kBlue);
    p.drawText(QRectF(2.5, 6.5, 27, 19), Qt::AlignCenter, QStringLiteral("0x"));
}

void DrawPrinterTransfer(QPainter& p, bool send)
{
    Printer(p);
    if (send)
        Arrow(p, QPointF(16, 2), QPointF(16, 16), 4, kGreen);
    else
        Arrow(p, QPointF(16, 16), QPointF(16, 2), 4, kBlue);
}

void DrawAbout(QPainter& p)
{
    Circle(p, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
    p.drawRoundedRect(QRectF(14, 13.5, 4, 11), 1, 1);
}

// The coordinates here are for a canvas of 16 pixels, as in the other small images, not for the 32
// pixels of the toolbar icons.
void DrawIndicator(QPainter& p, bool send)
{
    if (send)
        Arrow(p, QPointF(8, 15), QPointF(8, 1), 4, kRed);
    else
        Arrow(p, QPointF(8, 1), QPointF(8, 15), 4, kBlue);
}

void DrawTray(QPainter& p)
{
    // a terminal screen with a prompt
    Pen(p, kOutline, 1.2);
    p.setBrush(QColor(200, 204, 214));
    p.drawRoundedRect(QRectF(1.5, 3.5, 29, 22), 3, 3);
    p.setBrush(QColor(24, 32, 48));
    p.drawRect(QRectF(4.5, 6.5, 23, 16));
    p.setBrush(QColor(200, 204, 214));
    p.drawRect(QRectF(10.5, 25.5, 11, 3));
    Pen(p, QColor(90, 220, 120), 2);
    p.drawLine(QPointF(8, 10), QPointF(12, 13.5));
    p.drawLine(QPointF(12, 13.5), QPointF(8, 17));
    p.drawLine(QPointF(14, 18), QPointF(20, 18));
}

void DrawDeleteSet(QPainter& p)
{
    Pen(p, kRed, 2.5);
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void DrawRepeatText(QPainter& p)
{
    Pen(p, kOutline, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    Pen(p, kBlue, 1);
    // Gives four lines, at y = 4.5, 7, 9.5 and 12.
    for (qreal y = 4.5; y < 13; y += 2.5)
        p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
}

void DrawRepeatHex(QPainter& p)
{
    Pen(p, kOutline, 1);
    p.setBrush(QColor(255, 236, 200));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    // a two-by-two grid of byte cells
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 110, 20));
    // Cells 4 wide at a pitch of 5.5 start at 3.5 and 9, which leaves a gap of 1.5 between them.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawRect(QRectF(3.5 + c * 5.5, 3.5 + r * 5.5, 4, 4));
}

// `name` becomes the file name without its extension. The drawing functions use absolute pixel
// coordinates and nothing scales them, so `size` must be the canvas they were laid out for.
struct Image {
    const char* name;
    int size;
    std::function<void(QPainter&)> draw;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    // Must precede the application object, which picks its platform plugin when constructed. The
    // last argument, 0, keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Not used by name, but fonts need a live QGuiApplication, and the hex_mode image draws text.
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));

    const std::vector<Image> images = {
        { "new", 32, DrawNew },
        { "open", 32, DrawOpen },
        { "save", 32, DrawSave },
        { "port_settings", 32, DrawPortSettings },
        { "start", 32, DrawStart },
        { "stop", 32, DrawStop },
        { "send_file", 32, DrawSendFile },
        { "send_text", 32, DrawSendText },
        { "repeat_input", 32, DrawRepeatInput },
        { "step_back", 32, [](QPainter& p) { DrawStep(p, true); } },
        { "step_forward", 32, [](QPainter& p) { DrawStep(p, false); } },
        { "copy", 32, DrawCopy },
        { "print", 32, DrawPrint },
        { "clear_input", 32, DrawClearInput },
        { "auto_scroll", 32, DrawAutoScroll },
        { "local_echo", 32, DrawLocalEcho },
        { "hex_mode", 32, DrawHexMode },
        { "printer_send", 32, [](QPainter& p) { DrawPrinterTransfer(p, true); } },
        { "printer_receive", 32, [](QPainter& p) { DrawPrinterTransfer(p, false); } },
        { "about", 32, DrawAbout },
        { "indicator_send", 16, [](QPainter& p) { DrawIndicator(p, true); } },
        { "indicator_receive", 16, [](QPainter& p) { DrawIndicator(p, false); } },
        { "tray", 32, DrawTray },
        { "delete_set", 16, DrawDeleteSet },
        { "repeat_text", 16, DrawRepeatText },
        { "repeat_hex", 16, DrawRepeatHex },
    };
    int failures = 0;
    for (const Image& image : images) {
        QImage canvas(image.size, image.size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels; without this fill, the areas no shape covers
        // would be garbage instead of transparent.
        canvas.fill(Qt::transparent);
        {
            // The inner block ends the painter before the canvas is saved. Each image gets a new
            // painter, so no pen, brush or font carries over from the one before.
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            image.draw(p);
        }
        const QString path = out.filePath(QLatin1String(image.name) + QStringLiteral(".png"));
        // A failed write is counted and the loop goes on, so one run names every file that could
        // not be written. The output directory is not created here.
        if (!canvas.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // Exit status 1 means at least one image is missing, as opposed to 2 for wrong arguments.
    return failures == 0 ? 0 : 1;
}
