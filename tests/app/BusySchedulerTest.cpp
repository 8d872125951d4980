// The busy scheduler on its own: work asked for during a busy step runs after it in order, the
// wait sleeps while posted events still arrive, input during a wait is dropped, closing ends it.
#include "app/BusyScheduler.h"
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>

using namespace ombrel;
using namespace ombrel::test;

namespace {

/// Counts the events it gets by type.
class Receiver : public QObject {
public:
    std::vector<QEvent::Type> got;
    bool event(QEvent* e) override
    {
        got.push_back(e->type());
        return true;
    }
};

constexpr auto kCustom = static_cast<QEvent::Type>(QEvent::User + 7);

TEST(BusyScheduler, WorkAskedForWhileBusyRunsAfterTheOutermostStepInOrder)
{
    App();
    BusyScheduler scheduler;
    std::vector<std::string> ran;
    scheduler.RunWhenIdle([&] { ran.push_back("now"); });
    EXPECT_EQ(ran, std::vector<std::string> { "now" }) << "idle: at once";
    {
        BusyScheduler::Scope outer(scheduler);
        scheduler.RunWhenIdle([&] { ran.push_back("a"); });
        {
            BusyScheduler::Scope inner(scheduler);
            scheduler.RunWhenIdle([&] { ran.push_back("b"); });
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ran.size(), 1U) << "still busy";
    }
    EXPECT_TRUE(scheduler.MustWait());
    scheduler.RunWhenIdle([&] { ran.push_back("c"); }); // behind what waits already
    EXPECT_EQ(ran.size(), 1U) << "not from inside the step that just ended";
    ASSERT_TRUE(Until([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (std::vector<std::string> { "now", "a", "b", "c" }));
    EXPECT_FALSE(scheduler.MustWait());
}

TEST(BusyScheduler, AWaitDeliversPostedEventsDropsInputAndDefersWork)
{
    App();
    BusyScheduler scheduler;
    Receiver receiver;
    bool deferredRan = false;
    bool ranDuringWait = false;
    QTimer::singleShot(20, [&] {
        // A double click and a key while the wait runs, and an event of the program's own.
        for (auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                 QEvent::MouseButtonDblClick, QEvent::KeyPress, QEvent::KeyRelease })
            QCoreApplication::postEvent(&receiver, new QEvent(type));
        QCoreApplication::postEvent(&receiver, new QEvent(kCustom));
        scheduler.RunWhenIdle([&] { deferredRan = true; });
        ranDuringWait = deferredRan;
    });
    const auto start = std::chrono::steady_clock::now();
    scheduler.Wait(200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    EXPECT_EQ(receiver.got, std::vector<QEvent::Type> { kCustom });
    EXPECT_FALSE(ranDuringWait);
    ASSERT_TRUE(Until([&] { return deferredRan; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.got, std::vector<QEvent::Type> { kCustom }) << "no input is replayed";
    // Input after the wait reaches its receiver as usual.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::KeyPress));
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.got.back(), QEvent::KeyPress);
}

TEST(BusyScheduler, ClosingEndsARunningWaitAndLaterOnesAtOnce)
{
    App();
    BusyScheduler scheduler;
    QTimer::singleShot(30, [&] { scheduler.BeginClosing(); });
    const auto start = std::chrono::steady_clock::now();
    scheduler.Wait(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(scheduler.IsClosing());
    const auto again = std::chrono::steady_clock::now();
    scheduler.Wait(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(50));
}

} // namespace
