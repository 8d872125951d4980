#pragma once

#include "app/BusyScheduler.h"
#include "platform/UserPrompt.h"

namespace ombrel {

/// The session's message boxes: each is a busy step of the scheduler (what comes meanwhile
/// waits), and once the program is closing none opens any more.
class BusyPrompt : public IUserPrompt {
public:
    BusyPrompt(BusyScheduler& scheduler, IUserPrompt& prompt)
        : m_scheduler(scheduler)
        , m_prompt(prompt)
    { }

    MsgResult MessageBox(
        const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override
    {
        if (m_scheduler.IsClosing()) {
            // Nobody is there to answer any more: the answer that lets the program go on ending.
            switch (buttons) {
            case MsgButtons::Ok:
                return MsgResult::Ok;
            case MsgButtons::YesNo:
                return MsgResult::No;
            default:
                return MsgResult::Cancel;
            }
        }
        BusyScheduler::Scope busy(m_scheduler);
        return m_prompt.MessageBox(text, caption, buttons, icon);
    }
    void Beep() override { m_prompt.Beep(); }

private:
    BusyScheduler& m_scheduler;
    IUserPrompt& m_prompt;
};

} // namespace ombrel
