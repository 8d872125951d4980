/*
 * Runs scripts through COmbScript and checks what reaches the user. An engine is chosen by name
 * first, then script text is run, which defines the handlers, and then events are fired at them.
 * RecordingHost collects what scripts display and RecordingPrompt the message boxes, so an error
 * shows up twice: as a false result and as a report in a box. An error in a script must leave the
 * engine loaded and ready for the next event.
 */
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "script/COmbScript.h"

namespace ombrel {
namespace {

using test::RecordingHost;
using test::RecordingPrompt;

TEST(CActiveScriptHostTest, ErrorReportFormat)
{
    struct Case {
        const char* name;
        ScriptError error;
        const char* report;
    };
    // The line in ScriptError counts from 1 and the report from 0, so 3 becomes Line:2; 0 stays 0
    // and does not turn negative. Error shows only the low 16 bits: 0x12345 is cut to 0x2345,
    // which is 9029. Scode is hexadecimal without leading zeros.
    const Case cases[] = {
        { "full", { "Type mismatch", "VBScript runtime error", 3, 13, 0x800A000D },
            "Type mismatch\nSrc: VBScript runtime error\nLine:2 Error:13 Scode:800a000d" },
        { "no-source-information", { "", "", 0, 0, 0 }, "\nSrc: \nLine:0 Error:0 Scode:0" },
        { "number-is-16-bit", { "x", "y", 1, 0x12345, 0x80004004 },
            "x\nSrc: y\nLine:0 Error:9029 Scode:80004004" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CActiveScriptHost::FormatErrorReport(c.error), c.report);
    }
    // With the file the script came from, a last line names it and the line from 1.
    EXPECT_EQ(CActiveScriptHost::FormatErrorReport(cases[0].error, "Lab.ombs"),
        std::string(cases[0].report) + "\nScript: Lab.ombs:3");
    // This error has no line, so the file is named without a number after it.
    EXPECT_EQ(CActiveScriptHost::FormatErrorReport(cases[1].error, "Lab.ombs"),
        std::string(cases[1].report) + "\nScript: Lab.ombs");
}

TEST(CActiveScriptHostTest, ProgIdsSelectEngines)
{
    RecordingHost host;
    RecordingPrompt prompt;
    COmbScript script(host, prompt);
    // Upper and lower case make no difference, and each name replaces the engine loaded by the one
    // before on the same object.
    for (const char* progId : { "JavaScript", "JScript", "jscript" }) {
        SCOPED_TRACE(progId);
        EXPECT_TRUE(script.CreateScriptEngine(progId));
        EXPECT_TRUE(script.RunScriptText("Display('ok');"));
    }
    // The last name differs from a valid one only by a trailing blank, which is not trimmed.
    for (const char* progId : { "", "Python", "JavaScript " }) {
        SCOPED_TRACE(progId);
        EXPECT_FALSE(script.CreateScriptEngine(progId));
        // A failed choice also unloads the engine that was running: jscript was still loaded when
        // the first of these names was tried.
        EXPECT_FALSE(script.IsEngineLoaded());
        EXPECT_FALSE(script.RunScriptText("Display('never');"));
    }
    // One "ok" for each of the three accepted names, and nothing from the refused ones.
    EXPECT_EQ(host.display, "okokok");
    EXPECT_NE(CreateEngineForProgId("VBScript"), nullptr);
    EXPECT_TRUE(prompt.Messages().empty()); // not registered: no message from the host itself
}

TEST(CActiveScriptHostTest, VBScriptReachesTheBuiltInObjectsAndTheUser)
{
    RecordingHost host;
    RecordingPrompt prompt;
    COmbScript script(host, prompt);
    ASSERT_TRUE(script.CreateScriptEngine("VBScript"));
    // The dictionary returns "v" and the answered MsgBox gives 1, which makes "v1". Resume Next
    // carries the script past the failing CreateObject, so 429, VBScript's error for an object
    // that cannot be created, is displayed instead of being reported in a second box.
    EXPECT_TRUE(script.RunScriptText("Set d = CreateObject(\"Scripting.Dictionary\")\n"
                                     "d.Add \"k\", \"v\"\n"
                                     "Display d.Item(\"k\") & MsgBox(\"Go on?\", 0, \"Question\")\n"
                                     "On Error Resume Next\n"
                                     "Set x = CreateObject(\"No.Such.Object\")\n"
                                     "Display \" \" & Err.Number\n"));
    EXPECT_EQ(host.display, "v1 429");
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0], "Go on?");
    EXPECT_EQ(prompt.boxes[0].caption, QStringLiteral("Question"));
}

TEST(CActiveScriptHostTest, EngineErrorsAreShownInAMessageBoxWithTheAppTitle)
{
    struct Case {
        const char* name;
        const char* code;
        bool runs;
        const char* event; ///< fired after a successful run, or null
        const char* report;
    };
    // Lines count from 0 here too: the faulty second line of the parse error is Line:1. In these
    // engine errors the Error number is the low half of the Scode, as 0x1391 is 5009.
    const Case cases[] = {
        { "parse-error", "var a = 1;\nvar b = ;\n", false, nullptr,
            "SyntaxError: Expected token `numeric literal'\nSrc: JavaScript compilation "
            "error\nLine:1 Error:1002 Scode:800a03ea" },
        { "run-time-error-in-global-code", "\n\nnoSuchFunction();\n", false, nullptr,
            "ReferenceError: noSuchFunction is not defined\nSrc: JavaScript runtime error\nLine:2 "
            "Error:5009 Scode:800a1391" },
        { "error-in-handler", "function OmbScript::OnStart() {\n  throw new TypeError('bad');\n}\n",
            true, "OnStart",
            "TypeError: bad\nSrc: JavaScript runtime error\nLine:1 Error:5007 Scode:800a138f" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New objects for each case, so the single message counted below can only come from this
        // one.
        RecordingHost host;
        RecordingPrompt prompt;
        COmbScript script(host, prompt);
        ASSERT_TRUE(script.CreateScriptEngine("JavaScript"));
        EXPECT_EQ(script.RunScriptText(c.code), c.runs);
        // Defining a handler that throws is no error; the script runs, and the report comes only
        // when the event is fired.
        if (c.event) {
            EXPECT_FALSE(script.FireEvent(c.event));
        }
        ASSERT_EQ(prompt.Messages().size(), 1u);
        EXPECT_EQ(prompt.Messages()[0], c.report);
        EXPECT_TRUE(prompt.boxes[0].caption.isEmpty()); // empty caption: the application's title
        // The engine stays loaded after an error.
        EXPECT_TRUE(script.IsEngineLoaded());
    }
}

TEST(CActiveScriptHostTest, EveryHandlerThrowingLeavesTheHostUsable)
{
    RecordingHost host;
    RecordingPrompt prompt;
    COmbScript script(host, prompt);
    ASSERT_TRUE(script.CreateScriptEngine("JavaScript"));
    // Starting the timer is the last statement, so it also shows that the code around the handlers
    // ran. The test calls OnTimer itself and need not wait the 100 ms.
    ASSERT_TRUE(script.RunScriptText("function OmbScript::OnStart() { throw 1; }\n"
                                     "function OmbScript::OnStop() { throw 2; }\n"
                                     "function OmbScript::OnStringData(s) { throw 3; }\n"
                                     "function OmbScript::OnByteData(n, d) { throw 4; }\n"
                                     "function OmbScript::OnFunctionKey(k) { throw 5; }\n"
                                     "function OmbScript::OnScriptTimer() { throw 6; }\n"
                                     "StartScriptTimer(100);\n"));
    const std::uint8_t byte = 1;
    EXPECT_FALSE(script.FireOnStart());
    EXPECT_FALSE(script.FireOnStringData("x"));
    EXPECT_FALSE(script.FireOnByteData(&byte, 1));
    EXPECT_FALSE(script.FireOnFunctionKey(1));
    EXPECT_FALSE(script.OnTimer(COmbScript::SCRIPT_TIMER_ID));
    EXPECT_FALSE(script.FireOnStop());
    // In the order of the calls, not of the definitions: OnStop is defined second but fired last.
    const char* const thrown[] = { "1", "3", "4", "5", "6", "2" };
    ASSERT_EQ(prompt.Messages().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(prompt.Messages()[i].substr(0, 2), std::string(thrown[i]) + "\n");
    // Third line of the file, counted from 0.
    EXPECT_NE(prompt.Messages()[1].find("Line:2 "), std::string::npos);
}

TEST(CActiveScriptHostTest, EndlessHandlerIsInterruptedAndReported)
{
    RecordingHost host;
    RecordingPrompt prompt;
    COmbScript script(host, prompt);
    // In milliseconds, and set before the engine is created.
    script.SetTimeLimit(150);
    ASSERT_TRUE(script.CreateScriptEngine("JScript"));
    // A non-empty string counts as true, so "spin" keeps the loop going until the limit ends it,
    // while defining the handler returns at once.
    ASSERT_TRUE(script.RunScriptText("function OmbScript::OnStringData(s) { while (s) {} }"));
    EXPECT_FALSE(script.FireOnStringData("spin"));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    // The interruption names no line. Error is 0 although the low half of this Scode is not, so
    // the two are separate values and neither can be worked out from the other.
    EXPECT_EQ(prompt.Messages()[0],
        "Script interrupted: it ran longer than 150 ms\nSrc: JavaScript runtime error\nLine:0 "
        "Error:0 Scode:80004004");
}

} // namespace
} // namespace ombrel
