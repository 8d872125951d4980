/*
 * Places twelve push buttons in computed rectangles and reports a click as an index from 0 to 11.
 * SetCaptions replaces the button texts, and each resize recomputes the rectangles and then fixes
 * the bar's height to what the layout needs.
 */
#include "CHotkeyBar.h"

#include "HotkeyBarLayout.h"
#include "platform/Windows1252.h"

#include <QPushButton>

namespace ombrel {

CHotkeyBar::CHotkeyBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hotkeyBar"));
    for (int i = 0; i < 12; ++i) {
        auto* button = new QPushButton(QStringLiteral("F%1: ").arg(i + 1), this);
        // Keeps a click from moving the keyboard focus away from the input the user is typing in.
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QStringLiteral("hotkey%1").arg(1060 + i));
        connect(button, &QPushButton::clicked, this, [this, i] { emit hotkeyClicked(i); });
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CHotkeyBar::SetCaptions(const std::array<std::string, 12>& captions)
{
    for (std::size_t i = 0; i < 12; ++i) {
        const std::u16string text = Windows1252ToUtf16(captions[i]);
        m_buttons[i]->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }
}

// Multiplying before dividing keeps the fraction: a font height of 16 gives 208 / 8 = 26 pixels.
int CHotkeyBar::ButtonHeight() const
{
    // 13 dialog units: a dialog unit is an eighth of the font's height.
    return fontMetrics().height() * 13 / 8;
}

QSize CHotkeyBar::sizeHint() const
{
    // Before the bar has a width, 600 serves for the calculation.
    const auto layout = CalcFixedLayout(width() > 0 ? width() : 600, ButtonHeight());
    return { layout.width, layout.height };
}

void CHotkeyBar::resizeEvent(QResizeEvent*)
{
    const auto layout = CalcFixedLayout(width(), ButtonHeight());
    for (std::size_t i = 0; i < 12; ++i) {
        const auto& r = layout.buttons[i];
        m_buttons[i]->setGeometry(r.x, r.y, r.width, r.height);
    }
    setFixedHeight(layout.height);
}

} // namespace ombrel
