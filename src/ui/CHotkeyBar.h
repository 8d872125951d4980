#pragma once

#include <QWidget>

#include <array>
#include <string>

class QPushButton;

namespace ombrel {

/// The bar of the twelve hotkey buttons F1..F12 at the bottom of the main window.
class CHotkeyBar : public QWidget {
    Q_OBJECT
public:
    explicit CHotkeyBar(QWidget* parent = nullptr);

    void SetCaptions(const std::array<std::string, 12>& captions);
    QPushButton* Button(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }
    QSize sizeHint() const override;

signals:
    /// index 0..11
    void hotkeyClicked(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int ButtonHeight() const;
    std::array<QPushButton*, 12> m_buttons {};
};

} // namespace ombrel
