#pragma once

#include "app/ThreadWake.h"
#include "send/ISendHost.h"
#include "send/ITransferUi.h"

#include <QString>
#include <QTimer>

#include <string>

namespace ombrel {

class CMainFrame;

/// What the send paths and the file commands need of the frame: the display, the input bar and
/// the file dialogs (the bytes take the session's road directly).
class FrameSendHost : public ISendHost, public ITransferUi {
public:
    explicit FrameSendHost(CMainFrame& frame);

    // ISendHost
    bool HasActiveView() const override;
    void DisplayText(const std::string& bytes, int colour, bool received) override;
    void DisplayFormChanged(bool hexMode) override;
    bool IsTerminalRunning() const override;
    std::string GetInputText() const override;
    void SetInputText(const std::string& text, CaretPlace caret) override;
    std::string GetHexData() const override;
    void SetHexData(const std::string& bytes) override;
    void FocusInput(bool hexControl) override;
    void ShowInputControls(bool hexMode) override;
    void SetSendIndicator(int position) override;
    SendCharMapping GetSendMapping() const override;

    // ITransferUi
    std::optional<std::string> AskOpenFileName(
        const QString& title, const QString& filter) override;
    std::optional<std::string> AskSaveFileName(
        const QString& title, const QString& filter, const std::string& proposal) override;
    std::optional<std::string> AskPrinterFileName(const std::string& name) override;
    void ShowSendProgress(int range) override;
    void SetSendProgress(int position, const std::string& percentText) override;
    void HideSendProgress() override;
    void SchedulePump(int ms) override;
    void PumpFromAnyThread() override;
    void Beep() override;
    void PostPrinterFileDone(bool crcOk) override;

private:
    CMainFrame& m_frame;
    QTimer m_pumpTimer; ///< the file send's next step
    ThreadWake m_readerWake { [](int) {} }; ///< the file reader's call, on the UI thread
};

} // namespace ombrel
