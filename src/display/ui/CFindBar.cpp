/*
 * Builds a row of search controls and turns what the user does in them into four signals, leaving
 * the search itself to whoever listens. Edits of the text and changes of either check box all
 * arrive as one pattern change, after which the listener can read the current values through the
 * getters. Results come back the other way, as counts or a not-hex message shown in the same
 * label.
 */
#include "CFindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace ombrel {

CFindBar::CFindBar(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_case(new QCheckBox(tr("Match &case"), this))
    , m_hex(new QCheckBox(tr("He&x bytes"), this))
    , m_count(new QLabel(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    m_edit->setObjectName(QStringLiteral("findText"));
    m_edit->setPlaceholderText(tr("Find"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMinimumWidth(180);
    // The line edit has the focus while the user types, so its Enter and Escape keys are caught
    // through a filter rather than in a key handler of the bar.
    m_edit->installEventFilter(this);
    m_case->setObjectName(QStringLiteral("findCase"));
    m_hex->setObjectName(QStringLiteral("findHex"));
    m_count->setObjectName(QStringLiteral("findCount"));
    // Room for a long count is kept from the start, so the other controls do not shift as the
    // numbers grow.
    m_count->setMinimumWidth(
        m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000000 of 0000000 …")));
    m_previous->setArrowType(Qt::UpArrow);
    m_previous->setToolTip(tr("Previous match (Shift+Enter)"));
    m_next->setArrowType(Qt::DownArrow);
    m_next->setToolTip(tr("Next match (Enter)"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setToolTip(tr("Close (Escape)"));
    m_close->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_case);
    layout->addWidget(m_hex);
    layout->addWidget(m_count);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_close);

    connect(m_edit, &QLineEdit::textChanged, this, &CFindBar::patternChanged);
    connect(m_case, &QCheckBox::toggled, this, &CFindBar::patternChanged);
    connect(m_hex, &QCheckBox::toggled, this, [this](bool hex) {
        m_case->setEnabled(!hex); // digits of either case name the same bytes
        emit patternChanged();
    });
    connect(m_previous, &QToolButton::clicked, this, &CFindBar::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &CFindBar::nextRequested);
    connect(m_close, &QToolButton::clicked, this, &CFindBar::closeRequested);
}

QString CFindBar::Text() const
{
    return m_edit->text();
}
bool CFindBar::MatchCase() const
{
    return m_case->isChecked();
}
bool CFindBar::HexBytes() const
{
    return m_hex->isChecked();
}

void CFindBar::FocusText()
{
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

// A current of 0 means that no match is the current one; otherwise it counts from 1. With a total
// of 0 and no search going on, an empty search text shows nothing rather than "No matches".
void CFindBar::ShowCount(std::size_t current, std::size_t total, bool searching, bool capped)
{
    QString text;
    if (total == 0)
        text = searching ? tr("Searching")
                         : (m_edit->text().isEmpty() ? QString() : tr("No matches"));
    else if (current != 0)
        text = tr("%1 of %2").arg(current).arg(total);
    else
        text = total == 1 ? tr("1 match") : tr("%1 matches").arg(total);
    // Replaces the text chosen above, as the total is then only a lower bound: 5 of 1000000
    // becomes "5 of 1000000+".
    if (capped)
        text
            = current != 0 ? tr("%1 of %2+").arg(current).arg(total) : tr("%1+ matches").arg(total);
    if (searching)
        text += QStringLiteral(" …");
    m_count->setText(text);
}

void CFindBar::ShowNotHex()
{
    m_count->setText(tr("Not hex bytes"));
}

bool CFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (key->modifiers() & Qt::ShiftModifier)
                emit previousRequested();
            else
                emit nextRequested();
            // Consuming the key keeps it from the line edit and from the widgets above it.
            return true;
        case Qt::Key_Escape:
            emit closeRequested();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ombrel
