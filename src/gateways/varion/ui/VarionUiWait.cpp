#include "VarionUiWait.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace ombrel {

void VarionUiWait(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        const auto left = static_cast<int>(deadline.remainingTime());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, left);
        // processEvents returns at once when nothing is pending; do not spin.
        QThread::msleep(static_cast<unsigned long>(std::min(10, std::max(0, left))));
    }
}

} // namespace ombrel
