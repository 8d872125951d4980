#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "send/CPrinterReceiver.h"

namespace ombrel {

/// The dialogs, the send progress bar and the steps of a file send the file commands need.
/// FrameSendHost implements it with QFileDialog, CPrinterFileNameDlg and the input bar's controls.
class ITransferUi : public IPrinterReceiveHost {
public:
    /// File-open dialog (read-only box hidden, file must exist); the path, or nothing on Cancel.
    /// `filter` is in Qt's form ("A (*.*);;B (*.TXT)").
    virtual std::optional<std::string> AskOpenFileName(const QString& title, const QString& filter)
        = 0;
    /// File-save dialog with a proposed file name; the path, or nothing on Cancel.
    virtual std::optional<std::string> AskSaveFileName(
        const QString& title, const QString& filter, const std::string& proposal)
        = 0;
    /// CPrinterFileNameDlg with the given name; the name on OK (never empty), nothing on Cancel.
    virtual std::optional<std::string> AskPrinterFileName(const std::string& name) = 0;

    /// Vertical progress bar 1048: range 0..range, position 0, shown; percentage 1051 "0%".
    virtual void ShowSendProgress(int range) = 0;
    virtual void SetSendProgress(int position, const std::string& percentText) = 0;
    /// Hides the bar and empties the percentage text.
    virtual void HideSendProgress() = 0;

    /// Calls CFileTransfer::Pump on the UI thread after about ms milliseconds (one call pending
    /// at a time: a new one replaces it).
    virtual void SchedulePump(int ms) = 0;
    /// Any thread (the file reader's): calls CFileTransfer::Pump on the UI thread soon.
    virtual void PumpFromAnyThread() = 0;
};

} // namespace ombrel
