#pragma once

#include <array>

namespace ombrel {

struct HotkeyButtonRect {
    int x, y, width, height;
};

struct HotkeyBarLayout {
    std::array<HotkeyButtonRect, 12> buttons;
    int width, height;
};

/// Three columns of four buttons over the bar's width W with buttons of height h:
/// c = (W - 12) / 3, button i at ((c + 4) * (i / 4) + 4, h * (i % 4) + 4); the bar is W + 2 by
/// 4h + 10.
inline HotkeyBarLayout CalcFixedLayout(int clientWidth, int buttonHeight)
{
    HotkeyBarLayout layout {};
    const int c = (clientWidth - 12) / 3;
    for (int i = 0; i < 12; ++i)
        layout.buttons[static_cast<std::size_t>(i)]
            = { (c + 4) * (i / 4) + 4, buttonHeight * (i % 4) + 4, c, buttonHeight };
    layout.width = clientWidth + 2;
    layout.height = 4 * buttonHeight + 10;
    return layout;
}

} // namespace ombrel
