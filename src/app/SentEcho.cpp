/*
 * Echoes queued sends in order, as far as the channel reports them written. Follow appends a send
 * and starts the timer; Step works on the front send until it is over, and Show does the display
 * and records a send that ended short. CutNote later matches a failure position against those
 * records and the sends still followed. The open bracket of a file is kept across sends, because
 * one file may come as several pieces.
 */
#include "SentEcho.h"

#include "ITerminalUi.h"

#include <algorithm>

namespace ombrel {

namespace {
// At most this much per display call, so one step never holds the UI thread for long.
constexpr std::size_t kMaxStep = 1 << 20;
constexpr int kStepMs = 10;
constexpr std::size_t kCutsKept = 16;
} // namespace

std::string GroupedNumber(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Works from the right, so the positions still to come do not shift: 2048000 becomes "2048
    // 000", then "2 048 000".
    for (std::size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, 1, ' ');
    return digits;
}

SentEcho::SentEcho(ITerminalUi& ui)
    : m_ui(ui)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SentEcho::Step);
}

void SentEcho::Follow(ProgressOf progress, std::shared_ptr<const std::string> bytes,
    std::uint64_t from, EchoForm form, SendPart part)
{
    // Only the forms that begin a file still have a bracket to open; the others start out as
    // opened.
    const bool opens = form == EchoForm::File || form == EchoForm::FileOpen;
    m_sends.push_back({ std::move(progress), std::move(bytes), from, form, part, 0, !opens });
    // The first look comes from the event loop: a fast writer has usually taken the bytes by then.
    if (!m_timer.isActive())
        m_timer.start(0);
}

bool SentEcho::Show(Send& send, std::size_t written, bool done)
{
    const std::size_t size = send.bytes->size();
    // More is waiting than one step may show. The send is then not over even if the channel is
    // done with it, and a later call shows the rest.
    const bool capped = written > send.shown + kMaxStep;
    const std::size_t upto = std::min(written, send.shown + kMaxStep);
    const bool over = done && !capped;
    const bool cut = over && upto < size;
    if (send.form != EchoForm::None) {
        std::string part;
        const bool file = send.form != EchoForm::Plain;
        // A file that ends with nothing written still gets its opening bracket, so its echo reads
        // "-> []" and not a lone "]".
        if (!send.opened && (upto > send.shown || over)) {
            part = "-> [";
            send.opened = true;
            m_fileOpen = true;
        }
        const std::size_t from = part.size();
        part.append(*send.bytes, send.shown, upto - send.shown);
        if (file)
            std::replace(part.begin() + static_cast<std::ptrdiff_t>(from), part.end(), '\0', '.');
        // A file's bracket closes with its last piece, or with the piece that was cut short.
        const bool closes = send.form == EchoForm::File || send.form == EchoForm::FileClose || cut;
        // The check of m_fileOpen keeps a closing piece from adding a second bracket after an
        // earlier piece was cut and closed it.
        if (over && file && closes && m_fileOpen) {
            part += "]\n";
            m_fileOpen = false;
        }
        if (!part.empty())
            m_ui.DisplayText(part, 0, false);
    }
    send.shown = upto;
    if (cut) {
        m_cuts.push_back({ send.from, size, upto, send.part });
        if (m_cuts.size() > kCutsKept)
            m_cuts.pop_front();
    }
    return over;
}

void SentEcho::Step()
{
    while (!m_sends.empty()) {
        Send& send = m_sends.front();
        const std::size_t size = send.bytes->size();
        const CChannelBase::Progress p = send.progress(send.from, send.from + size);
        const auto written = static_cast<std::size_t>(std::min<std::uint64_t>(p.written, size));
        if (!Show(send, written, p.done)) {
            // Show has moved send.shown on. If written is still ahead, the step limit held bytes
            // back and the next step comes at once: of 3 MiB written, 1 MiB is shown now.
            // Otherwise the display has caught up, and the writer is asked again in 10 ms.
            m_timer.start(written > send.shown ? 0 : kStepMs);
            return;
        }
        m_sends.pop_front();
    }
}

void SentEcho::EndAll()
{
    m_timer.stop();
    // Show is told the send is done whatever the channel says, so one that went out in part is
    // closed as cut. It takes another round only for more than 1 MiB: 2.5 MiB need three.
    for (Send& send : m_sends) {
        const std::size_t size = send.bytes->size();
        const CChannelBase::Progress p = send.progress(send.from, send.from + size);
        std::size_t written = static_cast<std::size_t>(std::min<std::uint64_t>(p.written, size));
        // Shown in one go now, however much it is: nothing follows it any more.
        while (!Show(send, written, true))
            written = std::max(written, send.shown);
    }
    m_sends.clear();
    m_cuts.clear();
    // A file whose last piece was never queued still has its bracket open here.
    if (m_fileOpen) {
        m_ui.DisplayText("]\n", 0, false);
        m_fileOpen = false;
    }
}

QString SentEcho::CutNote(std::uint64_t writtenUpTo)
{
    // Brings the records up to date first: a send the channel has already given up moves from
    // m_sends to m_cuts.
    Step();
    std::optional<Cut> hit;
    for (const Cut& cut : m_cuts)
        if (!hit && writtenUpTo >= cut.from && writtenUpTo <= cut.from + cut.size)
            hit = cut;
    // A send still followed has no record yet, so one is made from the reported position: queued
    // from 1000 and stopped at 1312, it got 312 bytes out.
    for (const Send& send : m_sends)
        if (!hit && writtenUpTo >= send.from && writtenUpTo < send.from + send.bytes->size())
            hit = Cut { send.from, send.bytes->size(),
                static_cast<std::size_t>(writtenUpTo - send.from), send.part };
    // Dropped after each report, so that a later failure is not matched with an old cut.
    m_cuts.clear();
    if (!hit)
        return {};
    // A piece of a file speaks for the whole file.
    const bool piece = hit->part.wholeSize != 0;
    // A piece at offset 4096 that stopped after 100 bytes counts as 4196 of the file's whole size.
    const std::uint64_t written = (piece ? hit->part.offset : 0) + hit->written;
    const std::uint64_t size = piece ? hit->part.wholeSize : hit->size;
    return tr("%1 of %2 bytes sent; the device stopped taking data")
        .arg(QString::fromStdString(GroupedNumber(written)),
            QString::fromStdString(GroupedNumber(size)));
}

} // namespace ombrel
