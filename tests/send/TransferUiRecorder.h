/*
 * Plays the user and the progress display for file transfers: each dialog call notes its input and
 * returns an answer the test set beforehand. Progress calls overwrite the current state, while
 * pump requests and finished printer files pile up in lists. No step is run from here, so a test
 * has to drive the transfer itself.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "send/ITransferUi.h"
#include "support/RecordingPrompt.h"

namespace ombrel::test {

/// Answers the file commands' dialogs from its fields and records the progress and messages.
struct TransferUiRecorder : ITransferUi, RecordingPrompt {
    std::optional<std::string> AskOpenFileName(const QString& title, const QString& filter) override
    {
        // Title and filter share one entry, joined by " | "; the save dialog notes its title
        // alone.
        titles.push_back(title.toStdString() + " | " + filter.toStdString());
        return openAnswer;
    }
    std::optional<std::string> AskSaveFileName(
        const QString& title, const QString&, const std::string& proposal) override
    {
        titles.push_back(title.toStdString());
        proposals.push_back(proposal);
        return saveAnswer;
    }
    std::optional<std::string> AskPrinterFileName(const std::string& name) override
    {
        nameDialogInputs.push_back(name);
        return nameAnswer;
    }
    void ShowSendProgress(int r) override
    {
        range = r;
        position = 0;
        text = "0%";
        visible = true;
    }
    void SetSendProgress(int p, const std::string& t) override
    {
        position = p;
        text = t;
    }
    void HideSendProgress() override
    {
        // `range` and `position` stay, so the last progress can still be read after the display is
        // gone.
        visible = false;
        text.clear();
    }
    void SchedulePump(int ms) override { pumps.push_back(ms); }
    std::vector<int> pumps; ///< the steps a running file send asked for
    void PumpFromAnyThread() override { ++readerCalls; }
    // Atomic because the calls may come from another thread while the test reads the count.
    std::atomic<int> readerCalls { 0 }; ///< the file reader's calls for a step
    // Both interfaces beep; one count.
    void Beep() override { RecordingPrompt::Beep(); }
    void PostPrinterFileDone(bool ok) override { done.push_back(ok); }

    // Left unset, an answer stands for a cancelled dialog.
    std::optional<std::string> openAnswer, saveAnswer, nameAnswer;
    std::vector<std::string> titles, proposals, nameDialogInputs;
    std::vector<bool> done;
    int range = -1, position = -1;
    std::string text;
    bool visible = false;
};

} // namespace ombrel::test
