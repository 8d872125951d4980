/*
 * Drives COmbScript from script source and checks what reaches a recording host and a recording
 * prompt. The fixture creates the object with a JavaScript engine; a test then runs code, or fires
 * an event as the application would, and compares the host's log, sent data and display text.
 * Script errors surface as prompt messages, which the failure output quotes. Timers are not waited
 * for: the tests call OnTimer themselves. Where JavaScript and VBScript must agree, the same calls
 * run in both, on a separate host and script object per run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ScriptTestSupport.h"
#include "script/COmbScript.h"

namespace ombrel {
namespace {

using test::DebugCapture;
using test::RecordingHost;
using test::RecordingPrompt;

class COmbScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = std::make_unique<COmbScript>(host, prompt);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // object without an engine.
        ASSERT_TRUE(script->CreateScriptEngine("JavaScript"));
    }
    void Run(const std::string& code)
    {
        // ASSERT_TRUE returns only from Run, not from the calling test, so the checks after a
        // failed Run still execute. The last prompt message is printed because it holds the
        // script's own error report.
        ASSERT_TRUE(script->RunScriptText(code))
            << (prompt.Messages().empty() ? "" : prompt.Messages().back());
    }
    // Declared before script, and so destroyed after it: the script object's destructor may still
    // call the host to stop a running timer.
    RecordingHost host;
    RecordingPrompt prompt;
    std::unique_ptr<COmbScript> script;
};

// The number takes a different form in each mode. In text mode only the low byte goes out: 300 is
// 0x12C, which leaves 0x2C, and a zero sends nothing. In hex mode the hex digits are paired from
// the left, so 12C becomes 0x12 and 0x0C, and zero is a real byte. -1 is FFFFFFFF as 32 bits,
// hence four 0xFF bytes.
TEST_F(COmbScriptTest, SendByteDataInBothModes)
{
    struct Case {
        const char* name;
        int value;
        bool hex;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        { "65-text", 65, false, { "A" } },
        { "65-hex", 65, true, { "\x41" } },
        { "0-text-sends-nothing", 0, false, {} },
        { "0-hex-one-zero-byte", 0, true, { std::string(1, '\0') } },
        { "300-text-low-byte", 300, false, { "\x2C" } },
        { "300-hex-two-bytes", 300, true, { "\x12\x0C" } },
        { "minus1-text", -1, false, { "\xFF" } },
        { "minus1-hex-four-bytes", -1, true, { "\xFF\xFF\xFF\xFF" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning resets the recordings in place. The script object was built with this very
        // host, so it goes on writing to it; a new host variable would stay empty.
        host = RecordingHost();
        host.hexMode = c.hex;
        // The strict comparison with 0 runs inside the script. A different result throws, which
        // makes RunScriptText fail and Run report it, also in the case that sends nothing.
        Run("var r = SendByteData(" + std::to_string(c.value)
            + "); if (r !== 0) throw 'result ' + r;");
        EXPECT_EQ(host.sent, c.sent);
    }
}

TEST_F(COmbScriptTest, SendDataReplacesInputLineOrLoadsHexInput)
{
    host.inputLine = "typed by the user";
    // The doubled backslash leaves \r for JavaScript to turn into a carriage return. The empty
    // second call must leave no trace: the log below holds a single input line change and a single
    // send.
    Run("OmbScript.SendData('AT\\r'); SendData('');");
    EXPECT_EQ(host.inputLine, "AT\r");
    EXPECT_EQ(host.sent, std::vector<std::string>({ "AT\r" }));
    EXPECT_EQ(host.log, std::vector<std::string>({ "inputline AT\r", "send" }));

    host = RecordingHost();
    host.hexMode = true;
    host.mappingActive = true;
    Run("SendData('ab');");
    EXPECT_EQ(host.sent, std::vector<std::string>({ "<ab>" }));

    host = RecordingHost();
    // With the host not running, both send functions are still legal calls that raise no script
    // error, but they must not reach the host's log.
    host.running = false;
    Run("SendData('x'); SendByteData(65);");
    EXPECT_TRUE(host.log.empty());
}

TEST_F(COmbScriptTest, DisplayClearBeepAndDebug)
{
    // Has to exist before the script runs in order to catch its debug output. The two DebugStr
    // calls join without a separator, and neither shows up in the host log.
    DebugCapture debug;
    Run("Display('hi'); Display(42); OmbScript.ClearDisplay(); DebugStr('dbg'); DebugStr(' no "
        "newline');"
        "Beep(440, 50); Beep(440, -5);");
    // The number 42 arrives as text, and the negative beep duration is raised to 0 instead of
    // being passed on.
    EXPECT_EQ(host.log,
        std::vector<std::string>(
            { "display 2 hi", "display 2 42", "clear", "beep 440 50", "beep 440 0" }));
    EXPECT_EQ(debug.Text(), "dbg no newline");
}

// A host whose modemLines is -1 makes the other line functions return false, while 5 makes them
// return true. The requests reach the host in either case, which is why the expected log does not
// depend on the value. Break lengths are adjusted on the way: 0 becomes 250 and 100000 becomes
// 10000.
TEST_F(COmbScriptTest, ModemLinesAndBreakInBothLanguages)
{
    struct Case {
        const char* language;
        const char* code;
    };
    const Case cases[] = {
        { "JavaScript",
            "Display(GetModemLines() + ';' + SetDTR(false) + ';' + OmbScript.SetRTS(true) + ';'"
            " + SendBreak(0) + ';' + SendBreak(100000));" },
        { "VBScript",
            "Display GetModemLines() & \";\" & SetDTR(False) & \";\" & OmbScript.SetRTS(True) & "
            "\";\""
            " & SendBreak(0) & \";\" & SendBreak(100000)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        for (int lines : { -1, 5 }) {
            RecordingHost h;
            h.modemLines = lines;
            // Built on the local host, which is declared first and so outlives it.
            COmbScript s(h, prompt);
            ASSERT_TRUE(s.CreateScriptEngine(c.language));
            ASSERT_TRUE(s.RunScriptText(c.code))
                << (prompt.Messages().empty() ? "" : prompt.Messages().back());
            // The script engine itself joins the results into one string, so the spelling of a
            // boolean follows the language: "true" in JavaScript, "True" in VBScript.
            const std::string yes = std::string(c.language) == "VBScript" ? "True" : "true";
            const std::string no = std::string(c.language) == "VBScript" ? "False" : "false";
            const std::string r = lines < 0 ? no : yes;
            EXPECT_EQ(h.display, std::to_string(lines) + ";" + r + ";" + r + ";" + r + ";" + r);
            EXPECT_EQ(h.log.size(), 5u);
            // Only the first four entries are compared. The fifth is the Display call, whose text
            // varies with language and modemLines and has been checked above.
            EXPECT_EQ(std::vector<std::string>(h.log.begin(), h.log.begin() + 4),
                (std::vector<std::string> { "dtr off", "rts on", "break 250", "break 10000" }));
        }
    }
}

TEST_F(COmbScriptTest, PlotValueInBothLanguages)
{
    struct Case {
        const char* language;
        const char* code;
        const char* bad;
    };
    // The calls cover conversion of both arguments: the name 7 becomes "7", the string "-3e2"
    // becomes -300, and a boolean true becomes -1, in JavaScript too.
    const Case cases[] = {
        { "JavaScript",
            "PlotValue('temp', 21.5); OmbScript.PlotValue('raw', '-3e2'); "
            "PlotValue(7, true);",
            "PlotValue('x', 'twelve');" },
        { "VBScript",
            "PlotValue \"temp\", 21.5\nOmbScript.PlotValue \"raw\", \"-3e2\"\n"
            "PlotValue 7, True",
            "PlotValue \"x\", \"twelve\"" },
    };
    using Plotted = std::vector<std::pair<std::string, double>>;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        RecordingHost h;
        COmbScript s(h, prompt);
        ASSERT_TRUE(s.CreateScriptEngine(c.language));
        ASSERT_TRUE(s.RunScriptText(c.code))
            << (prompt.Messages().empty() ? "" : prompt.Messages().back());
        EXPECT_EQ(h.plotted, (Plotted { { "temp", 21.5 }, { "raw", -300 }, { "7", -1 } }));
        // A value that is no number is the script's error, not a silent zero.
        EXPECT_FALSE(s.RunScriptText(c.bad));
        // Still three entries: the rejected call added no point to the plot.
        EXPECT_EQ(h.plotted.size(), 3u);
    }
}

// Display text accumulates, so one string shows the whole sequence. The second start returns false
// because the timer is already running. Two ticks then add "t1" and "t2", and the handler stops
// its own timer during the second one.
TEST_F(COmbScriptTest, ScriptTimerStartsOnceAndFires)
{
    Run("var ticks = 0;\n"
        "var first = StartScriptTimer(250), second = StartScriptTimer(10);\n"
        "Display(first + ',' + second);\n"
        "function OmbScript::OnScriptTimer() { ticks++; if (ticks == 2) StopScriptTimer(); "
        "Display('t' + ticks); }\n");
    EXPECT_EQ(host.display, "true,false");
    // The first period stays in force.
    EXPECT_EQ(host.log[0], "settimer 5556 250");
    EXPECT_TRUE(script->IsScriptTimerRunning());
    EXPECT_TRUE(script->OnTimer(4096)); // another timer: nothing
    EXPECT_EQ(host.display, "true,false");
    EXPECT_TRUE(script->OnTimer(COmbScript::SCRIPT_TIMER_ID));
    EXPECT_TRUE(script->OnTimer(COmbScript::SCRIPT_TIMER_ID));
    EXPECT_EQ(host.display, "true,falset1t2");
    EXPECT_FALSE(script->IsScriptTimerRunning());
    // The handler displays after StopScriptTimer, so the display entry is the last one and
    // killtimer has to be searched for further up. Stopping inside the handler must not cut the
    // handler short.
    EXPECT_EQ(host.log.back(), "display 2 t2");
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "killtimer 5556"), host.log.end());
    EXPECT_TRUE(script->OnTimer(COmbScript::SCRIPT_TIMER_ID)); // stopped: no event
    EXPECT_EQ(host.display, "true,falset1t2");
}

TEST_F(COmbScriptTest, TimerPeriodIsClampedAndFailureReported)
{
    // A timer id of 0 stands for a host that could not create the timer. The request is still
    // made, with the period 0 raised to 10, but the script gets false and no timer counts as
    // running.
    host.nextTimerId = 0;
    Run("Display(String(StartScriptTimer(0)));");
    EXPECT_EQ(host.log[0], "settimer 5556 10");
    EXPECT_EQ(host.display, "false");
    EXPECT_FALSE(script->IsScriptTimerRunning());
}

TEST_F(COmbScriptTest, DestructionStopsTheTimer)
{
    Run("StartScriptTimer(100);");
    // Destroys the object while its timer is still running; the host must see the timer killed
    // without any StopScriptTimer call from the script.
    script.reset();
    EXPECT_EQ(host.log.back(), "killtimer 5556");
}

// Mixes the two handler spellings, "OmbScript::Name" and "OmbScript_Name", in one script. The Fire
// functions return true when nothing went wrong, which includes the empty byte block, for which no
// handler runs.
TEST_F(COmbScriptTest, EventsReachHandlers)
{
    Run("function OmbScript::OnStart() { Display('start;'); }\n"
        "function OmbScript::OnStop() { Display('stop;'); }\n"
        "function OmbScript::OnStringData(s) { Display('[' + s + ']'); }\n"
        "function OmbScript::OnByteData(n, d) { Display(n + ':' + d.join(',') + ';'); }\n"
        "function OmbScript_OnFunctionKey(k) { Display('F' + k + ';'); }\n");
    EXPECT_TRUE(script->FireOnStart());
    // The explicit length keeps the NUL and the two characters behind it in the string; without it
    // the literal would already end at "PI" and the test would prove nothing.
    EXPECT_TRUE(script->FireOnStringData(std::string("PI\0NG", 5)));
    const std::uint8_t bytes[] = { 0x00, 0x7F, 0xFF };
    EXPECT_TRUE(script->FireOnByteData(bytes, 3));
    EXPECT_TRUE(script->FireOnByteData(bytes, 0));
    EXPECT_TRUE(script->FireOnFunctionKey(12));
    EXPECT_TRUE(script->FireOnStop());
    // The text stops at the NUL; an empty block fires nothing.
    EXPECT_EQ(host.display, "start;[PI]3:0,127,255;F12;stop;");
}

TEST_F(COmbScriptTest, ReferencePageDescribesEveryMethodAndEvent)
{
    // ombrel-scripting(7) has an entry (".B Name(" or ".BI Name(") for each name the object
    // answers, so a new method cannot ship undocumented.
    std::ifstream file(OMBREL_SCRIPTING_MAN);
    // Stops here if the page cannot be opened, since otherwise each name would be reported as
    // undocumented.
    ASSERT_TRUE(file) << OMBREL_SCRIPTING_MAN;
    std::stringstream page;
    page << file.rdbuf();
    const std::string text = page.str();
    std::vector<std::string> names = script->MethodNames();
    // Event names are added by hand to the list from MethodNames, so a new event has to be added
    // here to be checked.
    for (const char* event :
        { "OnStart", "OnStop", "OnStringData", "OnByteData", "OnFunctionKey", "OnScriptTimer" })
        names.push_back(event);
    // The leading newline and the closing parenthesis pin the match to a whole entry name at the
    // start of a line; a mention in running text or a longer name does not count.
    for (const std::string& name : names)
        EXPECT_TRUE(text.find("\n.B " + name + "(") != std::string::npos
            || text.find("\n.BI " + name + "(") != std::string::npos)
            << name;
}

TEST_F(COmbScriptTest, ByteDataReachesVbscriptAsLongCountAndByteElements)
{
    // Switches the object from the fixture's JavaScript engine to VBScript before any code has
    // run.
    ASSERT_TRUE(script->CreateScriptEngine("VBScript"));
    Run("Sub OmbScript_OnByteData(n, d)\n"
        " Display TypeName(n) & \" \" & VarType(d) & \" \" & TypeName(d(0)) & \" \" & d(2)\n"
        "End Sub\n");
    const std::uint8_t bytes[] = { 0x00, 0x7F, 0xFF };
    EXPECT_TRUE(script->FireOnByteData(bytes, 3));
    // VarType 8204 is 8192 for an array plus 12 for Variant: the array holds Variants, while its
    // single elements are of type Byte.
    EXPECT_EQ(host.display, "Long 8204 Byte 255");
}

// Lines may be split anywhere between blocks. After the second block the buffer is
// "PING\r\nPING\r": one line is answered and "PING\r" waits. The third block supplies the "\n"
// that completes it, and HELLO gets no answer, so there are two replies.
TEST_F(COmbScriptTest, EchoResponder)
{
    Run("var buffer = '';\n"
        "function OmbScript::OnStringData(s) {\n"
        "  buffer += s;\n"
        "  var i;\n"
        "  while ((i = buffer.indexOf('\\r\\n')) >= 0) {\n"
        "    if (buffer.substr(0, i) == 'PING') SendData('PONG\\r\\n');\n"
        "    buffer = buffer.substr(i + 2);\n"
        "  }\n"
        "}\n");
    script->FireOnStringData("PI");
    script->FireOnStringData("NG\r\nPING\r");
    script->FireOnStringData("\nHELLO\r\n");
    EXPECT_EQ(host.sent, std::vector<std::string>({ "PONG\r\n", "PONG\r\n" }));
}

TEST_F(COmbScriptTest, ArgumentsAreCoercedOrRejected)
{
    // Conversion follows Automation rules, not JavaScript's: true becomes -1 and is sent as 0xFF,
    // 65.5 rounds to 66 ("B"), false displays as "False", and the string '&H10' is read as
    // hexadecimal 16.
    Run("SendByteData('65'); SendByteData(true); SendByteData(65.5); Display(2.5); Display(false);"
        "Beep('&H10', 1);");
    EXPECT_EQ(host.sent, std::vector<std::string>({ "A", "\xFF", "B" }));
    EXPECT_EQ(host.display, "2.5False");
    EXPECT_EQ(host.log.back(), "beep 16 1");

    struct Case {
        const char* name;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        { "too-few", "Beep(1);", "Wrong number of arguments" },
        { "too-many", "Display('a', 'b');", "Wrong number of arguments" },
        { "not-a-number", "SendByteData('zz');", "Type mismatch" },
        { "overflow", "SendByteData(1e12);", "Overflow" },
        { "null-text", "Display(null);", "Type mismatch" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the count below covers this case alone: one failing call gives exactly
        // one message.
        prompt.Clear();
        EXPECT_FALSE(script->RunScriptText(c.code));
        ASSERT_EQ(prompt.Messages().size(), 1u);
        EXPECT_NE(prompt.Messages()[0].find(c.message), std::string::npos) << prompt.Messages()[0];
        EXPECT_NE(prompt.Messages()[0].find("\nLine:0 "), std::string::npos)
            << prompt.Messages()[0];
    }
}

// An unknown name is not a script error: the user gets one message, the script receives null and
// carries on, as the last Display shows.
TEST_F(COmbScriptTest, CreateActiveXFromTheBuiltInTable)
{
    Run("var d = CreateActiveX('Scripting.Dictionary');\n"
        "d.Add('a', 1); d.Add('b', 'two');\n"
        "Display(d.Count + ':' + d.Exists('a') + ':' + d.Item('b') + ':' + d.Keys().join(','));\n"
        "d.Remove('a');\n"
        "Display(';' + d.Count);\n"
        "var bad = OmbScript.CreateActiveX('No.Such.Thing');\n"
        "Display(';' + (bad === null));\n");
    EXPECT_EQ(host.display, "2:true:two:a,b;1;true");
    EXPECT_EQ(prompt.Messages(), std::vector<std::string>({ "bad progid" }));
}

} // namespace
} // namespace ombrel
