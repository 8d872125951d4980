/*
 * Turns the logic layers' requests for a message into modal Qt boxes and the pressed button back
 * into a MsgResult, so that those layers can ask the user without knowing any widgets.
 */
#include "QtUserPrompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace ombrel {

MsgResult QtUserPrompt::MessageBox(
    const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    QMessageBox box(m_parent);
    // An empty caption stands for the program's name. It is set before the width below is
    // measured, which reads the window title back.
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Ombrel") : caption);
    box.setText(text);
    // A short text would make the box narrower than its caption ("O… el"): the window frame
    // needs the caption's width and room for its icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160,
                          0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
    // MsgIcon::None leaves the box without an icon.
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
    // exec() runs an event loop of its own: the caller waits, but timers and queued calls go on
    // and may change state meanwhile. Any result other than the three named counts as Cancel, so
    // callers must take Cancel for "not confirmed". In a box with only OK, Escape gives OK as
    // well, since Qt uses a lone button as the escape button.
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
