#include "send/CHotkeys.h"

#include <gtest/gtest.h>

#include "SendHostRecorder.h"
#include "send/CAutoReplyMatcher.h"
#include "send/CInputLine.h"
#include "support/IniFixture.h"
#include "support/TempDir.h"

using namespace ombrel;
using ombrel::test::SendHostRecorder;

namespace {

std::vector<int> Feed(CAutoReplyMatcher& m, std::initializer_list<std::string_view> blocks)
{
    std::vector<int> fired;
    for (std::string_view b : blocks)
        m.Match(b, [&](int i) { fired.push_back(i); });
    return fired;
}

} // namespace

TEST(AutoReplyMatcher, FindsEveryOccurrenceAcrossBlocks)
{
    struct Case {
        const char* name;
        std::string pattern;
        std::vector<std::string_view> blocks;
        std::size_t fires;
    };
    const Case cases[] = {
        { "split-over-two-blocks", "OK", { "O", "K" }, 1 },
        { "whole-in-one-block", "OK", { "xxOKxx" }, 1 },
        { "twice-in-a-row", "OK", { "OKO", "K" }, 2 },
        { "breaking-byte-starts-again", "OK", { "OOK" }, 1 },
        { "breaking-byte-starts-again-AAB", "AB", { "AAB" }, 1 },
        { "cr-cr-lf-prompt", "\r\n>", { "\r\r\n>" }, 1 },
        { "cr-cr-lf-prompt-split", "\r\n>", { "\r", "\r", "\n", ">" }, 1 },
        { "overlapping", "aa", { "aaa" }, 2 },
        { "overlapping-split", "aa", { "a", "a", "a", "a" }, 3 },
        { "fallback-keeps-inner-prefix", "ABAC", { "ABAB", "AC" }, 1 },
        { "periodic-pattern", "ABAB", { "ABABAB" }, 2 },
        { "interrupted-across-blocks", "OK", { "O", "xK" }, 0 },
        { "empty-pattern-never", "", { std::string_view("\0\0", 2), "abc" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAutoReplyMatcher m;
        m.SetMask(1u << 3);
        m.SetPattern(3, c.pattern);
        std::vector<int> fired;
        for (std::string_view b : c.blocks)
            m.Match(b, [&](int i) { fired.push_back(i); });
        EXPECT_EQ(fired.size(), c.fires);
        for (int i : fired)
            EXPECT_EQ(i, 3);
    }
}

TEST(AutoReplyMatcher, SeveralHotkeysOnOneByteFireInAscendingOrderOnlyWhenMasked)
{
    CAutoReplyMatcher m;
    m.SetPattern(7, "K");
    m.SetPattern(0, "OK");
    m.SetPattern(4, "OK");
    m.SetPattern(5, "OK");
    m.SetMask((1u << 7) | (1u << 0) | (1u << 4));
    EXPECT_EQ(Feed(m, { "O", "K" }), (std::vector<int> { 0, 4, 7 }));

    // Positions are kept between blocks until a reset or a rebuild of the pattern.
    EXPECT_EQ(Feed(m, { "O" }), std::vector<int> {});
    m.ResetPositions();
    EXPECT_EQ(Feed(m, { "K" }), (std::vector<int> { 7 }));
    EXPECT_EQ(Feed(m, { "O" }), std::vector<int> {});
    m.SetPattern(0, "OK");
    EXPECT_EQ(Feed(m, { "K" }), (std::vector<int> { 4, 7 }));
}

TEST(AutoReplyMatcher, PatternsStopAtNulAndAre254Long)
{
    CAutoReplyMatcher m;
    m.SetPattern(0, std::string_view("AB\0CD", 5));
    EXPECT_EQ(m.Pattern(0), "AB");
    m.SetPattern(1, std::string(300, 'x'));
    EXPECT_EQ(m.Pattern(1).size(), 254u);
}

namespace {

/// Hotkeys over a real settings file; the script hook and the config hook are recorded.
struct HotkeyFixture : ::testing::Test {
    test::TempDir dir;
    std::string ini = dir.File("Ombrel.INI");
    SendHostRecorder host;
    CInputLine line { host, host };
    CHotkeys keys { host, line, ini };
    std::vector<std::string> events;

    void SetUp() override
    {
        keys.SetFunctionKeyHook([this](int k) { events.push_back("key" + std::to_string(k)); });
        keys.SetConfigHook([this] { events.push_back("config"); });
    }
    void WriteHotkeys(const std::string& body) { test::WriteBytes(ini, "[HotKeys]\r\n" + body); }
};

/// The cases that read the hotkey texts from the settings file.
struct HotkeyIniFixture : HotkeyFixture {
    void SetUp() override
    {
        HotkeyFixture::SetUp();
        ASSERT_TRUE(test::ProfileFileReadsFiles());
    }
};

} // namespace

TEST_F(HotkeyFixture, AutoReplyWorksWithoutTheSettingsFile)
{
    // Receive texts and mask come from the frame's record; mapping applies to the patterns.
    host.mapping = test::SimpleMapping({ { "<CR>", '\r' } });
    keys.SetReceiveText(2, "OK<CR>");
    keys.SetReceiveText(5, "");
    keys.SetAutoReplyMask((1u << 2) | (1u << 5));
    keys.BuildAutoReplyPatterns();
    EXPECT_EQ(keys.Matcher().Pattern(2), "OK\r");
    keys.MatchAutoReply("O");
    keys.MatchAutoReply(std::string("K\r\0", 3));
    // Only hotkey 2 fires; its script event comes first (the file holds no text, so no send).
    EXPECT_EQ(events, (std::vector<std::string> { "key3" }));
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(HotkeyIniFixture, TextModeSendsTheTextWithLineBreakAndHistory)
{
    WriteHotkeys("HotKeyText2=ATZ\r\nHotKeyCRLF2=1\r\nHotKeyHex2=1\r\nHotKeyCRLF4=1\r\n");
    line.SetCRLFMode(1);
    keys.SendHotkey(2);
    ASSERT_EQ(host.writes.size(), 1u);
    // The hex flag has no effect in text mode.
    EXPECT_EQ(host.writes[0], "ATZ\r");
    EXPECT_EQ(line.History()[0].text, "ATZ");
    EXPECT_EQ(host.echoes.at(0).colour, 0);
    EXPECT_EQ(keys.Caption(2), "F3: ATZ");

    // Only "+CRLF": the line break alone.
    keys.SendHotkey(4);
    EXPECT_EQ(host.writes.at(1), "\r");
    EXPECT_EQ(events, (std::vector<std::string> { "key3", "key5" }));
}

TEST_F(HotkeyIniFixture, HexModeReadsPairsOrMapsText)
{
    WriteHotkeys("HotKeyText0=0d 0a\r\nHotKeyHex0=1\r\n"
                 "HotKeyText1=123\r\nHotKeyHex1=1\r\nHotKeyCRLF1=1\r\n"
                 "HotKeyText3=A<CR>\r\nHotKeyCRLF3=1\r\n");
    host.mapping = test::SimpleMapping({ { "<CR>", '\r' } });
    line.SetHexMode(true);
    keys.SendHotkey(0);
    keys.SendHotkey(1);
    keys.SendHotkey(3);
    ASSERT_EQ(host.writes.size(), 3u);
    EXPECT_EQ(host.writes[0], "\x0D\x0A");
    // "123" and the appended "0D0A" read as the pairs 12 30 D0 A.
    EXPECT_EQ(host.writes[1], "\x12\x30\xD0\x0A");
    EXPECT_EQ(host.writes[2], "A\r\r\n");
    EXPECT_TRUE(line.History()[0].hex);

    // The same hex hotkey in text mode sends its five characters.
    line.SetHexMode(false);
    keys.SendHotkey(0);
    EXPECT_EQ(host.writes.at(3), "0d 0a");
}

TEST_F(HotkeyIniFixture, StoppedOrEmptyHotkeysDoNotSend)
{
    WriteHotkeys("HotKeyText1=AT\r\n");
    host.running = false;
    keys.SendHotkey(0); // neither text nor line break: nothing, not even the dialog
    keys.SendHotkey(1); // configured while stopped: the dialog instead of sending
    EXPECT_EQ(events, (std::vector<std::string> { "key1", "key2", "config" }));
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(HotkeyIniFixture, TextsAreReadAtEachPressAndCappedAt2047)
{
    WriteHotkeys("HotKeyText6=first\r\n");
    keys.SendHotkey(6);
    WriteHotkeys("HotKeyText6=" + std::string(3000, 'z') + "\r\n");
    keys.SendHotkey(6);
    ASSERT_EQ(host.writes.size(), 2u);
    EXPECT_EQ(host.writes[0], "first");
    EXPECT_EQ(host.writes[1].size(), 2047u);
}

TEST_F(HotkeyIniFixture, AutoReplySendsTheHotkeyAndLoadsFromSettings)
{
    WriteHotkeys("HotKeyText0=ACK\r\nHotKeyReceiveText0=OK\r\nHotKeyReceiveText1=OK\r\n"
                 "HotKeyText1=second\r\nAutoReply=3\r\n");
    keys.LoadHotkeySettings();
    EXPECT_EQ(keys.AutoReplyMask(), 3u);
    keys.MatchAutoReply("O");
    keys.MatchAutoReply("K");
    EXPECT_EQ(host.writes, (std::vector<std::string> { "ACK", "second" }));
    EXPECT_EQ(events, (std::vector<std::string> { "key1", "key2" }));
}
