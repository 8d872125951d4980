#include "BusyScheduler.h"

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
    Scope busy(*this);
    // A nested event loop sleeps in the system until the timer or an event comes.
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(milliseconds);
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
