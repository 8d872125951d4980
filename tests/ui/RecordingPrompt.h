#pragma once

#include "platform/UserPrompt.h"

#include <QStringList>

namespace ombrel::test {

/// Records the message texts and beeps instead of showing them; every box answers OK.
class RecordingPrompt : public IUserPrompt {
public:
    QStringList texts;
    int beeps = 0;
    MsgResult MessageBox(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        texts << text;
        return MsgResult::Ok;
    }
    void Beep() override { ++beeps; }
};

} // namespace ombrel::test
