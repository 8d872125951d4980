#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "send/CPrinterReceiver.h"
#include "send/EchoForm.h"
#include "send/FileReader.h"

namespace ombrel {

class CInputLine;
class ISendHost;
class ISendRoad;
class ITransferUi;
class IUserPrompt;

/// The three file commands of the Terminal menu and the send progress display.
///
/// Who drives it (all three commands enabled only while the terminal mode runs):
/// - CMainFrame: "Send file" 1001 (and its toolbar button) -> OnSendFile(); "Send file to
///   Haldor-Printer" 32797 -> OnPrinterSendFile(); "Receive file from Haldor-Printer" 32801 ->
///   OnPrinterReceiveFile().
/// - The session's receive pipeline hands received blocks to Receiver() while it is active.
/// - ITransferUi::PostPrinterFileDone (FrameSendHost queues it for the UI thread) ->
///   OnPrinterFileDone(ok).
/// - CMainFrame's 500 ms timer, while the terminal mode runs and SendProgressTotal() != 0 ->
///   TickSendProgress(); TerminalSession::Stop -> StopSendProgress().
class CFileTransfer {
public:
    CFileTransfer(
        ISendRoad& road, ISendHost& host, CInputLine& input, ITransferUi& ui, IUserPrompt& prompt);

    void OnSendFile();
    void OnPrinterSendFile();
    void OnPrinterReceiveFile();
    void OnPrinterFileDone(bool crcOk);

    /// The part of OnSendFile after the file dialog: streams the file out as the writer takes
    /// it, read on a thread of its own (the printer form when the printer send flag is set: the
    /// header first, once the file's CRC is known). An empty, missing or unreadable file ends
    /// silently; a FIFO, a device or a directory is refused with a message naming it; a file
    /// that fails to read after part of it went out ends with a message saying how much. A new
    /// send ends one still running.
    void SendFile(const std::string& path);
    /// One step of a running file send: hands the file's next pieces to the send path while the
    /// writer has little left, and schedules the next step (the reader's call asks for one
    /// through ITransferUi::PumpFromAnyThread when it has what was missing).
    void Pump();
    /// A file send is running.
    [[nodiscard]] bool Streaming() const { return m_stream != nullptr; }

    void StartSendProgress(int chunks);
    void TickSendProgress();
    void StopSendProgress();
    int SendProgressTotal() const { return m_fileSendTotal; }

    CPrinterReceiver& Receiver() { return m_receiver; }
    const CPrinterReceiver& Receiver() const { return m_receiver; }

    /// "#T=%s,%u,%u*" and "#G=%s*".
    static std::string FormatTransferHeader(
        std::string_view name, std::uint32_t size, std::uint32_t crc);
    static std::string FormatRequest(std::string_view name);

private:
    // Puts the text into the input line and sends it through the text path, also in hex mode.
    void SendHeaderLine(const std::string& text);
    void HideSendProgress();
    void Step();
    void EndOnReadFailure();
    void EndStream();

    ISendRoad& m_road;
    ISendHost& m_host;
    CInputLine& m_input;
    ITransferUi& m_ui;
    IUserPrompt& m_prompt;
    CPrinterReceiver m_receiver;
    bool m_printerSend = false;
    int m_fileSendTotal = 0;

    // The file being sent.
    std::unique_ptr<FileReader> m_stream;
    std::string m_streamPath;
    bool m_pumping = false; ///< a step is on the stack
    bool m_streamPrinter = false; ///< the header goes first, once the CRC is known
    bool m_streamStarted = false; ///< the first piece was handed on
    EchoForm m_streamEcho = EchoForm::None;
    std::uint64_t m_streamFrom = 0; ///< the first piece's place in the channel's count
    std::uint64_t m_streamTo = 0; ///< the end of the last piece handed on
    bool m_streamSentAny = false; ///< the header or a piece went out
};

} // namespace ombrel
