/*
 * Shows the progress of one transfer and supplies it with events. Received bytes, the timer and
 * the user's cancel each pass the current time to m_transfer and then call AfterEvent, which
 * refreshes the labels, arms m_deadline for the transfer's next deadline, or calls End once it has
 * stopped. Start takes over the channel's bytes through the takeReceived hook, and End or the
 * destructor gives them back. Work from other threads comes in through WakeFromAnyThread, which
 * only triggers OnDeadline on the dialog's own thread.
 */
#include "CXmodemDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ombrel {

using xmodem::Clock;
using xmodem::Failure;
using xmodem::XmodemTransfer;

CXmodemDlg::CXmodemDlg(std::unique_ptr<xmodem::ITransferLink> link,
    std::unique_ptr<xmodem::IReceiveStore> store, std::unique_ptr<XmodemTransfer> transfer,
    const QString& what, XmodemHooks hooks, QWidget* parent)
    : QDialog(parent)
    , m_link(std::move(link))
    , m_store(std::move(store))
    , m_transfer(std::move(transfer))
    , m_what(what)
    , m_hooks(std::move(hooks))
{
    setWindowTitle(what);
    setObjectName(QStringLiteral("xmodemDialog"));
    auto* form = new QFormLayout;
    m_file = new QLabel(this);
    m_bytes = new QLabel(this);
    m_rate = new QLabel(this);
    m_retries = new QLabel(this);
    m_status = new QLabel(tr("Waiting for the other side..."), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    form->addRow(tr("File:"), m_file);
    form->addRow(tr("Bytes:"), m_bytes);
    form->addRow(QString(), m_bar);
    form->addRow(tr("Rate:"), m_rate);
    form->addRow(tr("Retries:"), m_retries);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_button = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &CXmodemDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    m_deadline.setSingleShot(true);
    // Qt's default coarse timer may be off by about 5 percent, too loose for protocol time-outs.
    // It is single-shot because AfterEvent arms it anew after each event.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &CXmodemDlg::OnDeadline);
    if (m_wake.fd >= 0) {
        m_wakeNotifier = std::make_unique<QSocketNotifier>(m_wake.fd, QSocketNotifier::Read);
        connect(m_wakeNotifier.get(), &QSocketNotifier::activated, this, [this] {
            std::uint64_t count = 0;
            // Reading sets the counter back to 0; otherwise the descriptor would stay readable and
            // the notifier would fire without end. Several wakes before the read become one call.
            [[maybe_unused]] const auto n = ::read(m_wake.fd, &count, sizeof count);
            OnDeadline();
        });
    }
    // The window frame shows the title whole ("YMODEM receive", in German longer).
    resize(
        std::max(420, fontMetrics().horizontalAdvance(windowTitle()) + 160), sizeHint().height());
}

CXmodemDlg::~CXmodemDlg()
{
    // The callback installed by Start holds this dialog's pointer, so a dialog destroyed in
    // mid-transfer has to take it back.
    if (!m_ended && m_hooks.takeReceived)
        m_hooks.takeReceived({});
}

void CXmodemDlg::Start()
{
    m_elapsed.start();
    // Installed before the transfer starts, so that a quick answer to the first signal finds its
    // receiver.
    if (m_hooks.takeReceived)
        m_hooks.takeReceived([this](std::string_view bytes) { OnReceived(bytes); });
    m_transfer->Start(Clock::now());
    AfterEvent();
}

void CXmodemDlg::Abort()
{
    if (m_transfer->IsRunning()) {
        // A sender with a block in flight only marks the cancel as pending and keeps running.
        // OnTimer is then given the deadline itself as the time, so it acts as if the wait had run
        // out.
        m_transfer->Cancel(Clock::now());
        // The channel is gone: nothing can answer a cancel that waits for an answer.
        if (m_transfer->IsRunning())
            m_transfer->OnTimer(m_transfer->NextDeadline());
    }
    AfterEvent();
}

// Non-blocking, so a read with nothing to fetch cannot freeze the window; close-on-exec keeps the
// descriptor out of programs started later.
CXmodemDlg::WakeFd::WakeFd()
    : fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{ }

CXmodemDlg::WakeFd::~WakeFd()
{
    if (fd >= 0)
        ::close(fd);
}

void CXmodemDlg::WakeFromAnyThread()
{
    // Through an eventfd rather than a posted event: the hand-off is then a write and a read the
    // thread checker sees (Qt's event queue is hidden from it).
    if (m_wake.fd >= 0) {
        // An eventfd takes an 8-byte integer and adds it to its counter, hence the fixed 64-bit
        // type.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(m_wake.fd, &one, sizeof one);
        return;
    }
    // Used when no eventfd could be made. The queued connection runs OnDeadline in the dialog's
    // thread, not in the caller's.
    QMetaObject::invokeMethod(this, &CXmodemDlg::OnDeadline, Qt::QueuedConnection);
}

void CXmodemDlg::reject()
{
    // The button, Escape and closing the window all lead here. During a transfer the call only
    // cancels and leaves the dialog open to show the result; once it has ended, the next call
    // closes it.
    if (m_ended) {
        QDialog::reject();
        return;
    }
    m_transfer->Cancel(Clock::now());
    AfterEvent();
}

void CXmodemDlg::OnReceived(std::string_view bytes)
{
    m_transfer->OnBytes(bytes, Clock::now());
    AfterEvent();
}

void CXmodemDlg::OnDeadline()
{
    // Also reached by a wake, often before the deadline. That does no harm: OnTimer compares the
    // time itself and returns, unless a sender is waiting for file bytes.
    m_transfer->OnTimer(Clock::now());
    AfterEvent();
}

void CXmodemDlg::AfterEvent()
{
    // Labels at most ten times a second: a fast link brings a block every fraction of a
    // millisecond, and repainting for each would slow the transfer itself.
    if (!m_transfer->IsRunning() || !m_shown.isValid() || m_shown.elapsed() >= 100) {
        // A stopped transfer gets here however recent the last update was, so the final counts are
        // shown.
        UpdateProgress();
        m_shown.start();
    }
    if (m_transfer->IsRunning()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_transfer->NextDeadline() - Clock::now());
        // The cast cuts off fractions: 4.7 ms left becomes 4, and the added 1 keeps the timer from
        // firing just short of the deadline. A deadline already past gives 0, and the upper bound
        // of an hour keeps the value within int.
        m_deadline.start(static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 3600000)));
        return;
    }
    // Events can still come in after the end, such as a repeated EOT that the receiver answers,
    // but End must run only once.
    if (!m_ended)
        End();
}

void CXmodemDlg::UpdateProgress()
{
    const xmodem::Progress& p = m_transfer->GetProgress();
    const QLocale locale;
    m_file->setText(QString::fromStdString(p.fileName));
    if (p.totalKnown && p.total > 0) {
        m_bytes->setText(
            tr("%1 of %2")
                .arg(locale.toString(qulonglong(p.bytes)), locale.toString(qulonglong(p.total))));
        // Whole percent, so 512 of 2048 bytes gives 25. The branch requires a total above 0, which
        // rules out a division by zero.
        m_bar->setValue(static_cast<int>(std::min<std::uint64_t>(100, p.bytes * 100 / p.total)));
    } else {
        m_bytes->setText(locale.toString(qulonglong(p.bytes)));
        // A known total of 0 is an empty file and shows as full; an unknown total leaves the bar
        // at 0.
        m_bar->setValue(p.totalKnown ? 100 : 0);
    }
    // At least one millisecond, so that an update right after the start does not divide by zero.
    const double seconds = std::max<qint64>(1, m_elapsed.elapsed()) / 1000.0;
    m_rate->setText(tr("%1 bytes/s").arg(locale.toString(qulonglong(p.bytes / seconds))));
    m_retries->setText(QString::number(p.retries));
    if (p.bytes > 0 && m_transfer->IsRunning())
        m_status->setText(tr("Transferring..."));
}

void CXmodemDlg::End()
{
    // Set first, so that anything below that leads back into the dialog finds it ended: reject
    // then closes it and AfterEvent does not call End again.
    m_ended = true;
    m_deadline.stop();
    const bool ok = m_transfer->GetState() == XmodemTransfer::State::Done;
    const xmodem::Progress& p = m_transfer->GetProgress();
    QString result;
    if (ok) {
        m_bar->setValue(100);
        result = tr("%1 finished: %n file(s), %2 bytes", nullptr, p.filesDone)
                     .arg(m_what, QLocale().toString(qulonglong(p.doneBytes)));
        // m_store may be null, as a sending dialog has nothing to store. After a batch the path
        // shown is the store's current one, not a list.
        if (m_store && !m_store->Path().empty())
            result += QStringLiteral(" -> ") + QString::fromStdString(m_store->Path());
    } else if (m_transfer->GetFailure() == Failure::CancelledByUser) {
        // The user asked for it: no failure.
        result = tr("%1 cancelled").arg(m_what);
    } else {
        result = tr("%1 failed: %2").arg(m_what, FailureText(m_transfer->GetFailure()));
    }
    m_status->setText(result);
    m_button->setText(tr("Close"));
    // Leave the consumer after this block has been handled: it is the one running now.
    QTimer::singleShot(0, this, [this] {
        // Until this runs, bytes still reach the transfer. The timer is tied to the dialog, so Qt
        // drops the call if the dialog is destroyed first.
        if (m_hooks.takeReceived)
            m_hooks.takeReceived({});
    });
    if (m_hooks.note)
        m_hooks.note((QLatin1Char('[') + result + QStringLiteral("]\n")).toStdString());
    emit Finished(ok);
}

QString CXmodemDlg::FailureText(Failure failure)
{
    // There is no default label, so a compiler that checks switches over enums can report a
    // Failure added without a text. The return at the end covers values outside the enum.
    switch (failure) {
    case Failure::None:
        return QString();
    case Failure::CancelledByUser:
        return tr("cancelled");
    case Failure::CancelledByPeer:
        return tr("cancelled by the other side");
    case Failure::NoStart:
        return tr("the other side did not start the transfer");
    case Failure::Timeout:
        return tr("the other side stopped answering");
    case Failure::TooManyRetries:
        return tr("too many damaged or rejected blocks");
    case Failure::OutOfSequence:
        return tr("a block arrived out of sequence");
    case Failure::BadHeader:
        return tr("unreadable file header");
    case Failure::FileError:
        return tr("the file could not be read or written");
    case Failure::ShortFile:
        return tr("the file ended before its announced size");
    }
    return QString();
}

} // namespace ombrel
