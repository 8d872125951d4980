/*
 * Drives the hex input control by keys, mouse, clipboard and scroll bar, and checks the bytes it
 * holds, the state of its model and the pixels it paints. Each test builds its own Bar, so data,
 * caret and selection start fresh; input goes in through QTest or SendMouse, and results come back
 * from Data(), Model(), signals or a grabbed image. The clipboard is shared by the tests, so one
 * that reads it fills or clears it first. Positions on a row are counted in cells, three per byte:
 * high digit, low digit, blank.
 */
#include "display/hex/ui/CHexInputCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using ombrel::CHexInputCtrl;
using Bytes = std::vector<std::uint8_t>;

class CHexInputCtrlTest : public QObject {
    Q_OBJECT

private:
    // The input bar's configuration in a window with one other focusable control.
    struct Bar {
        // Parent of the layout's controls: they are destroyed with it, so the raw pointers below
        // live as long as the Bar and must not be deleted.
        QWidget window;
        // Gives Tab somewhere to go: without a second focusable widget the focus would stay on the
        // hex control whatever it did with the key.
        QLineEdit* other = nullptr;
        CHexInputCtrl* hex = nullptr;

        explicit Bar(const Bytes& data)
        {
            auto* layout = new QVBoxLayout(&window);
            other = new QLineEdit(&window);
            hex = new CHexInputCtrl(&window);
            layout->addWidget(other);
            layout->addWidget(hex);
            hex->SetBytesPerRow(16);
            hex->SetOptions(false, true, false, false);
            hex->SetData(data);
            hex->setMinimumSize(600, 80);
            window.show();
            // hasFocus() is true only for a widget in the active window, so the focus and the
            // activation belong together.
            hex->setFocus();
            QApplication::setActiveWindow(&window);
        }
        int CellX(int cell) const
        {
            // The 2 extra pixels make up for the cut to a whole number. With a width of 7.2, cell
            // 3 starts at 21.6; plain truncation gives 21, still in cell 2, while 23 lies inside
            // cell 3.
            return static_cast<int>(cell * hex->Model().GetMetrics().charWidth) + 2;
        }
    };

    static void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Follows Qt's convention: a move names no changed button and shows the held one in
        // buttons, while a release names the left button but passes buttons without it. sendEvent
        // delivers before it returns, so the event can live on the stack.
        QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(w, &event);
    }

private slots:
    void typingAndInsert()
    {
        Bar bar({ 0 });
        // The 4 fills the high digit, g is ignored without moving the caret, and 1 fills the low
        // digit, giving 0x41.
        QTest::keyClicks(bar.hex, QStringLiteral("4g1"));
        QCOMPARE(bar.hex->Data(), Bytes { 0x41 });
        QTest::keyClick(bar.hex, Qt::Key_Insert);
        QCOMPARE(bar.hex->Data(), (Bytes { 0x00, 0x41 }));
        QTest::keyClick(bar.hex, Qt::Key_Delete);
        // The first Delete takes one of the two bytes; the second must do nothing, because the
        // control keeps at least one byte.
        QTest::keyClick(bar.hex, Qt::Key_Delete);
        QCOMPARE(bar.hex->Data(), Bytes { 0x41 });
        std::uint8_t out[4] = {};
        // The result is the number of bytes copied, 1 here, not the room offered.
        QCOMPARE(bar.hex->GetData(out, 4), 1);
        QCOMPARE(out[0], std::uint8_t { 0x41 });
    }

    void tabStaysInTheControl()
    {
        Bar bar({ 0x20 });
        QTest::keyClick(bar.hex, Qt::Key_Tab);
        QVERIFY(bar.hex->hasFocus());
        // Mode 1 is editing in the character column, so the Z that follows is stored as its
        // character code and not rejected as a non-hex key.
        QCOMPARE(bar.hex->Model().EditMode(), 1);
        QTest::keyClicks(bar.hex, QStringLiteral("Z"));
        QCOMPARE(bar.hex->Data(), Bytes { 'Z' });
    }

    void enterAsksToSendFirst()
    {
        Bar bar({ 0x12 });
        QSignalSpy spy(bar.hex, &CHexInputCtrl::sendHexInputRequested);
        // The main frame's send clears the input before the Enter is handled as a character.
        connect(bar.hex, &CHexInputCtrl::sendHexInputRequested, bar.hex,
            [&bar] { bar.hex->SetData(Bytes { 0 }); });
        QTest::keyClick(bar.hex, Qt::Key_Tab); // character column: Enter would be stored as 0D
        QTest::keyClick(bar.hex, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(bar.hex->Data(), Bytes { 0 });
    }

    void shiftLeftSelectionCopiesBothFormats()
    {
        Bar bar({ 0, 1, 2, 3, 4, 5, 6 });
        // Ten Rights and two Shift+Lefts have to end with byte 4 alone selected: two arrow presses
        // cover one byte, as the caret stops at each digit.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(bar.hex, Qt::Key_Right);
        QTest::keyClick(bar.hex, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(bar.hex, Qt::Key_Left, Qt::ShiftModifier);
        // Empties what an earlier test may have left, so that the checks below can pass only on a
        // fresh copy.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(bar.hex, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QCOMPARE(
            mime->data(QString::fromLatin1(CHexInputCtrl::kBinaryMimeType)), QByteArray("\x04", 1));
        QCOMPARE(mime->text(), QStringLiteral("04 "));
    }

    void copyInCharacterModeAndCut()
    {
        Bar bar({ 0x0A, 0x41, 0x42 });
        bar.hex->OnEditSelectAll();
        bar.hex->OnEditCopy();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), QStringLiteral("0A 41 42 "));
        QTest::keyClick(bar.hex, Qt::Key_Tab);
        bar.hex->OnEditSelectAll();
        bar.hex->OnEditCopy();
        // In the character column the text form is one character per byte, and 0x0A, which cannot
        // be printed, becomes a dot.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), QStringLiteral(".AB"));
        // Shrinks the full selection to byte 0. The cut then has to put the true value 0A in the
        // binary format, where the text form would only have a dot.
        QTest::keyClick(bar.hex, Qt::Key_Right, Qt::ShiftModifier);
        bar.hex->OnEditCut();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(
                     QString::fromLatin1(CHexInputCtrl::kBinaryMimeType)),
            QByteArray("\x0A", 1));
        QCOMPARE(bar.hex->Data(), (Bytes { 0x41, 0x42 }));
    }

    // Qt Test runs the slot of the same name without _data once per row. In a refused row the
    // expected value is the starting zero byte, untouched; in an accepted one that byte is
    // replaced by the pasted ones.
    void pasteTakesHexTextOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("blank-separated")
            << QStringLiteral("41 42 0d 0a") << QByteArray("AB\r\n") << false;
        QTest::newRow("run-of-pairs")
            << QStringLiteral("41420D0A") << QByteArray("AB\r\n") << false;
        QTest::newRow("prefixed-list") << QStringLiteral("0x41,0x42") << QByteArray("AB") << false;
        QTest::newRow("hyphens-and-mixed-forms")
            << QStringLiteral("DE AD be-ef 0x12") << QByteArray("\xDE\xAD\xBE\xEF\x12") << false;
        QTest::newRow("line-ends") << QStringLiteral("41\r\n42\n") << QByteArray("AB") << false;
        QTest::newRow("plain-text") << QStringLiteral("hello") << QByteArray(1, '\0') << true;
        QTest::newRow("odd-run") << QStringLiteral("414") << QByteArray(1, '\0') << true;
        // One bad token refuses the whole text: the valid 41 before it is not stored either.
        QTest::newRow("mixed") << QStringLiteral("41 zz") << QByteArray(1, '\0') << true;
        QTest::newRow("only-blanks") << QStringLiteral("  ,  ") << QByteArray(1, '\0') << true;
    }

    void pasteTakesHexTextOnly()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QFETCH(bool, refused);
        Bar bar({ 0 });
        QSignalSpy refusals(bar.hex, &CHexInputCtrl::pasteRefused);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(bar.hex, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(bar.hex->Data(), Bytes(expected.begin(), expected.end()));
        // Text that is not bytes is refused with a word on what is taken; blanks are nothing.
        QCOMPARE(refusals.size(), refused ? 1 : 0);
        if (refused)
            QVERIFY(refusals.front().front().toString().contains(QStringLiteral("0x")));
    }

    void pasteOwnBytesAndRefusedDeletes()
    {
        Bar bar({ 1, 2, 3 });
        bar.hex->OnEditSelectAll();
        bar.hex->OnEditCopy(); // the binary block wins over its text
        QTest::keyClick(bar.hex, Qt::Key_End);
        // Moves on from the last byte, so the paste appends and leaves the three bytes already
        // there in place.
        QTest::keyClick(bar.hex, Qt::Key_Right);
        bar.hex->OnEditPaste();
        QCOMPARE(bar.hex->Data(), (Bytes { 1, 2, 3, 1, 2, 3 }));
        // From here on nothing may change the six bytes: not a paste from an empty clipboard, not
        // the undo, and not a delete or clear of the full selection, which would leave no byte at
        // all.
        QGuiApplication::clipboard()->clear();
        bar.hex->OnEditPaste();
        bar.hex->OnEditUndo();
        bar.hex->OnEditSelectAll();
        QTest::keyClick(bar.hex, Qt::Key_Delete);
        bar.hex->OnEditClear();
        QCOMPARE(bar.hex->Data(), (Bytes { 1, 2, 3, 1, 2, 3 }));
    }

    void mouseDragSelects()
    {
        Bar bar({ 0, 1, 2, 3, 4, 5 });
        const int y = 3;
        SendMouse(bar.hex, QEvent::MouseButtonPress, { bar.CellX(3), y }, Qt::LeftButton);
        QCOMPARE(bar.hex->Model().CaretPosition(), std::size_t { 1 });
        SendMouse(bar.hex, QEvent::MouseMove, { bar.CellX(6), y }, Qt::LeftButton);
        SendMouse(bar.hex, QEvent::MouseMove, { bar.CellX(10), y }, Qt::LeftButton);
        SendMouse(bar.hex, QEvent::MouseButtonRelease, { bar.CellX(10), y }, Qt::NoButton);
        QCOMPARE(bar.hex->Model().SelectionLower(), std::size_t { 1 });
        // The upper bound is exclusive: cell 10 belongs to byte 3, so bytes 1 to 3 are selected
        // and the bound is 4.
        QCOMPARE(bar.hex->Model().SelectionUpper(), std::size_t { 4 });
        bar.hex->OnEditCopy();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), QStringLiteral("01 02 03 "));

        // Far outside the widget the selection runs to the last byte, no further.
        SendMouse(bar.hex, QEvent::MouseButtonPress, { bar.CellX(0), y }, Qt::LeftButton);
        SendMouse(bar.hex, QEvent::MouseMove, { bar.CellX(8), y }, Qt::LeftButton);
        SendMouse(bar.hex, QEvent::MouseMove, { 50000, 50000 }, Qt::LeftButton);
        SendMouse(bar.hex, QEvent::MouseButtonRelease, { 50000, 50000 }, Qt::NoButton);
        QCOMPARE(bar.hex->Model().SelectionUpper(), std::size_t { 6 });

        // A click without moving clears the selection.
        SendMouse(bar.hex, QEvent::MouseButtonPress, { bar.CellX(0), y }, Qt::LeftButton);
        SendMouse(bar.hex, QEvent::MouseButtonRelease, { bar.CellX(0), y }, Qt::NoButton);
        QVERIFY(!bar.hex->Model().HasSelection());
    }

    void scrollBarFollowsTheData()
    {
        Bar bar(Bytes(200, 0));
        auto* scrollBar = bar.hex->findChild<QScrollBar*>();
        QVERIFY(scrollBar);
        // 200 bytes at 16 per row make 12 full rows and one of 8. The maximum is the index of that
        // last row, 12, with no deduction for the rows that fit in the window.
        QCOMPARE(scrollBar->maximum(), 12);
        QVERIFY(scrollBar->isEnabled());
        scrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // The model counts its top in bytes and the scroll bar in rows, so one step is 16 here and
        // 1 there.
        QCOMPARE(bar.hex->Model().Top(), std::size_t { 16 });
        QCOMPARE(scrollBar->value(), 1);
        bar.hex->SetData(Bytes { 0 });
        QCOMPARE(scrollBar->maximum(), 0);
        QVERIFY(!scrollBar->isEnabled());
    }

    void ctrlASelectsAll()
    {
        Bar bar({ 1, 2, 3 });
        QTest::keyClick(bar.hex, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(bar.hex->Model().SelectionLower(), std::size_t { 0 });
        QCOMPARE(bar.hex->Model().SelectionUpper(), std::size_t { 3 });
        QCOMPARE(bar.hex->Data(), (Bytes { 1, 2, 3 }));
    }

    void fractionalAdvanceHitsByte15()
    {
        // A size whose advance is not a whole number of pixels, where rounding it moved the
        // caret and the hit test away from the painted digits.
        Bar bar(Bytes { 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x41, 0x42,
            0x43, 0x44, 0x45, 0x96 });
        double advance = 0;
        // Stops at the first size with a fractional advance and leaves the control set to it; the
        // rest of the test depends on that font.
        for (int px = 11; px <= 24 && advance == 0; ++px) {
            bar.hex->SetFontPixelSize(px);
            const double a = QFontMetricsF(bar.hex->font()).horizontalAdvance(QLatin1Char('0'));
            if (a != std::floor(a))
                advance = a;
        }
        if (advance == 0)
            QSKIP("no font size with a fractional advance on this system");
        QCOMPARE(bar.hex->Model().GetMetrics().charWidth, advance);

        // The "6" of 96 is painted in cell 46: the glyph's ink lies in that cell.
        const QImage image = bar.hex->grab().toImage();
        // The grabbed image is in device pixels and the metrics are in logical ones, so scan
        // limits are multiplied by the ratio and ink positions divided by it.
        const double dpr = image.devicePixelRatio();
        double inkLeft = 1e9, inkRight = -1;
        const int lineHeight = bar.hex->Model().GetMetrics().lineHeight;
        for (int y = 0; y < static_cast<int>(lineHeight * dpr); ++y)
            for (int x = static_cast<int>(45.9 * advance * dpr);
                 x < static_cast<int>(47.5 * advance * dpr); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    inkLeft = std::min(inkLeft, x / dpr);
                    inkRight = std::max(inkRight, (x + 1) / dpr);
                }
        // With an advance of 7.2, cell 46 starts at 331.2, but a width rounded to 7 would put it
        // at 322, more than a cell away. The one pixel of tolerance is for glyph edges only.
        QVERIFY2(inkLeft >= 46 * advance - 1 && inkRight <= 47 * advance + 1,
            qPrintable(QStringLiteral("ink %1..%2, cell %3..%4")
                           .arg(inkLeft)
                           .arg(inkRight)
                           .arg(46 * advance)
                           .arg(47 * advance)));

        // End: the caret stands on the high digit of byte 15, cell 45 of the painted row.
        QTest::keyClick(bar.hex, Qt::Key_End);
        QCOMPARE(bar.hex->Model().CaretPosition(), std::size_t { 15 });
        QVERIFY(std::abs(bar.hex->Model().CaretX() - 45 * advance) < 0.01);

        // A click on that "6" edits the low nibble of byte 15, not byte 0.
        const QPoint six(static_cast<int>((46 + 0.5) * advance), lineHeight / 2);
        SendMouse(bar.hex, QEvent::MouseButtonPress, six, Qt::LeftButton);
        SendMouse(bar.hex, QEvent::MouseButtonRelease, six, Qt::NoButton);
        QCOMPARE(bar.hex->Model().CaretPosition(), std::size_t { 15 });
        // Mode 3 is the low digit, so typing 1 turns 0x96 into 0x91 and keeps the 9.
        QCOMPARE(bar.hex->Model().EditMode(), 3);
        QTest::keyClicks(bar.hex, QStringLiteral("1"));
        QCOMPARE(bar.hex->Data()[15], std::uint8_t { 0x91 });
        QCOMPARE(bar.hex->Data()[0], std::uint8_t { 0x30 });
    }

    void paintsTheSelectionHighlighted()
    {
        Bar bar({ 0x11, 0x22 });
        bar.hex->OnEditSelectAll();
        const QImage image = bar.hex->grab().toImage();
        const QColor highlight = bar.hex->palette().color(QPalette::Active, QPalette::Highlight);
        bool found = false;
        // Looks at several pixels because digit strokes may cover some of them; a single exact
        // match of the highlight colour is enough.
        for (int x = 0; x < 16 && !found; ++x)
            found = image.pixelColor(x, 2) == highlight;
        QVERIFY(found);
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 2), QColor(Qt::white));

        // The input bar shows the hex column only: nothing is drawn to its right.
        bar.hex->SetData(Bytes(16, 'A'));
        const QImage plain = bar.hex->grab().toImage();
        const int right
            = static_cast<int>(std::ceil(16 * 3 * bar.hex->Model().GetMetrics().charWidth));
        // Makes sure that there is a strip of more than 10 pixels to check; otherwise the loop
        // below could pass without looking at anything.
        QVERIFY(right + 10 < bar.hex->Model().GetMetrics().clientWidth);
        for (int x = right; x < bar.hex->Model().GetMetrics().clientWidth; ++x)
            for (int y = 0; y < plain.height(); ++y)
                QCOMPARE(plain.pixelColor(x, y), QColor(Qt::white));
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(CHexInputCtrlTest)
#include "CHexInputCtrlTest.moc"
