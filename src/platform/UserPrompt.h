#pragma once

#include <QString>

namespace ombrel {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

/// What logic asks of the user: a message box and a beep. QtUserPrompt implements it with
/// QMessageBox and QApplication::beep(); tests replace it by a recorder.
class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    /// An empty caption means the application's title.
    virtual MsgResult MessageBox(
        const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
        = 0;
    /// MessageBeep / the simple beep before an error message.
    virtual void Beep() = 0;
};

} // namespace ombrel
