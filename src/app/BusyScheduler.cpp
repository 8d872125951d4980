#include "BusyScheduler.h"

#include <chrono>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace ombrel {

namespace {
/// Eats the user's input while a wait runs: a click or key held back would otherwise act later,
/// on whatever the window shows then (a double click on Send sending twice).
class InputDropper : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};
} // namespace

BusyScheduler::~BusyScheduler()
{
    for (QEventLoop* wait : m_waits)
        wait->quit();
}

void BusyScheduler::RunWhenIdle(std::function<void()> action)
{
    if (!MustWait()) {
        action();
        return;
    }
    m_deferred.push_back(std::move(action));
    if (!IsBusy())
        PostRun();
}

void BusyScheduler::Leave()
{
    if (--m_busy == 0 && !m_deferred.empty())
        PostRun(); // from the event loop: the step that ended may have callers on the stack
}

void BusyScheduler::PostRun()
{
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this, [this] { RunDeferred(); }, Qt::QueuedConnection);
}

void BusyScheduler::RunDeferred()
{
    m_posted = false;
    // What came while these ran follows in the next round, so the event loop gets its turn.
    for (std::size_t n = m_deferred.size(); n != 0 && !m_deferred.empty() && !IsBusy(); --n) {
        auto action = std::move(m_deferred.front());
        m_deferred.pop_front();
        action();
    }
    if (!m_deferred.empty() && !IsBusy())
        PostRun();
}

void BusyScheduler::BeginClosing()
{
    m_closing = true;
    for (QEventLoop* wait : m_waits)
        wait->quit();
}

void BusyScheduler::Wait(int milliseconds)
{
    if (milliseconds <= 0 || m_closing)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    RunWait(milliseconds, [end] { return std::chrono::steady_clock::now() >= end; });
}

void BusyScheduler::WaitUntil(const std::function<bool()>& finished)
{
    if (m_closing || finished())
        return;
    RunWait(2, finished);
}

void BusyScheduler::RunWait(int firstLookMs, const std::function<bool()>& finished)
{
    Scope busy(*this);
    // A nested event loop sleeps in the system until the timer or an event comes.
    QEventLoop loop;
    QTimer look;
    look.setSingleShot(true);
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (finished())
            loop.quit();
        else
            look.start(2);
    });
    look.start(firstLookMs);
    InputDropper dropper;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(&dropper);
    m_waits.push_back(&loop);
    loop.exec();
    m_waits.pop_back();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(&dropper);
}

} // namespace ombrel
