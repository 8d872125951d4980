/*
 * Keeps a send host and its road in memory, so the send logic can run without a frame or a
 * session. Bytes handed to SendBytes land in `writes`, their echo in `echoes`, and `queuedTotal`
 * moves on by their count. ProgressOf later compares such a stretch of the stream with
 * `writtenTotal`, which a test lowers to hold the writer back. The getters answer from public
 * fields, so a test sets those first and reads the records afterwards. SimpleMapping builds a
 * character mapping that fits the `mapping` field.
 */
#pragma once

#include <string>
#include <vector>

#include "send/ISendHost.h"

namespace ombrel::test {

/// Records what the send logic does to the frame and to the session's road; the channel counts
/// 255-byte chunks.
class SendHostRecorder : public ISendHost, public ISendRoad {
public:
    struct Echo {
        std::string bytes;
        int colour = -1;
        bool received = true;
    };

    /// Stands for the session: a refused send writes and echoes nothing; otherwise the echo
    /// comes at once, as from a writer that took everything.
    SendResult SendBytes(
        std::shared_ptr<const std::string> bytes, EchoForm echo, SendPart = {}) override
    {
        // Returns before `queuedTotal` moves, so the next accepted send starts where this one
        // would have.
        if (refuse)
            return { true, 0 };
        writes.push_back(*bytes);
        forms.push_back(echo);
        if (echo == EchoForm::Plain)
            echoes.push_back({ *bytes, 0, false });
        // Plain shows the bytes as they are, while these forms show each NUL as a dot: "a", NUL,
        // "b" becomes "a.b".
        if (echo != EchoForm::Plain && echo != EchoForm::None) {
            std::string shown = *bytes;
            for (char& c : shown)
                if (c == '\0')
                    c = '.';
            // A file sent in one go gets both brackets. One sent in parts gets "-> [" from
            // FileOpen and "]" with a newline from FileClose, and a form that is neither adds
            // nothing.
            const bool opens = echo == EchoForm::File || echo == EchoForm::FileOpen;
            const bool closes = echo == EchoForm::File || echo == EchoForm::FileClose;
            echoes.push_back({ (opens ? "-> [" : "") + shown + (closes ? "]\n" : ""), 0, false });
        }
        // The result carries the half-open range [from, queuedTotal) for ProgressOf. The chunk
        // count rounds up: 255 bytes give 1, 256 give 2, and an empty send gives 0 with both ends
        // equal.
        const std::uint64_t from = queuedTotal;
        queuedTotal += bytes->size();
        return { false, static_cast<int>((bytes->size() + 254) / 255), from, queuedTotal };
    }
    /// The writer took everything up to `writtenTotal` (everything, unless a test holds it).
    SendProgress ProgressOf(std::uint64_t from, std::uint64_t to) const override
    {
        // For 100 to 400 with `writtenTotal` at 250, 150 bytes are taken and the range is
        // unfinished. At 50 the guard gives 0, where the unsigned subtraction would wrap.
        const std::uint64_t upto = std::min(to, writtenTotal);
        // dropAll: a failure dropped whatever the writer had not taken.
        return { upto > from ? upto - from : 0, dropAll || writtenTotal >= to };
    }
    bool MaySend() override
    {
        // A refusal by SendBytes is not counted here.
        mayAsked += refuse ? 1 : 0;
        return !refuse;
    }
    bool IsChannelBusy() const override { return channelBusy; }
    int GetChunksWritten() const override { return chunksWritten; }
    bool HasActiveView() const override { return activeView; }
    void DisplayText(const std::string& bytes, int colour, bool received) override
    {
        echoes.push_back({ bytes, colour, received });
    }
    void DisplayFormChanged(bool) override { ++displayFormChanges; }
    bool IsTerminalRunning() const override { return running; }
    std::string GetInputText() const override { return inputText; }
    void SetInputText(const std::string& text, CaretPlace caret) override
    {
        inputText = text;
        lastCaret = caret;
        // Counts a rewrite of the same text too, which `inputText` alone would not show.
        ++inputTextSets;
    }
    std::string GetHexData() const override { return hexData; }
    void SetHexData(const std::string& bytes) override
    {
        hexData = bytes;
        ++hexDataSets;
    }
    void FocusInput(bool hexControl) override { focusedHex = hexControl; }
    void ShowInputControls(bool hexMode) override { shownHex = hexMode; }
    void SetSendIndicator(int position) override { indicator = position; }
    SendCharMapping GetSendMapping() const override { return mapping; }

    std::string AllWritten() const
    {
        std::string all;
        for (const auto& w : writes)
            all += w;
        return all;
    }

    bool channelBusy = true;
    int chunksWritten = 0;
    bool activeView = true;
    bool refuse = false; ///< the connection is lost
    std::uint64_t queuedTotal = 0;
    std::uint64_t writtenTotal = UINT64_MAX;
    bool dropAll = false;
    std::vector<EchoForm> forms;
    int mayAsked = 0; ///< refusals answered
    bool running = true;
    std::string inputText;
    // Built by count, because the literal "\0" would make an empty string and not one NUL byte.
    std::string hexData = std::string(1, '\0');
    SendCharMapping mapping;

    std::vector<std::string> writes;
    std::vector<Echo> echoes;
    int displayFormChanges = 0;
    int inputTextSets = 0;
    int hexDataSets = 0;
    CaretPlace lastCaret = CaretPlace::Start;
    bool focusedHex = false;
    bool shownHex = false;
    int indicator = 0;
};

/// A stand-in for the send-direction mapping: replaces each "<name>" pair given.
inline SendCharMapping SimpleMapping(
    std::vector<std::pair<std::string, char>> table, std::string nulText = {})
{
    SendCharMapping m;
    m.active = true;
    m.nulText = std::move(nulText);
    // The table is captured by copy, so the mapping outlives this call. Pairs run one after
    // another over the whole text, so a later pair also sees what an earlier one put in.
    m.toBytes = [table](std::string& text) {
        for (const auto& [from, to] : table) {
            std::string out;
            std::size_t pos = 0;
            for (;;) {
                const std::size_t hit = text.find(from, pos);
                if (hit == std::string::npos)
                    break;
                out.append(text, pos, hit - pos);
                out += to;
                // Skips the whole match, so names must not be empty. With "<A>" giving 'x',
                // "1<A>2" matches at 1, goes on at 4 and ends as "1x2".
                pos = hit + from.size();
            }
            out.append(text, pos, std::string::npos);
            text = out;
        }
    };
    return m;
}

} // namespace ombrel::test
