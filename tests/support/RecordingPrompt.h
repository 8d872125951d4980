#pragma once

#include "platform/UserPrompt.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace ombrel::test {

/// Records message boxes and beeps instead of showing them. A box answers with `answer` as far
/// as its buttons allow: an OK box always gives OK, and only offered buttons ever come back, as
/// with a real dialog.
class RecordingPrompt : public IUserPrompt {
public:
    struct Box {
        QString text;
        QString caption;
        MsgButtons buttons;
        MsgIcon icon;
    };
    std::vector<Box> boxes;
    QStringList texts; // the boxes' texts, in order
    int beeps = 0;
    MsgResult answer = MsgResult::Yes;

    MsgResult MessageBox(
        const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override
    {
        boxes.push_back({ text, caption, buttons, icon });
        texts << text;
        return Offered(buttons);
    }
    void Beep() override { ++beeps; }

    [[nodiscard]] QString Last() const { return texts.isEmpty() ? QString() : texts.back(); }
    /// The texts as UTF-8, which GoogleTest prints readably.
    [[nodiscard]] std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const QString& t : texts)
            out.push_back(t.toStdString());
        return out;
    }
    void Clear()
    {
        boxes.clear();
        texts.clear();
        beeps = 0;
    }

private:
    [[nodiscard]] MsgResult Offered(MsgButtons buttons) const
    {
        const bool positive = answer == MsgResult::Ok || answer == MsgResult::Yes;
        switch (buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::OkCancel:
            return positive ? MsgResult::Ok : MsgResult::Cancel;
        case MsgButtons::YesNo:
            return positive ? MsgResult::Yes : MsgResult::No;
        case MsgButtons::YesNoCancel:
            return answer == MsgResult::Ok ? MsgResult::Yes : answer;
        }
        return answer;
    }
};

} // namespace ombrel::test
