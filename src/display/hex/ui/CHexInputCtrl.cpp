/*
 * Wraps the hex editing model in a Qt widget: key, mouse and scroll bar events become model calls,
 * and painting reads the result back from the model. After a change, Changed copies the model's
 * scroll state to the bar and schedules a repaint. UpdateMetrics passes font and client size to
 * the model and has to run whenever either changes, since painting, caret and hit test share that
 * grid. The clipboard is handled here as well, because the model only takes and returns bytes and
 * text.
 */
#include "CHexInputCtrl.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include "display/hex/HexBytesText.h"
#include "platform/Windows1252.h"

namespace ombrel {

namespace {

// Picks out the keys that the model handles as commands. Qt reports Shift+Tab as a key of its own,
// Backtab, so both map to Tab and the shift flag carries the difference.
std::optional<HexKey> EditorKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return HexKey::Tab;
    case Qt::Key_Left:
        return HexKey::Left;
    case Qt::Key_Right:
        return HexKey::Right;
    case Qt::Key_Up:
        return HexKey::Up;
    case Qt::Key_Down:
        return HexKey::Down;
    case Qt::Key_PageUp:
        return HexKey::PageUp;
    case Qt::Key_PageDown:
        return HexKey::PageDown;
    case Qt::Key_Home:
        return HexKey::Home;
    case Qt::Key_End:
        return HexKey::End;
    case Qt::Key_Insert:
        return HexKey::Insert;
    case Qt::Key_Delete:
        return HexKey::Delete;
    default:
        return std::nullopt;
    }
}

/// The character code a key press stands for, as the platform's character message would carry
/// it (Ctrl+letter gives the control code); -1 when it produces none.
int CharacterCode(const QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? '\n' : '\r';
    case Qt::Key_Backspace:
        return '\b';
    case Qt::Key_Escape:
        return 0x1B;
    default:
        break;
    }
    // Computed from the key, so the result doesn't depend on what text() holds while Ctrl is down:
    // Ctrl+C gives 3.
    if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return event->key() - Qt::Key_A + 1;
    const QString text = event->text();
    if (text.isEmpty())
        return -1;
    return UnicodeToWindows1252(text.at(0).unicode());
}

} // namespace

CHexInputCtrl::CHexInputCtrl(QWidget* parent)
    : QWidget(parent)
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole client area itself, so Qt needn't erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAccessibleName(tr("Hex input"));
    setCursor(Qt::IBeamCursor);
    m_scrollBar->setCursor(Qt::ArrowCursor);
    // A click on the bar leaves the keyboard focus, and with it the caret, in the editor.
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    // actionTriggered arrives before the bar takes over its new value, which lets OnScrollAction
    // put the model's row in its place.
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &CHexInputCtrl::OnScrollAction);
    // pixelSize() is -1 for a font whose size is set in points; 13 is used then. The call also
    // runs UpdateMetrics, which reads the scroll bar's width, so the bar has to exist by now.
    SetFontPixelSize(QFontDatabase::systemFont(QFontDatabase::FixedFont).pixelSize() > 0
            ? QFontDatabase::systemFont(QFontDatabase::FixedFont).pixelSize()
            : 13);
}

CHexInputCtrl::~CHexInputCtrl() = default;

void CHexInputCtrl::SetData(const std::uint8_t* bytes, int count)
{
    // A negative count would become a huge size_t, so it is treated as 0.
    m_model.SetData(bytes, count > 0 ? static_cast<std::size_t>(count) : 0);
    Changed();
}

void CHexInputCtrl::SetData(const std::vector<std::uint8_t>& bytes)
{
    m_model.SetData(bytes);
    Changed();
}

int CHexInputCtrl::GetData(std::uint8_t* destination, int capacity) const
{
    return m_model.GetData(destination, capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
}

void CHexInputCtrl::SetOptions(
    bool showAddress, bool showHex, bool showCharacters, bool wideAddress)
{
    m_model.SetOptions(showAddress, showHex, showCharacters, wideAddress);
    Changed();
}

void CHexInputCtrl::SetBytesPerRow(int bytesPerRow)
{
    m_model.SetBytesPerRow(bytesPerRow);
    Changed();
}

void CHexInputCtrl::SetFontPixelSize(int pixels)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // QFontInfo describes the font that was really matched, not the one requested. A proportional
    // substitute would break the cell grid, so the system's fixed font takes over; the pixel size
    // is set afterwards to apply to either one.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels > 0 ? pixels : 13);
    setFont(font);
    UpdateMetrics();
}

void CHexInputCtrl::UpdateMetrics()
{
    // The fractional advance: rounding it to whole pixels moves every later cell away from
    // where the glyphs are drawn.
    const QFontMetricsF fm(font());
    HexInputModel::Metrics metrics;
    // One digit's advance stands for every character, which holds only for a fixed-pitch font.
    metrics.charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    // Rounded up so that neighbouring rows don't overlap.
    metrics.lineHeight = static_cast<int>(std::ceil(fm.height()));
    metrics.clientWidth = width() - m_scrollBar->sizeHint().width();
    metrics.clientHeight = height();
    m_model.SetMetrics(metrics);
    Changed();
}

// Brings bar and picture in line with the model. Asking for the scroll state also brings the
// layout up to date, so the column edges are current when painting starts.
void CHexInputCtrl::Changed()
{
    const HexInputModel::ScrollBarState state = m_model.ScrollBar();
    {
        // Keeps the bar's own signals quiet while it is being synchronised. The range goes first
        // because the slider limits its value to it: row 5 would be cut to 2 under an old maximum
        // of 2.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(0, state.maximum);
        m_scrollBar->setPageStep(state.page);
        m_scrollBar->setValue(state.position);
        m_scrollBar->setEnabled(state.arrowsEnabled);
    }
    update();
}

void CHexInputCtrl::resizeEvent(QResizeEvent*)
{
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    UpdateMetrics();
}

void CHexInputCtrl::paintEvent(QPaintEvent*)
{
    const HexInputModel::Metrics& metrics = m_model.GetMetrics();
    // At least one pixel each way, since a painter can't work on an empty image.
    const QSize client(std::max(1, metrics.clientWidth), std::max(1, height()));
    // Drawing goes to an image in device pixels, while its pixel ratio keeps all coordinates
    // logical. A raster image also supports the XOR mode that the caret needs. Without a buffer it
    // stays plain white.
    QImage buffer(client * devicePixelRatioF(), QImage::Format_RGB32);
    buffer.setDevicePixelRatio(devicePixelRatioF());
    buffer.fill(Qt::white);
    if (m_model.HasBuffer()) {
        QPainter p(&buffer);
        p.setFont(font());
        const QFontMetricsF fm(font());
        const double cw = metrics.charWidth;
        const QPalette& pal = palette();
        // The active colour group is used throughout, so text and selection don't fade when the
        // window loses activation.
        const QColor text = pal.color(QPalette::Active, QPalette::WindowText);
        const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
        const QColor highlightText = pal.color(QPalette::Active, QPalette::HighlightedText);
        const int column = m_model.HighlightColumn();
        const std::size_t lower = m_model.SelectionLower();
        const std::size_t upper = m_model.SelectionUpper();
        const HexInputModel& model = m_model;
        // Each character at its own cell of the grid, the same grid the caret and the hit test
        // use, so no glyph drifts from its cell whatever the font's advance.
        const auto drawCells = [&](double x, int y, const std::string& cells, std::size_t first,
                                   int cellChars, bool highlighted) {
            for (std::size_t c = 0; c < cells.size(); ++c) {
                // All characters of one byte share its index: with 3 characters per byte and a row
                // starting at 16, c = 7 belongs to byte 18.
                const std::size_t index = first + c / static_cast<std::size_t>(cellChars);
                const bool selected
                    = highlighted && index >= lower && index < upper && index < model.Length();
                const double left = x + static_cast<double>(c) * cw;
                // The background is filled before blanks are skipped, so a selection across
                // several bytes shows as one unbroken band.
                if (selected)
                    p.fillRect(QRectF(left, y, cw, metrics.lineHeight), highlight);
                if (cells[c] == ' ')
                    continue;
                p.setPen(selected ? highlightText : text);
                // drawText takes the baseline, hence the ascent on top of the row's y.
                p.drawText(QPointF(left, y + fm.ascent()),
                    QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(cells[c])))));
            }
        };
        for (const HexInputModel::Row& row : m_model.VisibleRows()) {
            if (m_model.ShowsAddress())
                drawCells(0, row.y, row.address, 0, 1, false);
            if (m_model.ShowsHex())
                drawCells(m_model.HexX(), row.y, row.hex, row.first, 3, column == 2);
            if (m_model.ShowsCharacters())
                drawCells(m_model.CharX(), row.y, row.characters, row.first, 1, column == 1);
        }
        // Drawn last because it inverts the finished pixels, highlighted ones included.
        if (hasFocus() && m_model.CaretShown()) {
            // A solid caret that inverts what lies under it.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(QRectF(m_model.CaretX(), m_model.CaretY(), m_model.CaretWidth(),
                           metrics.lineHeight),
                Qt::white);
        }
    }
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

// Room for a wide address and 16 hex bytes, 9 + 48 = 57 cells, whatever row length is set: 456
// pixels at a width of 8, plus the bar.
QSize CHexInputCtrl::sizeHint() const
{
    // Two rows of the input bar's layout, plus the scroll bar.
    const HexInputModel::Metrics& m = m_model.GetMetrics();
    return { static_cast<int>(std::ceil(m.charWidth * (9 + 16 * 3)))
            + m_scrollBar->sizeHint().width(),
        2 * m.lineHeight + 2 };
}

// Returning false makes Qt deliver Tab to keyPressEvent rather than move the focus.
bool CHexInputCtrl::focusNextPrevChild(bool)
{
    return false; // Tab switches between the columns
}

void CHexInputCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // Shift+Insert also counts as paste on some platforms; Insert is left to the model, which
    // receives the shift flag.
    if (event->matches(QKeySequence::Paste) && event->key() != Qt::Key_Insert) {
        OnEditPaste();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        OnEditSelectAll();
        return;
    }
    // Has to come before the character path, since keys such as Tab and Delete can carry text too
    // and would be typed into the buffer.
    if (const std::optional<HexKey> key = EditorKey(event->key())) {
        m_model.KeyDown(*key, shift, ctrl);
        Changed();
        return;
    }
    const int code = CharacterCode(event);
    // Keys that yield no character go on to the base class, and so does typing before the first
    // SetData, so a parent can still use them.
    if (code < 0 || !m_model.HasBuffer()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Emitted before the model sees the Enter, so a directly connected receiver reads the data
    // without it.
    if (code == '\r' && !ctrl)
        emit sendHexInputRequested();
    // Copying by keyboard comes back as an action, because the model has no access to the
    // clipboard.
    if (m_model.Char(static_cast<unsigned>(code), ctrl) == HexInputAction::Copy)
        OnEditCopy();
    Changed();
}

void CHexInputCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (!m_model.HasBuffer())
        return;
    // Set only when a buffer exists; moves and releases without it are ignored.
    m_pressed = true;
    m_pressPoint = event->position().toPoint();
    // x stays fractional because the cells have fractional widths; rounding could pick the
    // neighbouring cell.
    m_model.MouseDown(
        event->position().x(), m_pressPoint.y(), event->modifiers().testFlag(Qt::ShiftModifier));
    Changed();
}

void CHexInputCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // A small jitter during a click doesn't start a selection. With a drag distance of 10, a move
    // of 6 across and 4 down is enough, since both parts are added.
    if (!m_model.Selecting()
        && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        m_model.MouseDragStarted();
    // Asked again because the drag may have begun just above; this same event then already extends
    // the selection.
    if (m_model.Selecting()) {
        m_model.MouseMove(event->position().x(), point.y());
        Changed();
    }
}

void CHexInputCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    (void)m_model.MouseUp(); // Qt releases its implicit grab with the button
    Changed();
}

// Qt's default would handle the second press of a double click as another mouse press. With this
// empty body the pressed flag stays clear, so the moves and the release after it do nothing
// either.
void CHexInputCtrl::mouseDoubleClickEvent(QMouseEvent*) { }
// An empty handler consumes the wheel event; the default one would pass it on to the parent.
void CHexInputCtrl::wheelEvent(QWheelEvent*) { }
void CHexInputCtrl::contextMenuEvent(QContextMenuEvent*) { }

// The caret is painted only with the focus, so gaining or losing it needs a repaint.
void CHexInputCtrl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CHexInputCtrl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CHexInputCtrl::OnScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        m_model.Scroll(HexScroll::LineDown);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        m_model.Scroll(HexScroll::LineUp);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        m_model.Scroll(HexScroll::PageDown);
        break;
    case QAbstractSlider::SliderPageStepSub:
        m_model.Scroll(HexScroll::PageUp);
        break;
    case QAbstractSlider::SliderMove:
        m_model.Scroll(HexScroll::Thumb, m_scrollBar->sliderPosition());
        break;
    default:
        return;
    }
    // The bar has already moved by its own step, which can differ from the model's: its page step
    // is 2, while the model pages by its visible row count. Writing back the model's row keeps the
    // two together. Scrolling doesn't change the range, so a repaint is enough here.
    m_scrollBar->setSliderPosition(m_model.ScrollBar().position);
    update();
}

void CHexInputCtrl::OnEditClear()
{
    m_model.ClearSelection();
    Changed();
}

// Copying leaves the model as it was, so neither bar nor picture is refreshed.
void CHexInputCtrl::OnEditCopy()
{
    if (const std::optional<HexInputModel::Clipboard> clip = m_model.Copy())
        CopyToClipboard(*clip);
}

// The model returns the bytes from before the deletion. The buffer may be shorter afterwards, so
// the scroll range is updated too.
void CHexInputCtrl::OnEditCut()
{
    if (const std::optional<HexInputModel::Clipboard> clip = m_model.Cut())
        CopyToClipboard(*clip);
    Changed();
}

void CHexInputCtrl::OnEditSelectAll()
{
    m_model.SelectAll();
    Changed();
}

void CHexInputCtrl::OnEditPaste()
{
    // With nobody owning the clipboard the X11 platform hands out no data at all.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    const QString binaryType = QString::fromLatin1(kBinaryMimeType);
    // The binary form is preferred because text can lose bytes: 00 41 copied from the character
    // column reads ".A", while the binary data returns both bytes unchanged.
    if (mime->hasFormat(binaryType)) {
        const QByteArray data = mime->data(binaryType);
        m_model.Paste(std::vector<std::uint8_t>(data.begin(), data.end()));
    } else if (mime->hasText()) {
        const QByteArray text = mime->text().toUtf8();
        if (const auto bytes = ParseHexBytes(
                std::string_view(text.constData(), static_cast<std::size_t>(text.size()))))
            m_model.Paste(*bytes);
        else if (!mime->text().trimmed().isEmpty())
            emit pasteRefused(tr("The clipboard holds no hex bytes. The hex input takes pairs of "
                                 "hex digits, alone or in groups, separated by blanks, line ends, "
                                 "\",\", \";\", \":\" or \"-\", each group with or "
                                 "without \"0x\", such as \"DE AD be-ef 0x12\"."));
    }
    Changed();
}

// Offers the selection in two forms, exact bytes for pasting back here and text for other
// programs. The clipboard takes ownership of the QMimeData, so it must not be deleted here.
void CHexInputCtrl::CopyToClipboard(const HexInputModel::Clipboard& clip)
{
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kBinaryMimeType),
        QByteArray(reinterpret_cast<const char*>(clip.bytes.data()),
            static_cast<qsizetype>(clip.bytes.size())));
    mime->setText(QString::fromLatin1(clip.text.data(), static_cast<qsizetype>(clip.text.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace ombrel
