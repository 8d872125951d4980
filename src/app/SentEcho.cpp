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
    std::uint64_t from, EchoForm form)
{
    m_sends.push_back({ std::move(progress), std::move(bytes), from, form });
    // The first look comes from the event loop: a fast writer has usually taken the bytes by then.
    if (!m_timer.isActive())
        m_timer.start(0);
}

bool SentEcho::Show(Send& send, std::size_t written, bool done)
{
    const std::size_t size = send.bytes->size();
    const bool capped = written > send.shown + kMaxStep;
    const std::size_t upto = std::min(written, send.shown + kMaxStep);
    const bool over = done && !capped;
    if (send.form != EchoForm::None) {
        std::string part;
        const bool file = send.form == EchoForm::File;
        if (file && !send.opened && (upto > send.shown || over)) {
            part = "-> [";
            send.opened = true;
        }
        const std::size_t from = part.size();
        part.append(*send.bytes, send.shown, upto - send.shown);
        if (file)
            std::replace(part.begin() + static_cast<std::ptrdiff_t>(from), part.end(), '\0', '.');
        if (over && file)
            part += "]\n";
        if (!part.empty())
            m_ui.DisplayText(part, 0, false);
    }
    send.shown = upto;
    if (over && upto < size) {
        m_cuts.push_back({ send.from, size, upto });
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
            m_timer.start(written > send.shown ? 0 : kStepMs);
            return;
        }
        m_sends.pop_front();
    }
}

void SentEcho::EndAll()
{
    m_timer.stop();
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
}

QString SentEcho::CutNote(std::uint64_t writtenUpTo)
{
    Step();
    std::optional<Cut> hit;
    for (const Cut& cut : m_cuts)
        if (!hit && writtenUpTo >= cut.from && writtenUpTo <= cut.from + cut.size)
            hit = cut;
    for (const Send& send : m_sends)
        if (!hit && writtenUpTo >= send.from && writtenUpTo < send.from + send.bytes->size())
            hit = Cut { send.from, send.bytes->size(),
                static_cast<std::size_t>(writtenUpTo - send.from) };
    m_cuts.clear();
    if (!hit)
        return {};
    return tr("%1 of %2 bytes sent; the device stopped taking data")
        .arg(QString::fromStdString(GroupedNumber(hit->written)),
            QString::fromStdString(GroupedNumber(hit->size)));
}

} // namespace ombrel
