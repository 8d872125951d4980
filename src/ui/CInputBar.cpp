#include "CInputBar.h"

#include "CommandIds.h"
#include "UiText.h"
#include "display/hex/ui/CHexInputCtrl.h"
#include "ui/dialogs/ToolbarIcons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>

namespace ombrel {

CInputLineEdit::CInputLineEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("inputLine1000"));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A one-line field; a scroll bar only beyond the lines it grows to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(document(), &QTextDocument::blockCountChanged, this, [this] { emit heightWanted(); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        m_givenBytesKept = false;
        m_givenBytes.clear();
    });
}

std::string CInputLineEdit::Bytes() const
{
    if (m_givenBytesKept)
        return m_givenBytes;
    const std::string shown = ToBytes(toPlainText());
    std::string out;
    out.reserve(shown.size());
    for (char c : shown) {
        if (c == '\n')
            out += "\r\n";
        else
            out.push_back(c);
    }
    return out;
}

void CInputLineEdit::SetBytes(const std::string& bytes)
{
    setPlainText(FromBytes(bytes)); // an edit of its own: drops what was kept
    m_givenBytes = bytes;
    m_givenBytesKept = true;
}

int CInputLineEdit::WantedHeight() const
{
    const int lines = std::clamp(document()->blockCount(), 1, kMaxShownLines);
    const QMargins m = contentsMargins();
    // The text's lines, the document's margin around them and the frame, with a pixel or two
    // to spare so that the lines shown never need the scroll bar.
    return lines * fontMetrics().lineSpacing() + static_cast<int>(2 * document()->documentMargin())
        + 2 * frameWidth() + m.top() + m.bottom() + 4;
}

void CInputLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        emit enterPressed();
        return;
    }
    if (enter) {
        insertPlainText(QStringLiteral("\n")); // read back as CR LF
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The X11 platform hands out no clipboard data at all while nobody owns the clipboard.
bool CInputLineEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source && QPlainTextEdit::canInsertFromMimeData(source);
}

void CInputLineEdit::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText())
        QPlainTextEdit::insertFromMimeData(source);
}

namespace {
QProgressBar* MakeIndicator(QWidget* parent, const char* name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 2);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setOrientation(Qt::Horizontal);
    return bar;
}
} // namespace

CInputBar::CInputBar(const QFont& font, int fontSize, QWidget* parent)
    : QWidget(parent)
    , m_inputLine(new CInputLineEdit(this))
    , m_hexInput(new CHexInputCtrl(this))
    , m_sendImage(new QLabel(this))
    , m_receiveImage(new QLabel(this))
    , m_sendIndicator(MakeIndicator(this, "indicator1046"))
    , m_receiveIndicator(MakeIndicator(this, "indicator1047"))
    , m_sendProgress(new QProgressBar(this))
    , m_percentage(new QLabel(this))
{
    setObjectName(QStringLiteral("inputBar"));
    m_inputLine->setFont(font);
    const QFontMetrics fm(font);
    // Room for two rows of the hex input and the three indicators; the input line may grow.
    m_baseHeight = fm.height() * 2 + 12;
    m_inputHeight = m_baseHeight;
    connect(m_inputLine, &CInputLineEdit::heightWanted, this, &CInputBar::FollowInputLineHeight);

    m_hexInput->setObjectName(QStringLiteral("hexInput1003"));
    m_hexInput->SetFontPixelSize(fontSize);
    m_hexInput->SetBytesPerRow(16);
    m_hexInput->SetOptions(false, true, false, false);
    const std::uint8_t empty = 0;
    m_hexInput->SetData(&empty, 1);

    m_sendImage->setPixmap(IndicatorPixmap(IndicatorImage::Send));
    m_receiveImage->setPixmap(IndicatorPixmap(IndicatorImage::Receive));
    m_sendImage->setScaledContents(true);
    m_receiveImage->setScaledContents(true);
    m_sendImage->setToolTip(tr("Send"));
    m_receiveImage->setToolTip(tr("Receive"));
    m_sendProgress->setObjectName(QStringLiteral("progress1048"));
    m_sendProgress->setOrientation(Qt::Vertical);
    m_sendProgress->setRange(0, 100);
    m_sendProgress->setTextVisible(false);
    m_sendProgress->hide();
    m_percentage->setObjectName(QStringLiteral("percent1051"));
    ShowInputControls(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CInputBar::sizeHint() const
{
    return { 400, m_inputHeight + 8 };
}

void CInputBar::FollowInputLineHeight()
{
    const int height = std::max(m_baseHeight, m_inputLine->WantedHeight());
    if (height != m_inputHeight) {
        m_inputHeight = height;
        setMinimumHeight(m_inputHeight + 8);
        updateGeometry();
    }
    LayOut();
}

void CInputBar::ShowInputControls(bool hexMode)
{
    m_inputLine->setVisible(!hexMode);
    m_hexInput->setVisible(hexMode);
}

void CInputBar::EnableInputControls(bool enable)
{
    m_inputLine->setEnabled(enable);
    m_hexInput->setEnabled(enable);
    m_inputLine->clear();
    // The hex input keeps its bytes: what the user typed and did not send survives a Stop and
    // Start or a server's restart.
}

bool CInputBar::EditFocusedInput(int command)
{
    // The hex input edits its buffer; the input line is a text edit.
    if (m_hexInput->hasFocus()) {
        switch (command) {
        case ID_EDIT_COPY:
            m_hexInput->OnEditCopy();
            break;
        case ID_EDIT_CUT:
            m_hexInput->OnEditCut();
            break;
        case ID_EDIT_CLEAR:
            m_hexInput->OnEditClear();
            break;
        case ID_EDIT_SELECT_ALL:
            m_hexInput->OnEditSelectAll();
            break;
        }
        return true;
    }
    if (!m_inputLine->hasFocus())
        return false;
    switch (command) {
    case ID_EDIT_COPY:
        m_inputLine->copy();
        break;
    case ID_EDIT_CUT:
        m_inputLine->cut();
        break;
    case ID_EDIT_CLEAR:
        m_inputLine->textCursor().removeSelectedText();
        break;
    case ID_EDIT_SELECT_ALL:
        m_inputLine->selectAll();
        break;
    }
    return true;
}

void CInputBar::Paste(bool hexMode)
{
    const bool toHex = m_hexInput->hasFocus() || (!m_inputLine->hasFocus() && hexMode);
    QWidget* target = toHex ? static_cast<QWidget*>(m_hexInput) : m_inputLine;
    if (!target->isEnabled() || !target->isVisible())
        return;
    target->setFocus();
    if (toHex)
        m_hexInput->OnEditPaste();
    else
        m_inputLine->paste();
}

void CInputBar::resizeEvent(QResizeEvent*)
{
    LayOut();
}

void CInputBar::LayOut()
{
    // The inputs take the width but the 60 pixels on the right, where the indicators sit. The
    // input line is as high as its lines (one at least, a few at most), centred in the bar.
    const int w = width();
    const int h = m_inputHeight;
    const int lineHeight = std::min(h, m_inputLine->WantedHeight());
    m_inputLine->setGeometry(4, 4 + (h - lineHeight) / 2, std::max(10, w - 60), lineHeight);
    m_hexInput->setGeometry(4, 4, std::max(10, w - 60), m_baseHeight);
    const int third = m_baseHeight / 3;
    m_sendImage->setGeometry(w - 52, 4, 22, third);
    m_receiveImage->setGeometry(w - 52, 4 + third, 22, third);
    m_sendIndicator->setGeometry(w - 27, 4, 23, third - 2);
    m_receiveIndicator->setGeometry(w - 27, 4 + third, 23, third - 2);
    m_sendProgress->setGeometry(w - 52, 4 + 2 * third, 22, third);
    m_percentage->setGeometry(w - 27, 4 + 2 * third, 27, third);
}

} // namespace ombrel
