// Where the display paints its characters, on a real X server (ctest runs this at a device
// pixel ratio of 1 and of 2): every glyph, colour change and find highlight must sit at its
// column of the font's own fractional grid, or text after a colour change covers what came
// before it.
#include "display/ui/CFindBar.h"
#include "display/ui/COmbrelView.h"
#include "ui/CMainFrame.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <optional>

using namespace ombrel;

namespace {

// Left and right ink edges (logical pixels) of the pixels that pass `pick`, in one row band.
struct Ink {
    double left = 1e9;
    double right = -1e9;
    bool Found() const { return right >= left; }
};

Ink FindInk(const QImage& image, int top, int bottom, const std::function<bool(QColor)>& pick,
    double from = 0)
{
    const double dpr = image.devicePixelRatio();
    Ink ink;
    for (int y = static_cast<int>(top * dpr); y < static_cast<int>(bottom * dpr); ++y) {
        for (int x = static_cast<int>(from * dpr); x < image.width(); ++x) {
            if (pick(image.pixelColor(x, y))) {
                ink.left = std::min(ink.left, x / dpr);
                ink.right = std::max(ink.right, (x + 1) / dpr);
            }
        }
    }
    return ink;
}

// Strict enough that the edges of blue glyphs on the orange highlight do not count as red.
bool IsRed(QColor c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}
// Antialiased edges of blue glyphs on white as well.
bool IsBluish(QColor c)
{
    return c.blue() > 160 && c.red() < 130 && c.green() < 130;
}
// The current find match's background (255, 150, 50).
bool IsCurrentMatch(QColor c)
{
    return std::abs(c.red() - 255) < 4 && std::abs(c.green() - 150) < 4
        && std::abs(c.blue() - 50) < 4;
}

} // namespace

class PaintGridXcbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_dir.isValid());
    }

    void cellsStayOnTheFontsGrid_data()
    {
        QTest::addColumn<int>("fontSize");
        QTest::newRow("12px") << 12;
        QTest::newRow("17px") << 17;
    }

    void cellsStayOnTheFontsGrid()
    {
        QFETCH(int, fontSize);
        CMainFrame frame(m_dir.filePath(QStringLiteral("Ombrel.INI")).toStdString(), fontSize);
        frame.resize(1260, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        COmbrelView* view = frame.View();

        // One line: 60 received x, a red echo, more received text with a match in it.
        const std::string head(60, 'x');
        view->DisplayText(head, true, 1);
        view->DisplayText("CT", false, 0);
        view->DisplayText("xxxxxxxx; TARGET here Y", true, 1);
        view->OpenFindBar();
        view->FindBar()->Edit()->setText(QStringLiteral("TARGET"));
        view->FindNext();
        QTRY_VERIFY(view->CurrentMatch() != std::string::npos);
        view->FlushPendingUpdates();

        const QFontMetricsF fm(view->DisplayFont());
        const double advance = fm.horizontalAdvance(QLatin1Char('x'));
        QCOMPARE(advance, view->CellWidth());
        const int lineHeight = QFontMetrics(view->DisplayFont()).height();
        const QImage image = view->viewport()->grab().toImage();
        QVERIFY(image.devicePixelRatio() > 0);

        // The first x anchors the grid: its cell starts at its ink minus its bearing.
        const Ink first = FindInk(image, 0, lineHeight, IsBluish);
        QVERIFY(first.Found());
        const double gridLeft = first.left - fm.leftBearing(QLatin1Char('x'));
        auto cellLeft = [&](int column) { return gridLeft + column * advance; };
        // Glyph ink may start a pixel off its ideal place (hinting, the pixel grid).
        const double tolerance = 1.5;

        const Ink red = FindInk(image, 0, lineHeight, IsRed);
        QVERIFY(red.Found());
        QVERIFY2(std::abs(red.left - (cellLeft(60) + fm.leftBearing(QLatin1Char('C')))) < tolerance,
            qPrintable(
                QStringLiteral("red ink at %1, cell 60 at %2").arg(red.left).arg(cellLeft(60))));
        QVERIFY2(red.right < cellLeft(62) + tolerance,
            qPrintable(
                QStringLiteral("red ends at %1, cell 62 at %2").arg(red.right).arg(cellLeft(62))));

        // "TARGET" starts at column 72; its highlight covers exactly its six cells.
        const Ink match = FindInk(image, 0, lineHeight, IsCurrentMatch);
        QVERIFY(match.Found());
        QVERIFY2(std::abs(match.left - cellLeft(72)) < tolerance,
            qPrintable(
                QStringLiteral("match at %1, cell 72 at %2").arg(match.left).arg(cellLeft(72))));
        QVERIFY(std::abs(match.right - cellLeft(78)) < tolerance);

        // The last glyph, Y at column 84, is in its cell.
        const Ink y = FindInk(image, 0, lineHeight, IsBluish, cellLeft(84) - 0.5);
        const double yLeft = cellLeft(84) + fm.leftBearing(QLatin1Char('Y'));
        QVERIFY2(std::abs(y.left - yLeft) < tolerance,
            qPrintable(QStringLiteral("Y starts at %1, expected %2").arg(y.left).arg(yLeft)));
        QVERIFY(y.right < cellLeft(85) + tolerance);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(PaintGridXcbTest)
#include "PaintGridXcbTest.moc"
