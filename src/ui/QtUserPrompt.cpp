/*
 * Translates the prompt interface into a QMessageBox and its answer back into a MsgResult.
 * MessageBox blocks until the user answers, but exec() runs a nested event loop, so timers and
 * other events are still handled meanwhile.
 */
#include "QtUserPrompt.h"

#include <QApplication>
#include <QMessageBox>

namespace ombrel {

MsgResult QtUserPrompt::MessageBox(
    const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    QMessageBox box(m_parent);
    // An empty caption falls back to the program name.
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Ombrel") : caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    // A new QMessageBox has no icon, so nothing needs setting.
    case MsgIcon::None:
        break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Escape presses the button Qt picks as the escape button: Cancel where there is one, No in a
    // Yes/No box, Ok when it stands alone.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        return MsgResult::Cancel;
    }
}

void QtUserPrompt::Beep()
{
    QApplication::beep();
}

} // namespace ombrel
