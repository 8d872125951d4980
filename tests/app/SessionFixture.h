#pragma once
// The ground of a session test: an empty settings file in a temporary folder, serial settings
// without a protocol, a recorder for the window and one for the message boxes.
#include "SessionTestSupport.h"
#include "app/TerminalSession.h"
#include "platform/ProfileFile.h"
#include "support/RecordingPrompt.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace ombrel::test {

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(m_dir.isValid());
        m_settings.UseSerial = UseSerialValue(ConnectionKind::Serial);
        m_settings.Protocol = 0;
    }

    QTemporaryDir m_dir;
    ProfileFile m_profile { m_dir.filePath(QStringLiteral("Ombrel.INI")).toStdString() };
    SettingsRecord m_settings;
    CharMapper m_mapper { m_settings.charTable };
    RecordingUi m_ui;
    ReceivedBlockQueue m_queue;
    RecordingPrompt m_prompt;
};

} // namespace ombrel::test
