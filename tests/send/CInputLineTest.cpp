/*
 * Drives the input line and the hex text helpers against a recording host that stands in for the
 * controls and the connection at once. A test puts content into the host's text or hex field,
 * triggers a send, a recall, a history step or a mode toggle, and then reads back what the host
 * recorded and what the history holds. The mode switches and the history live in the line and last
 * for the whole test, so expectations often depend on earlier sends. Zero bytes need care
 * throughout: a hex field counts as empty when it holds the single byte 00, not when its string is
 * empty.
 */
#include "send/CInputLine.h"

#include <gtest/gtest.h>

#include "SendHostRecorder.h"
#include "send/HexText.h"

using namespace ombrel;
using ombrel::test::SendHostRecorder;

namespace {

// The host must stay declared before the line, since members are built in that order and the line
// receives it for both arguments. GoogleTest builds a new fixture for each test, so every test
// starts with an empty history.
struct InputLineFixture : ::testing::Test {
    SendHostRecorder host;
    CInputLine line { host, host };

    // The text goes into the host first because SendInputLine takes only the line break flag and
    // gets its text from the field.
    void SendText(const std::string& text, bool lineBreak = false)
    {
        host.inputText = text;
        line.SendInputLine(lineBreak);
    }
    // A plain literal converted to std::string ends at its first zero byte, so bytes containing 00
    // have to be passed with an explicit length.
    void SendHex(const std::string& bytes)
    {
        host.hexData = bytes;
        line.SendHexInput();
    }
};

} // namespace

TEST_F(InputLineFixture, LineBreakFollowsCrlfMode)
{
    struct Case {
        const char* name;
        int mode;
        bool lineBreak;
        std::string sent;
    };
    const Case cases[] = {
        { "crlf", 0, true, "AT\r\n" },
        { "cr", 1, true, "AT\r" },
        { "lf", 2, true, "AT\n" },
        { "other-is-lf", 5, true, "AT\n" },
        { "send-command-no-break", 0, false, "AT" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One host and one line serve all the cases; without this the size check would fail from
        // the second case on.
        host.writes.clear();
        line.SetCRLFMode(c.mode);
        SendText("AT", c.lineBreak);
        ASSERT_EQ(host.writes.size(), 1u);
        EXPECT_EQ(host.writes[0], c.sent);
        // The break is not part of the remembered text, so all five cases yield the same entry.
        EXPECT_EQ(line.History()[0], (HistoryEntry { "AT", false }));
    }
}

TEST_F(InputLineFixture, TextSendClearsEchoesAndSetsIndicator)
{
    SendText("hello", true);
    EXPECT_EQ(host.inputText, "");
    EXPECT_FALSE(host.focusedHex);
    EXPECT_EQ(host.indicator, 2);
    ASSERT_EQ(host.echoes.size(), 1u);
    // The echo carries the line break although the history leaves it out.
    EXPECT_EQ(host.echoes[0].bytes, "hello\r\n");
    EXPECT_EQ(host.echoes[0].colour, 0);
    EXPECT_FALSE(host.echoes[0].received);

    // With both options off the text stays in the field and the echo count stays at 1, while the
    // write count still rises to 2.
    line.SetClearInput(false);
    line.SetLocalEcho(false);
    SendText("again");
    EXPECT_EQ(host.inputText, "again");
    EXPECT_EQ(host.echoes.size(), 1u);
    EXPECT_EQ(host.writes.size(), 2u);
}

TEST_F(InputLineFixture, ARefusedSendKeepsTheInputAndIsNotRemembered)
{
    // The connection is lost: the session refuses (and says so once); nothing counts as sent.
    host.refuse = true;
    SendText("lost line", true);
    EXPECT_EQ(host.inputText, "lost line");
    EXPECT_TRUE(host.writes.empty());
    EXPECT_TRUE(host.echoes.empty());
    EXPECT_EQ(line.History()[0], (HistoryEntry {}));
    EXPECT_EQ(host.indicator, 0);
    line.SetHexMode(true);
    SendHex("\x01\x02");
    EXPECT_EQ(host.hexData, "\x01\x02");
    EXPECT_EQ(line.History()[0], (HistoryEntry {}));
    // The host is asked once per attempt: one text send and one hex send make 2.
    EXPECT_EQ(host.mayAsked, 2);
}

TEST_F(InputLineFixture, EmptyLineSendsOnlyTheLineBreak)
{
    SendText("", false);
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(host.indicator, 0);
    SendText("", true);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0], "\r\n");
}

TEST_F(InputLineFixture, MappingRunsBeforeTheNulTextRule)
{
    // <CR> maps to byte 0D; the five-character text of code 0 becomes one zero byte.
    host.mapping = test::SimpleMapping({ { "<CR>", '\r' } }, "<NUL>");
    SendText("A<NUL>B<CR><NUL><NUL>");
    ASSERT_EQ(host.writes.size(), 1u);
    // The length 6 is needed because the expected bytes are 41 00 42 0D 00 00, and a plain literal
    // would stop after the A.
    EXPECT_EQ(host.writes[0], std::string("A\0B\r\0\0", 6));
    EXPECT_EQ(host.echoes[0].bytes, host.writes[0]);
    // The history keeps the text as typed, before mapping.
    EXPECT_EQ(line.History()[0].text, "A<NUL>B<CR><NUL><NUL>");

    // With the mapping inactive the zero text is no longer replaced either, so all seven
    // characters go out literally.
    host.mapping.active = false;
    SendText("A<NUL>B");
    EXPECT_EQ(host.writes[1], "A<NUL>B");
}

TEST_F(InputLineFixture, HexSendRemembersHexTextAndRecallsIt)
{
    line.SetHexMode(true);
    SendHex("\x01\x02\xFF");
    EXPECT_EQ(host.writes.at(0), "\x01\x02\xFF");
    // Each byte takes two digits and a blank, the last one included, so three bytes give nine
    // characters.
    EXPECT_EQ(line.History()[0], (HistoryEntry { "01 02 FF ", true }));
    EXPECT_EQ(host.hexData, std::string(1, '\0'));
    EXPECT_TRUE(host.focusedHex);
    EXPECT_EQ(host.indicator, 2);
    EXPECT_EQ(host.echoes.at(0).bytes, "\x01\x02\xFF");

    // Enter in hex mode takes the hex path and ignores the line break.
    host.hexData = "AB";
    line.SendInputLine(true);
    EXPECT_EQ(host.writes.at(1), "AB");

    line.SetHexMode(false);
    line.SetLastSent({ "01 02 FF ", true });
    line.RecallLastSent();
    EXPECT_EQ(host.inputText, "\x01\x02\xFF");
    EXPECT_EQ(host.lastCaret, CaretPlace::End);

    // A zero byte cannot be shown in the line: the digits come back unchanged.
    line.SetLastSent({ ToHexHistoryText(std::string("A\0", 2)), true });
    line.RecallLastSent();
    EXPECT_EQ(host.inputText, "41 00 ");

    // The hex field can hold a zero byte, so the entry that came back as digits in text mode is
    // now decoded to its two bytes.
    line.SetHexMode(true);
    line.RecallLastSent();
    EXPECT_EQ(host.hexData, std::string("A\0", 2));
    line.SetLastSent({ "AT", false });
    line.RecallLastSent();
    EXPECT_EQ(host.hexData, "AT");

    // Nothing to recall leaves the controls alone.
    const int sets = host.hexDataSets;
    line.SetLastSent({});
    line.RecallLastSent();
    EXPECT_EQ(host.hexDataSets, sets);
}

TEST_F(InputLineFixture, AHexSendSendsEveryByteWithEchoAndHistoryToMatch)
{
    line.SetHexMode(true);
    std::string big(1500, '\x5A');
    // A distinct last byte shows up any cut at the end; its digits start at 3 * 1499 = 4497 in the
    // history text.
    big[1499] = '\x01';
    SendHex(big);
    EXPECT_EQ(host.writes.at(0), big);
    EXPECT_EQ(host.echoes.at(0).bytes, big);
    EXPECT_EQ(line.History()[0].text.size(), 3u * 1500u);
    EXPECT_EQ(line.History()[0].text.substr(3 * 1499), "01 ");
    // The send cleared the field, so the bytes are put back before the lookup, which compares the
    // current input with the history.
    host.hexData = big;
    EXPECT_EQ(line.FindInputInHistory(), 0);
}

TEST_F(InputLineFixture, HistoryKeepsDistinctEntriesNewestFirst)
{
    SendText("same");
    SendText("same");
    line.SetHexMode(true);
    SendHex("same");
    line.SetHexMode(false);
    // Text "same" and hex "73 61 6D 65 " are different entries; the repeat did not move anything.
    EXPECT_EQ(line.History()[0], (HistoryEntry { "73 61 6D 65 ", true }));
    EXPECT_EQ(line.History()[1], (HistoryEntry { "same", false }));
    EXPECT_EQ(line.History()[2], (HistoryEntry {}));

    // An old entry sent again stays where it is.
    SendText("same");
    EXPECT_EQ(line.History()[1].text, "same");

    // Sixteen new texts take the indexes 0 to 15 and push the two earlier entries beyond them.
    for (int i = 0; i < 16; ++i)
        SendText("t" + std::to_string(i));
    EXPECT_EQ(line.History()[0].text, "t15");
    EXPECT_EQ(line.History()[15].text, "t0");
    // The last send cleared the field, so this looks up an empty text and finds nothing.
    EXPECT_EQ(line.FindInputInHistory(), -1);
    host.inputText = "t14";
    EXPECT_EQ(line.FindInputInHistory(), 1);
}

TEST_F(InputLineFixture, StepsWalkAndWrapWithinTheMode)
{
    SendText("old");
    line.SetHexMode(true);
    SendHex("\x10");
    line.SetHexMode(false);
    SendText("mid");
    SendText("new");
    // History: new, mid, 10 (hex), old.
    host.inputText = "";
    std::vector<std::string> back;
    for (int i = 0; i < 4; ++i) {
        line.StepHistoryBack();
        back.push_back(host.inputText);
    }
    // Back goes from newest to oldest, passes over the hex entry at index 2 and wraps from "old"
    // to "new".
    EXPECT_EQ(back, (std::vector<std::string> { "new", "mid", "old", "new" }));

    host.inputText = "typed";
    std::vector<std::string> forward;
    for (int i = 0; i < 4; ++i) {
        line.StepHistoryForward();
        forward.push_back(host.inputText);
    }
    EXPECT_EQ(forward, (std::vector<std::string> { "old", "mid", "new", "old" }));

    line.SetHexMode(true);
    // In hex mode the three text entries are passed over instead, which leaves only the byte 10.
    host.hexData = std::string(1, '\0');
    line.StepHistoryBack();
    EXPECT_EQ(host.hexData, "\x10");
}

TEST_F(InputLineFixture, StepsOnEmptyHistoryChooseEmptyEntryZero)
{
    line.SetLastSent({ "x", false });
    host.inputText = "typed";
    line.StepHistoryBack();
    // Stepping replaces the preset last entry with the empty one, yet the field is never written.
    EXPECT_EQ(line.LastSent().text, "");
    line.StepHistoryForward();
    EXPECT_EQ(host.inputText, "typed");
    EXPECT_EQ(host.inputTextSets, 0);
}

TEST_F(InputLineFixture, ToggleCarriesContentWhileRunning)
{
    host.inputText = "AB";
    line.ToggleHexMode();
    EXPECT_TRUE(line.HexMode());
    EXPECT_EQ(host.hexData, "AB");
    EXPECT_TRUE(host.shownHex);
    EXPECT_EQ(host.displayFormChanges, 1);

    // The text line shows the zero byte as a dot, and the caret goes to the start, whereas a
    // recall puts it at the end.
    host.hexData = std::string("x\0y", 3);
    line.ToggleHexMode();
    EXPECT_EQ(host.inputText, "x.y");
    EXPECT_EQ(host.lastCaret, CaretPlace::Start);
    EXPECT_FALSE(host.shownHex);

    // Only the byte 00 stands for an empty hex input: the line keeps its text.
    line.ToggleHexMode();
    // Set after the toggle, because toggling to hex has just carried "x.y" into this field.
    host.hexData = std::string(1, '\0');
    host.inputText = "kept";
    line.ToggleHexMode();
    EXPECT_EQ(host.inputText, "kept");
}

TEST_F(InputLineFixture, ToggleWhileStoppedOnlySwapsControls)
{
    host.running = false;
    host.inputText = "AB";
    line.ToggleHexMode();
    EXPECT_EQ(host.hexData, std::string(1, '\0'));
    EXPECT_TRUE(host.shownHex);
    EXPECT_EQ(host.displayFormChanges, 1);
    // Differs from the text field, so content wrongly carried back would be noticed.
    host.hexData = "CD";
    line.ToggleHexMode();
    EXPECT_EQ(host.inputText, "AB");
    EXPECT_FALSE(host.shownHex);
}

TEST(HexText, HotkeyPairsAndHistoryTexts)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // Blanks are dropped before pairing, so " 4 14 2 " reads as 41 42. A pair without a valid
    // first digit still gives a byte, as ZZ gives 00, and an invalid second digit leaves the first
    // as the value, as 1G gives 01.
    const Case pairs[] = {
        { "pairs-with-blanks", "0d 0a", "\x0D\x0A" },
        { "odd-tail-read-alone", "123", std::string("\x12\x03", 2) },
        { "invalid-second-digit", "1G", std::string("\x01", 1) },
        { "no-digit-gives-zero", "ZZ41", std::string("\x00\x41", 2) },
        { "blanks-anywhere", " 4 14 2 ", "AB" },
        { "empty", "", "" },
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HexPairsToBytes(c.in), c.out);
    }
    EXPECT_EQ(ToHexHistoryText(std::string("\x00\x7F\xFF", 3)), "00 7F FF ");
    EXPECT_EQ(FromHexHistoryText("00 7F FF "), std::string("\x00\x7F\xFF", 3));
    // An incomplete last group is dropped here, while HexPairsToBytes reads a single last digit as
    // a byte.
    EXPECT_EQ(FromHexHistoryText("41 4"), "A");
    // Matches are taken from the left without overlap: the first two letters become one zero byte
    // and the third remains.
    EXPECT_EQ(ReplaceNulText("aaa", "aa"), std::string("\0a", 2));
}

TEST_F(InputLineFixture, AProgramsContentReplacesTheFieldAndIsSentWithoutReadingItBack)
{
    // Scripts and hotkeys hand over their content: the field shows what they sent in place of
    // what the user typed (empty with Clear input), and a refused send leaves the field alone.
    using namespace std::string_literals;
    struct Case {
        const char* name;
        bool hex;
        bool clearInput;
        bool refuse;
        std::string content;
        std::string written; ///< empty: nothing sent
        std::string fieldAfter;
    };
    // The s suffix keeps the zero bytes in the hex cases; a plain literal would be cut at the
    // first one.
    const Case cases[] = {
        { "text", false, true, false, "A\rB", "A\rB", "" },
        { "text-kept", false, false, false, "A\rB", "A\rB", "A\rB" },
        { "text-empty-clears-the-typed", false, false, false, "", "", "" },
        { "text-refused", false, true, true, "A", "", "typed" },
        { "hex", true, true, false, "\x01\x00\x02"s, "\x01\x00\x02"s, "\x00"s },
        { "hex-kept", true, false, false, "\x01\x02", "\x01\x02", "\x01\x02" },
        { "hex-refused", true, true, true, "\x01", "", "typed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning into the same object keeps the host the line was built with and empties its
        // records; the line's own history carries over between cases.
        host = SendHostRecorder {};
        host.refuse = c.refuse;
        line.SetHexMode(c.hex);
        line.SetClearInput(c.clearInput);
        // The field must not be read: what it holds is not what the program sends.
        host.inputText = "typed";
        host.hexData = "typed";
        line.SendContent(c.content, false);
        EXPECT_EQ(host.AllWritten(), c.written);
        EXPECT_EQ(c.hex ? host.hexData : host.inputText, c.fieldAfter);
        // Cases that write nothing are left out, since the line may still hold the entry of an
        // earlier case.
        if (!c.written.empty())
            EXPECT_EQ(line.LastSent(),
                (HistoryEntry { c.hex ? ToHexHistoryText(c.content) : c.content, c.hex }));
    }
}
