// The engine contract as the terminal uses it: named item with global members, event
// handlers bound by name, error reports, and guards against runaway scripts.
#include "TestHost.h"
#include "script/vbscript/VbsEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ombrel::vbs::test {
namespace {

// Engine with a recording host and error list, built anew for each test or case. The engine is
// declared last and so destroyed first, while the error sink it points to still exists.
struct Fixture {
    std::shared_ptr<RecorderObject> host = std::make_shared<RecorderObject>();
    ErrorRecorder errors;
    VbsEngine engine;

    Fixture()
    {
        // Runaway scripts are ended by counting steps, which gives the same result on a fast and a
        // slow machine. Tests with long but finite loops, or about other limits, set this to 0.
        engine.SetStepLimit(1'000'000);
        engine.SetTimeLimit(0); // finite work: a slow (sanitizer) build must not hit the clock
        engine.SetErrorSink(&errors);
        // The last argument makes the members of the item global, so that a script may write
        // SendData as well as OmbScript.SendData.
        engine.AddNamedItem("OmbScript", host, true);
    }
};

// Builds the array a byte event carries: one integer element per byte, in order.
ScriptValue Bytes(const std::vector<int>& bytes)
{
    std::vector<ScriptValue> items;
    for (int b : bytes)
        items.push_back(ScriptValue::FromInt(b));
    return ScriptValue::FromArray(std::move(items));
}

TEST(VbsEngine, ItemMethodsAreGlobalAndQualified)
{
    Fixture f;
    // Covers the ways to call a host method: as a bare statement, qualified, with Call, with
    // parentheses as a statement, and as a function inside an expression.
    ASSERT_TRUE(f.engine.ParseScriptText("SendData \"a\"\nOmbScript.SendData \"b\"\n"
                                         "Call OmbScript.Display(\"c\")\nDisplay(\"d\")\n"
                                         "x = SendData(\"e\")\nPrint TypeName(x) & x\n"));
    EXPECT_EQ(f.host->sent, (std::vector<std::string> { "a", "b", "e" }));
    EXPECT_EQ(f.host->displayed, (std::vector<std::string> { "c", "d" }));
    // TypeName gives "Integer" and the value is 0, joined by & without a space: a host method used
    // as a function must yield a real number and not Empty.
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "Integer0" }));
    EXPECT_TRUE(f.errors.errors.empty());
}

TEST(VbsEngine, HostPropertiesAndHostErrors)
{
    Fixture f;
    ASSERT_TRUE(
        f.engine.ParseScriptText("OmbScript.Value = 42\nPrint OmbScript.Value\n"
                                 "On Error Resume Next\nFail\nPrint Err.Number & Err.Description\n"
                                 "OmbScript.NoSuch 1\nPrint Err.Number\n"));
    // The host's own failure arrives as number 5 with the host's text, and a member the host does
    // not have as 438. Both can be caught with On Error Resume Next, so the script as a whole
    // succeeds.
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "42", "5host refused", "438" }));
}

TEST(VbsEngine, EventHandlersBindByItemAndEventName)
{
    Fixture f;
    // The second handler is written in lower case on purpose: item and event names must match
    // without regard to case, in the script as in the calls below.
    ASSERT_TRUE(f.engine.ParseScriptText(
        "Sub OmbScript_OnStart()\n Print \"start\"\nEnd Sub\n"
        "Sub ombscript_onstringdata(s)\n Print \"got \" & s & \" \" & Len(s)\nEnd Sub\n"
        "Sub OmbScript_OnFunctionKey(n)\n Print \"F\" & n\nEnd Sub\n"));
    EXPECT_TRUE(f.engine.HasEventHandler("OmbScript", "OnStart"));
    EXPECT_TRUE(f.engine.HasEventHandler("OMBSCRIPT", "ONSTRINGDATA"));
    EXPECT_FALSE(f.engine.HasEventHandler("OmbScript", "OnStop"));
    EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnStart", {}));
    EXPECT_TRUE(
        f.engine.FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("abc") }));
    EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnFunctionKey", { ScriptValue::FromInt(3) }));
    EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnStop", {})); // no handler: nothing happens
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "start", "got abc 3", "F3" }));
}

TEST(VbsEngine, GlobalStatePersistsBetweenEvents)
{
    Fixture f;
    // The first two lines run once, at parsing, and set count to 10. Each event then adds one to
    // the same variable, which gives 11, 12, 13; a fresh global scope per event would give 1 each
    // time.
    ASSERT_TRUE(f.engine.ParseScriptText(
        "Dim count\ncount = 10\n"
        "Sub OmbScript_OnScriptTimer()\n count = count + 1\n Print count\nEnd Sub\n"));
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnScriptTimer", {}));
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "11", "12", "13" }));
}

TEST(VbsEngine, RuntimeErrorReportCarriesNumberLineSourceAndScode)
{
    Fixture f;
    EXPECT_FALSE(f.engine.ParseScriptText("Dim a\n\na = 1 / 0\n"));
    ASSERT_EQ(f.errors.errors.size(), 1u);
    const ScriptError& e = f.errors.errors[0];
    EXPECT_EQ(e.errorNumber, 11);
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.description, "Division by zero");
    EXPECT_EQ(e.source, "VBScript runtime error");
    // 0x800A0000 with the error number in its low half: 11 is 0x0B.
    EXPECT_EQ(e.scode, 0x800A000Bu);
}

TEST(VbsEngine, CompileErrorRunsNothing)
{
    Fixture f;
    // The first line is valid and would send "x". Nothing may be sent, because the whole text has
    // to compile before its first statement runs.
    EXPECT_FALSE(f.engine.ParseScriptText("SendData \"x\"\nIf a b\n"));
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].errorNumber, 1017);
    EXPECT_EQ(f.errors.errors[0].source, "VBScript compilation error");
    EXPECT_EQ(f.errors.errors[0].description, "Expected 'Then'");
    EXPECT_EQ(f.errors.errors[0].line, 2);
    // Compile errors follow the same pattern as runtime errors: 1017 is 0x3F9.
    EXPECT_EQ(f.errors.errors[0].scode, 0x800A03F9u);
    EXPECT_TRUE(f.host->sent.empty());
}

TEST(VbsEngine, ErrorInHandlerIsReportedAndScriptStaysLoaded)
{
    Fixture f;
    ASSERT_TRUE(f.engine.ParseScriptText("Sub OmbScript_OnStringData(s)\n"
                                         " If s = \"bad\" Then x = CInt(s)\n Print s\nEnd Sub\n"));
    EXPECT_FALSE(
        f.engine.FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("bad") }));
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].errorNumber, 13);
    EXPECT_EQ(f.errors.errors[0].line, 2);
    EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("ok") }));
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "ok" }));
}

TEST(VbsEngine, HandlerWithWrongArgumentCountIsAnError)
{
    Fixture f;
    // The handler takes one argument and the event passes none. That has to be reported as error
    // 450, unlike an event without a handler, which succeeds silently.
    ASSERT_TRUE(f.engine.ParseScriptText("Sub OmbScript_OnStart(x)\nEnd Sub\n"));
    EXPECT_FALSE(f.engine.FireEvent("OmbScript", "OnStart", {}));
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].errorNumber, 450);
}

TEST(VbsEngine, CloseRunsTheTerminatorsOfObjectsHeldByGlobals)
{
    Fixture f;
    // One object is held directly by a global and one by an array in a global. The terminators
    // also read count, so Close must run them while global variables can still be used.
    ASSERT_TRUE(f.engine.ParseScriptText(
        "Class Node\n Public Name, Other\n"
        " Private Sub Class_Terminate() : Print \"terminate \" & Name & \" \" & count : End Sub\n"
        "End Class\n"
        "Dim a, list, count : count = 2\n"
        "Set a = New Node : a.Name = \"a\"\n"
        "list = Array(New Node) : list(0).Name = \"in array\"\n"));
    EXPECT_TRUE(f.host->lines.empty());
    f.engine.Close();
    std::vector<std::string> lines = f.host->lines;
    // Sorted because the order in which the globals are released is not part of what is tested.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string> { "terminate a 2", "terminate in array 2" }));
    EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnStart", {})); // closed: runs nothing
}

TEST(VbsEngine, CloseStopsAllHandlers)
{
    Fixture f;
    // After Close an event counts as one without a handler and returns true, while parsing new
    // text returns false. The single "stop" comes from the event fired before Close.
    ASSERT_TRUE(f.engine.ParseScriptText("Sub OmbScript_OnStop()\n Print \"stop\"\nEnd Sub\n"));
    EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnStop", {}));
    f.engine.Close();
    EXPECT_FALSE(f.engine.HasEventHandler("OmbScript", "OnStop"));
    EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnStop", {}));
    EXPECT_FALSE(f.engine.ParseScriptText("Print 1\n"));
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "stop" }));
}

TEST(VbsEngine, RunawayScriptsEndWithOutOfStackSpace)
{
    // Each script would run for ever, by recursion through procedures, Execute, Eval or a default
    // member, or by a plain loop that uses up the step limit. In the second case R calls itself
    // twice: if the error could be skipped at each level, the second call would descend again and
    // the work would grow exponentially.
    struct Case {
        const char* name;
        const char* code;
    } cases[] = {
        { "endless-recursion", "Sub R()\n R\nEnd Sub\nR\n" },
        { "recursion-under-resume-next", "On Error Resume Next\nSub R()\n R\n R\nEnd Sub\nR\n" },
        { "endless-loop", "Do\nLoop\n" },
        { "endless-loop-under-resume-next", "On Error Resume Next\nDo\n x = 1\nLoop\n" },
        { "execute-recursion", "Sub E()\n Execute \"E\"\nEnd Sub\nE\n" },
        { "execute-global-recursion", "s = \"ExecuteGlobal s\"\nExecuteGlobal s\n" },
        { "eval-recursion", "Function F()\n F = Eval(\"F()\")\nEnd Function\nx = F()\n" },
        { "default-member-recursion",
            "Class C\n Public Default Property Get V()\n  V = Me + 1\n End Property\nEnd Class\n"
            "Set c = New C\nx = c + 1\n" },
    };
    for (const Case& c : cases) {
        Fixture f;
        // One report and a false result are expected also with On Error Resume Next, so a script
        // cannot catch this error and carry on.
        EXPECT_FALSE(f.engine.ParseScriptText(c.code)) << c.name;
        ASSERT_EQ(f.errors.errors.size(), 1u) << c.name;
        EXPECT_EQ(f.errors.errors[0].errorNumber, 28) << c.name;
    }
}

TEST(VbsEngine, RuntimeErrorNumbersAndLines)
{
    struct Case {
        const char* name;
        const char* code;
        int number;
        int line;
    } cases[] = {
        { "invalid-call", "x = Mid(\"a\", 0)\n", 5, 1 },
        { "overflow", "x = 1\nx = CLng(3000000000)\n", 6, 2 },
        { "subscript", "Dim a(2)\na(3) = 1\n", 9, 2 },
        { "fixed-array-redim", "Dim a(2)\nReDim a(5)\n", 10, 2 },
        { "division-by-zero", "x = 5 \\ 0\n", 11, 1 },
        { "type-mismatch", "x = \"a\" * 2\n", 13, 1 },
        { "undefined-function", "x = NoSuchFunction(1)\n", 13, 1 },
        { "null-use", "x = CInt(Null)\n", 94, 1 },
        { "object-required", "Dim o\no.Method\n", 424, 2 },
        { "set-non-object", "Set o = 5\n", 424, 1 },
        { "unsupported-member", "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Frobnicate\n",
            438, 2 },
        { "unknown-progid", "Set o = CreateObject(\"No.Such\")\n", 429, 1 },
        { "wrong-arg-count", "Sub S(a)\nEnd Sub\nS 1, 2\n", 450, 3 },
        { "builtin-arg-count", "x = Len()\n", 450, 1 },
        { "not-collection", "For Each i In 5\nNext\n", 451, 1 },
        { "undefined-variable", "Option Explicit\nDim a\nb = 1\n", 500, 3 },
        { "error-inside-procedure", "Sub S()\n\n x = 1 / 0\nEnd Sub\nS\n", 11, 3 },
        { "raise-custom", "Err.Raise 1234\n", 1234, 1 },
        { "array-as-scalar", "a = Array(1)\nx = a + 1\n", 13, 2 },
        { "preserve-inner-dimension", "ReDim a(1, 1)\nReDim Preserve a(2, 1)\n", 9, 2 },
        { "date-out-of-range", "d = #1/1/2000# + 1E+300\n", 6, 1 },
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that variables, procedures and recorded errors of one
        // script cannot reach the next.
        Fixture f;
        EXPECT_FALSE(f.engine.ParseScriptText(c.code)) << c.name;
        ASSERT_EQ(f.errors.errors.size(), 1u) << c.name;
        EXPECT_EQ(f.errors.errors[0].errorNumber, c.number)
            << c.name << ": " << f.errors.errors[0].description;
        EXPECT_EQ(f.errors.errors[0].line, c.line) << c.name;
        // The same rule holds for a number the script raises itself: 1234 is 0x4D2 and gives
        // 0x800A04D2.
        EXPECT_EQ(f.errors.errors[0].scode, 0x800A0000u | static_cast<std::uint32_t>(c.number))
            << c.name;
    }
}

TEST(VbsEngine, CreateObjectAsksTheHost)
{
    Fixture f;
    auto made = std::make_shared<RecorderObject>();
    std::string asked;
    InterpreterHooks hooks;
    // Returns an object for the one name it knows and null for others; the name asked for is kept
    // to show that it arrives unchanged.
    hooks.createObject = [&](const std::string& progId) -> std::shared_ptr<IScriptObject> {
        asked = progId;
        return progId == "Ombrel.Test" ? made : nullptr;
    };
    // Records the arguments and answers 6, the value of vbYes, without opening a box. vbYesNo is
    // 4, which explains the "box q 4 t" below.
    hooks.msgBox = [&](const std::string& prompt, int buttons, const std::string& title) {
        f.host->lines.push_back("box " + prompt + " " + std::to_string(buttons) + " " + title);
        return 6;
    };
    f.engine.SetHooks(hooks);
    // The last line prints the comparison of the box's answer with vbYes, hence "True" and not the
    // number.
    ASSERT_TRUE(
        f.engine.ParseScriptText("Set o = CreateObject(\"Ombrel.Test\")\no.Print \"via host\"\n"
                                 "Print MsgBox(\"q\", vbYesNo, \"t\") = vbYes\n"));
    EXPECT_EQ(asked, "Ombrel.Test");
    EXPECT_EQ(made->lines, (std::vector<std::string> { "via host" }));
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "box q 4 t", "True" }));
}

TEST(VbsEngine, ForEachWalksHostCollections)
{
    // A host object that is a collection (here the shared Dictionary: its keys), and one that is
    // not.
    struct Listing : RecorderObject {
        // Returning true is what marks the object as a collection; the loop then walks the items
        // in the order given. The plain RecorderObject does not override this and ends in error
        // 451.
        bool Enumerate(std::vector<ScriptValue>& items) override
        {
            items = { ScriptValue::FromString("a"), ScriptValue::FromInt(2) };
            return true;
        }
    };
    Fixture f;
    // Added without global members, so the script reaches it only by its name.
    f.engine.AddNamedItem("Listing", std::make_shared<Listing>(), false);
    // The two items differ in type to show that For Each hands over the values as they are and
    // does not turn them into strings.
    ASSERT_TRUE(f.engine.ParseScriptText(
        "For Each x In Listing : Print TypeName(x) & \" \" & x : Next\n"
        "On Error Resume Next\nFor Each x In OmbScript : Next\nPrint Err.Number\n"));
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "String a", "Integer 2", "451" }));
}

// Scripts of the kind users keep beside their connection sets.
TEST(VbsEngine, TerminalScriptAnswersAPoll)
{
    Fixture f;
    // Data may arrive in any pieces, so the script keeps what follows the last CR in a global
    // buffer and handles one complete line per turn of the loop.
    ASSERT_TRUE(f.engine.ParseScriptText(R"vbs(
Dim buffer
Sub OmbScript_OnStringData(szData)
    buffer = buffer & szData
    Dim pos : pos = InStr(buffer, vbCr)
    Do While pos > 0
        Dim line : line = Left(buffer, pos - 1)
        buffer = Mid(buffer, pos + 1)
        If UCase(Trim(line)) = "POLL?" Then SendData "ACK" & vbCr
        pos = InStr(buffer, vbCr)
    Loop
End Sub
)vbs"));
    // "PO" holds no CR and just waits. The second piece completes "POLL?", which is answered, and
    // "noise", which is not, and leaves "  poll?  " in the buffer. The final CR completes that
    // line, and Trim and UCase make it match too.
    for (const char* chunk : { "PO", "LL?\rnoise\r  poll?  ", "\r" })
        ASSERT_TRUE(
            f.engine.FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString(chunk) }));
    EXPECT_EQ(f.host->sent, (std::vector<std::string> { "ACK\r", "ACK\r" }));
}

TEST(VbsEngine, TerminalScriptDisplaysCsvFields)
{
    Fixture f;
    // Split numbers its fields from 0, so UBound below 2 means fewer than three fields, and the
    // handler leaves before it touches fields(2).
    ASSERT_TRUE(f.engine.ParseScriptText(R"vbs(
Sub OmbScript_OnStringData(s)
    Dim fields, i
    fields = Split(Replace(s, vbCrLf, ""), ";")
    If UBound(fields) < 2 Then Exit Sub
    For i = 0 To UBound(fields)
        Display "[" & i & "] " & fields(i) & vbCrLf
    Next
    Display "sum=" & (CDbl(fields(1)) + CLng(fields(2))) & vbCrLf
End Sub
)vbs"));
    // The CR LF is removed first, then the three fields are shown and 21.5 + 3 gives 24.5.
    ASSERT_TRUE(f.engine.FireEvent(
        "OmbScript", "OnStringData", { ScriptValue::FromString("T1;21.5;3\r\n") }));
    // "short;1" has only two fields, so it succeeds without displaying anything; the list below
    // still ends with the sum of the first line.
    ASSERT_TRUE(
        f.engine.FireEvent("OmbScript", "OnStringData", { ScriptValue::FromString("short;1") }));
    EXPECT_EQ(f.host->displayed,
        (std::vector<std::string> { "[0] T1\r\n", "[1] 21.5\r\n", "[2] 3\r\n", "sum=24.5\r\n" }));
}

TEST(VbsEngine, TerminalScriptPollsOnATimer)
{
    Fixture f;
    // A second start while the timer runs must return False. Either wrong answer would display a
    // text, so the empty display checked below covers both calls.
    ASSERT_TRUE(f.engine.ParseScriptText(R"vbs(
Dim ticks
Sub OmbScript_OnStart()
    If Not StartScriptTimer(1000) Then Display "timer failed"
    If StartScriptTimer(500) Then Display "second start must fail"
End Sub
Sub OmbScript_OnScriptTimer()
    ticks = ticks + 1
    SendData "READ " & ticks & vbCr
    If ticks = 3 Then StopScriptTimer
End Sub
)vbs"));
    ASSERT_TRUE(f.engine.FireEvent("OmbScript", "OnStart", {}));
    // No real time passes: the test fires the timer event itself, three times, and in the third
    // the script stops the timer.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(f.engine.FireEvent("OmbScript", "OnScriptTimer", {}));
    EXPECT_EQ(f.host->sent, (std::vector<std::string> { "READ 1\r", "READ 2\r", "READ 3\r" }));
    EXPECT_TRUE(f.host->displayed.empty());
    EXPECT_FALSE(f.host->timerRunning);
}

TEST(VbsEngine, TerminalScriptDumpsReceivedBytesInHex)
{
    Fixture f;
    // Hex gives no leading zero, so "0" is put in front and the last two characters are taken: 2
    // becomes "02", while 171 becomes "0AB" and then "AB".
    ASSERT_TRUE(f.engine.ParseScriptText(R"vbs(
Sub OmbScript_OnByteData(cbSize, Data)
    Dim i, line
    For i = 0 To cbSize - 1
        line = line & Right("0" & Hex(Data(i)), 2) & " "
    Next
    Display RTrim(line) & " (" & (UBound(Data) + 1) & ")"
    If Data(0) = &H02 Then SendByteData &H06
End Sub
)vbs"));
    // The byte count and the array are separate arguments and must agree, since the script loops
    // up to cbSize - 1 and shows UBound + 1 as the size. The first byte is 2, so the script
    // answers with byte 6.
    ASSERT_TRUE(f.engine.FireEvent(
        "OmbScript", "OnByteData", { ScriptValue::FromInt(4), Bytes({ 2, 0, 171, 255 }) }));
    EXPECT_EQ(f.host->displayed, (std::vector<std::string> { "02 00 AB FF (4)" }));
    EXPECT_EQ(f.host->sentBytes, (std::vector<int> { 6 }));
}

} // namespace
} // namespace ombrel::vbs::test

namespace ombrel::vbs::test {
namespace {

TEST(VbsEngineLimits, LongChainsAndBigValuesStayInBounds)
{
    // The first three scripts build very long chains and then let go of them with one assignment.
    // Releasing must not use native stack for each link, or 200000 links could crash the process.
    // The others ask for too much: a string too long gives 14, an array too large gives 7. The
    // first Replace already wants 2000 * 2000, or 4,000,000, characters.
    struct Case {
        const char* name;
        const char* code;
        int number; // 0: must succeed
    } cases[] = {
        { "long-object-chain",
            "Class N\n Public nxt\nEnd Class\nDim h, x, i\nSet h = Nothing\nFor i = 1 To 200000\n "
            "Set x = New N\n"
            " Set x.nxt = h\n Set h = x\nNext\nSet x = Nothing\nSet h = Nothing\n",
            0 },
        { "deeply-nested-arrays", "Dim a, i\nFor i = 1 To 200000\n a = Array(a)\nNext\na = Empty\n",
            0 },
        { "nested-dictionaries",
            "Dim d, n, i\nFor i = 1 To 100000\n Set n = CreateObject(\"Scripting.Dictionary\")\n"
            " n.Add \"p\", d\n Set d = n\nNext\nSet n = Nothing\nSet d = Nothing\n",
            0 },
        { "string-doubling", "s = \"x\"\nDo\n s = s & s\nLoop\n", 14 },
        { "huge-space", "s = Space(2000000000)\n", 14 },
        { "huge-redim", "ReDim a(100000, 100000)\n", 7 },
        { "replace-amplifies",
            "s = String(2000, \"a\")\nt = Replace(s, \"a\", s)\nt = Replace(t, \"a\", t)\n", 14 },
    };
    for (const Case& c : cases) {
        Fixture f;
        // Without the step limit the doubling loop can end only through the memory limits, and the
        // long loops are free to finish.
        f.engine.SetStepLimit(0);
        f.engine.SetMemoryLimits(16u << 20, 1u << 20);
        const bool ok = f.engine.ParseScriptText(c.code);
        if (c.number == 0) {
            // A good result alone is not enough; the error list must be empty too, so that nothing
            // was reported while the chains were released.
            EXPECT_TRUE(ok) << c.name;
            EXPECT_TRUE(f.errors.errors.empty()) << c.name;
        } else {
            EXPECT_FALSE(ok) << c.name;
            ASSERT_EQ(f.errors.errors.size(), 1u) << c.name;
            EXPECT_EQ(f.errors.errors[0].errorNumber, c.number) << c.name;
        }
    }
}

TEST(VbsEngineLimits, GrowingWithoutEndEndsWithOutOfMemory)
{
    // Under a 32 MB ceiling; On Error Resume Next must not keep such a script going.
    const char* cases[][2] = {
        { "dictionary",
            "Set d = CreateObject(\"Scripting.Dictionary\")\nDo\n i = i + 1\n d.Add i, \"item \" & "
            "i\nLoop\n" },
        { "object-rings",
            "Class P\n Public other\nEnd Class\nDo\n Set a = New P : Set b = New P\n"
            " Set a.other = b : Set b.other = a\nLoop\n" },
        { "array-chain", "Do\n chain = Array(chain, Space(100))\nLoop\n" },
        { "array-copies",
            "Set d = CreateObject(\"Scripting.Dictionary\")\nReDim a(1000)\n"
            "Do\n i = i + 1 : b = a : b(0) = i : d.Add i, b\nLoop\n" },
    };
    // The object rings are lost to the script at each turn, but their two halves hold each other,
    // so their memory still counts towards the ceiling. The array copies grow because each b = a
    // makes another array of 1001 elements for the dictionary to keep.
    for (const auto& [name, body] : cases) {
        Fixture f;
        // The loops have no end of their own, so with the step limit off the ceiling alone must
        // stop them.
        f.engine.SetStepLimit(0);
        f.engine.SetMemoryLimit(32u << 20);
        EXPECT_FALSE(f.engine.ParseScriptText(std::string("On Error Resume Next\n") + body))
            << name;
        ASSERT_EQ(f.errors.errors.size(), 1u) << name;
        // Exactly one report with number 7: had Resume Next caught the error, the loop would have
        // gone on and the call would not have returned.
        EXPECT_EQ(f.errors.errors[0].errorNumber, 7) << name;
        EXPECT_EQ(f.errors.errors[0].description, "Out of memory") << name;
    }
}

TEST(VbsEngineLimits, ScriptFileIsCountedApartFromItsValues)
{
    // 20 000 lines take several MB of tokens and tree: the script's own text runs under a
    // 1 MB ceiling of its values, the same text built at run time for Execute does not.
    std::string text;
    for (int k = 0; k < 20000; ++k)
        text += "x = x + 1\n";
    Fixture f;
    f.engine.SetMemoryLimit(1u << 20);
    // x starts as Empty, counts as 0 and reaches 20000, so each line of the long text was run.
    EXPECT_TRUE(f.engine.ParseScriptText(text + "Print x\n"));
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "20000" }));
    // Replace turns each of 20000 letters into ten characters, 200,000 in all. That fits as a
    // value; it is the compiling for Execute that goes beyond the ceiling, which is why the number
    // is 1001 and not 7.
    EXPECT_FALSE(f.engine.ParseScriptText(
        "t = String(20000, \"x\")\nt = Replace(t, \"x\", \"x = x + 1\" & vbLf)\nExecute t\n"));
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].errorNumber, 1001);
    EXPECT_EQ(f.errors.errors[0].description, "Out of memory");
}

TEST(VbsEngineLimits, NestingWorksUpToItsLimitAndSaysSoBeyond)
{
    // Wraps one Print in n blocks, so a text that parses and runs leaves a single line in the host
    // however deep it is.
    auto nestedIfs = [](int n) {
        std::string s;
        for (int k = 0; k < n; ++k)
            s += "If True Then\n";
        s += "Print \"inside\"\n";
        for (int k = 0; k < n; ++k)
            s += "End If\n";
        return s;
    };
    // For n = 2 this gives "Print ((1 + 1))".
    auto parens = [](int n) {
        return "Print " + std::string(n, '(') + "1 + 1" + std::string(n, ')') + "\n";
    };
    // The depths bracket the two limits from below, and the next loop does so from above: blocks
    // work at 200 and fail at 300, parentheses work at 1000 and fail at 1100.
    for (const std::string& text : { nestedIfs(200), parens(1000) }) {
        Fixture f;
        EXPECT_TRUE(f.engine.ParseScriptText(text)) << text.substr(0, 40);
        EXPECT_EQ(f.host->lines.size(), 1u);
    }
    for (const std::string& text : { nestedIfs(300), parens(1100) }) {
        Fixture f;
        EXPECT_FALSE(f.engine.ParseScriptText(text));
        ASSERT_EQ(f.errors.errors.size(), 1u);
        // The description is checked because the refusal must come from the parser's own limit,
        // with a message the user can understand, and not from a crash.
        EXPECT_EQ(f.errors.errors[0].description, "Nesting too deep");
    }
}

TEST(VbsEngineLimits, TerminateRunsForEachNodeOfAChain)
{
    Fixture f;
    // Once x is Nothing, h alone holds the head of 5000 linked nodes, and clearing it releases
    // them one after another. Print follows at once and must already see 5000, so the terminators
    // have run by the end of that assignment, once for each node.
    ASSERT_TRUE(f.engine.ParseScriptText("Dim n : n = 0\nClass N\n Public nxt\n Sub "
                                         "Class_Terminate()\n  n = n + 1\n End Sub\nEnd Class\n"
                                         "Dim h, x, i\nSet h = Nothing\nFor i = 1 To 5000\n Set x "
                                         "= New N\n Set x.nxt = h\n Set h = x\nNext\n"
                                         "Set x = Nothing\nSet h = Nothing\nPrint n\n"));
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "5000" }));
}

} // namespace
} // namespace ombrel::vbs::test

namespace ombrel::vbs::test {
namespace {

// An object that counts how many of its kind are alive: the host sees when the script's
// references to it are all gone.
class Counted : public RecorderObject {
public:
    // Keeps a reference to the counter, so the counter has to outlive the objects; the test
    // declares it outside the block that holds the engine.
    explicit Counted(int& alive)
        : m_alive(alive)
    {
        ++m_alive;
    }
    ~Counted() override { --m_alive; }

private:
    int& m_alive;
};

TEST(VbsEngineLimits, RingsOfObjectsAreFreedWhenTheEngineGoes)
{
    int alive = 0;
    {
        Fixture f;
        InterpreterHooks hooks;
        hooks.createObject = [&](const std::string&) { return std::make_shared<Counted>(alive); };
        f.engine.SetHooks(hooks);
        // Builds two kinds of ring, a pair of objects that point at each other and a dictionary
        // that contains itself, each with a counted payload. Clearing the three variables leaves
        // the rings unreachable, yet reference counts alone do not fall to zero.
        ASSERT_TRUE(f.engine.ParseScriptText(
            "Class Ring\n Public Other, Payload\nEnd Class\n"
            "Set a = New Ring : Set b = New Ring\nSet a.Other = b : Set b.Other = a\n"
            "Set a.Payload = CreateObject(\"Ombrel.Counted\")\n"
            "Set d = CreateObject(\"Scripting.Dictionary\")\nSet d(\"self\") = d\n"
            "Set d(\"payload\") = CreateObject(\"Ombrel.Counted\")\n"
            "Set a = Nothing : Set b = Nothing : Set d = Nothing\n"));
        EXPECT_EQ(alive, 2); // the rings still hold their payloads while the script lives
        f.engine.Close();
    }
    // Checked after the block, when the engine has been closed and destroyed: both payloads must
    // be released by then.
    EXPECT_EQ(alive, 0);
}

} // namespace
} // namespace ombrel::vbs::test

namespace ombrel::vbs::test {
namespace {

TEST(VbsEngineLimits, TimeLimitInterruptsAnEndlessLoop)
{
    Fixture f;
    // With the step limit off only the clock can end the loop.
    f.engine.SetStepLimit(0);
    f.engine.SetTimeLimit(50);
    // Parsing merely defines the handler, so the 50 ms are spent in the event. Resume Next inside
    // it must not swallow the interruption.
    ASSERT_TRUE(f.engine.ParseScriptText(
        "Sub OmbScript_OnStart()\n On Error Resume Next\n Do\n  x = x + 1\n Loop\nEnd Sub\n"));
    EXPECT_FALSE(f.engine.FireEvent("OmbScript", "OnStart", {}));
    ASSERT_EQ(f.errors.errors.size(), 1u);
    EXPECT_EQ(f.errors.errors[0].description, "Script interrupted: it ran longer than 50 ms");
    // This code lies outside the 0x800A0000 range of script errors, which lets a host tell an
    // interruption from a fault in the script.
    EXPECT_EQ(f.errors.errors[0].scode, 0x80004004u);
    EXPECT_EQ(f.errors.errors[0].line, 4);
    // The next event starts with a fresh allowance.
    ASSERT_TRUE(f.engine.ParseScriptText("Sub OmbScript_OnStop()\n Print \"stopped\"\nEnd Sub\n"));
    // Were the used-up time carried over, this short handler would be interrupted as well.
    EXPECT_TRUE(f.engine.FireEvent("OmbScript", "OnStop", {}));
    EXPECT_EQ(f.host->lines, (std::vector<std::string> { "stopped" }));
}

} // namespace
} // namespace ombrel::vbs::test
