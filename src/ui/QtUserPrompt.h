#pragma once

#include "platform/UserPrompt.h"

class QWidget;

namespace ombrel {

/// Message boxes and the beep for the logic layers, parented to the main window.
class QtUserPrompt : public IUserPrompt {
public:
    explicit QtUserPrompt(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void SetParent(QWidget* parent) { m_parent = parent; }

    MsgResult MessageBox(const QString& text, const QString& caption, MsgButtons buttons,
        MsgIcon icon) override;
    void Beep() override;

private:
    QWidget* m_parent;
};

} // namespace ombrel
