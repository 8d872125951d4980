#pragma once

#include "platform/UserPrompt.h"

class QWidget;

namespace ombrel {

/// Message boxes and the beep for the logic layers, parented to the main window.
class QtUserPrompt : public IUserPrompt {
public:
    explicit QtUserPrompt(QWidget* parent = nullptr)
        : m_parent(parent)
    { }
    void SetParent(QWidget* parent) { m_parent = parent; }

    MsgResult MessageBox(
        const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    void Beep() override;

private:
    QWidget* m_parent;
};

/// The prompt handed to the logic layers: the window's message boxes, or whatever replaces them
/// (tests), so that a replacement reaches every layer at once.
class SwitchablePrompt : public IUserPrompt {
public:
    explicit SwitchablePrompt(QWidget* parent)
        : m_own(parent)
    { }
    void Replace(IUserPrompt* prompt) { m_current = prompt ? prompt : &m_own; }

    MsgResult MessageBox(
        const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override
    {
        return m_current->MessageBox(text, caption, buttons, icon);
    }
    void Beep() override { m_current->Beep(); }

private:
    QtUserPrompt m_own;
    IUserPrompt* m_current = &m_own;
};

} // namespace ombrel
