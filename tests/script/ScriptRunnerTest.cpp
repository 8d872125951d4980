/*
 * Tests the built script tool from outside, as a child process started through the shell. A test
 * writes scripts and input into its own temporary directory, Run starts the tool there with its
 * three standard streams tied to files, and the files come back as an Outcome to compare. The
 * expectations fix how the tool divides its output: what a script sends goes to standard output,
 * while displayed text, debug text and error reports go to standard error. They also fix the exit
 * status: 0 for a run without errors, 1 for a script that is missing, empty or fails, 2 for a
 * command line or settings that do not tell what to run or how.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// What one run left behind. A status of -1 means there was no normal exit to take a status from,
// and it matches none of the expected values.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the built ombrel-script with `args` in a temporary directory holding `files`.
class ScriptRunnerTest : public ::testing::Test {
protected:
    // Binary mode keeps CR LF and NUL bytes as given. The stream is a temporary, so the file is
    // flushed and closed when the statement ends, before a later Run starts the tool. An existing
    // file of that name is replaced.
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so a missing output file shows up as
    // a failed comparison and not as an exception.
    static std::string Read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Outcome Run(const std::string& args, const std::string& input = "")
    {
        // Written even when the input is empty: the shell refuses to start the command if the file
        // named after < does not exist. It also replaces the input of an earlier Run in the same
        // test.
        Write("stdin.bin", input);
        // The settings file of the NAME.ombs cases is the one in the test's directory.
        const std::string command = "cd '" + m_dir.string() + "' && OMBREL_INI='"
            + (m_dir / "Ombrel.INI").string() + "' '" OMBREL_SCRIPT_TOOL "' " + args
            + " < stdin.bin > stdout.bin 2> stderr.bin";
        // The paths stand in single quotes, but args goes in bare so that the shell splits it into
        // separate words; a test must not put shell characters into args that it does not mean.
        const int raw = std::system(command.c_str());
        Outcome o;
        // system() returns a wait status, not an exit code. WEXITSTATUS has a meaning only if
        // WIFEXITED holds, hence the test before it.
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = Read(m_dir / "stdout.bin");
        o.err = Read(m_dir / "stderr.bin");
        return o;
    }

    // Must stay above m_dir: members are initialised in the order of their declaration, and m_dir
    // takes its path from this object.
    const ombrel::test::TempDir m_tmp;
    const fs::path m_dir = m_tmp.Path();
};

TEST_F(ScriptRunnerTest, EchoResponderAnswersPings)
{
    // The script gathers input in a buffer and cuts off one line at a time, skipping two
    // characters for CR LF, so the result does not depend on how the tool splits its input into
    // events.
    Write("echo.js",
        "var buffer = '';\n"
        "function OmbScript::OnStart() { Display('start\\n'); }\n"
        "function OmbScript::OnStringData(s) {\n"
        "  buffer += s;\n"
        "  var i;\n"
        "  while ((i = buffer.indexOf('\\r\\n')) >= 0) {\n"
        "    if (buffer.substr(0, i) == 'PING') SendData('PONG\\r\\n');\n"
        "    buffer = buffer.substr(i + 2);\n"
        "  }\n"
        "}\n"
        "function OmbScript::OnStop() { Display('stop\\n'); SendData('lost'); }\n");
    // Three lines go in and the two that equal PING are answered; HELLO is taken from the buffer
    // without an answer.
    const Outcome o = Run("echo.js", "PING\r\nHELLO\r\nPING\r\n");
    EXPECT_EQ(o.status, 0);
    // What OnStop sends is lost: the channel is closed by then.
    EXPECT_EQ(o.out, "PONG\r\nPONG\r\n");
    EXPECT_EQ(o.err, "start\nstop\n");
}

TEST_F(ScriptRunnerTest, InputFileInBlocksAndTimersAfterIt)
{
    // Handlers are spelled with an underscore here and with :: in the echo script; both spellings
    // have to bind. The third tick stops the timer, so ticks must still be 3 when OnStop prints
    // it.
    Write("poll.js",
        "var ticks = 0, bytes = 0, blocks = 0;\n"
        "function OmbScript_OnStart() { StartScriptTimer(20); }\n"
        "function OmbScript_OnStringData(s) { bytes += s.length; blocks++; }\n"
        "function OmbScript_OnScriptTimer() { ticks++; if (ticks == 3) { StopScriptTimer(); "
        "DebugStr('polled\\n'); } }\n"
        "function OmbScript_OnStop() { Display(bytes + ' ' + (blocks >= 3) + ' ' + ticks + '\\n'); "
        "}\n");
    // 5000 bytes must arrive as at least three string events and add up to 5000 again, which shows
    // that the file is split and that nothing is lost at the seams.
    Write("data.txt", std::string(5000, 'z'));
    // Three timer ticks need some time after the input: --run-for waits for them.
    const Outcome o = Run("--run-for 2 poll.js data.txt");
    EXPECT_EQ(o.status, 0);
    // The order matters too: the text of the third tick comes before the line from OnStop, so the
    // timer ran between the end of the input and the stop.
    EXPECT_EQ(o.err, "polled\n5000 true 3\n");
}

TEST_F(ScriptRunnerTest, HexModeDeliversBytes)
{
    Write("hex.js",
        "function OmbScript::OnByteData(n, data) {\n"
        "  Display(n + ':' + data.join(',') + '\\n');\n"
        "  for (var i = 0; i < n; i++) SendByteData(data[i] ^ 0xFF);\n"
        "}\n");
    // The length is given because the data starts with a NUL; without it the string would be
    // empty. The script inverts each byte: 00, 01, FE become FF, FE, 01.
    const Outcome o = Run("--hex hex.js", std::string("\x00\x01\xFE", 3));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "3:0,1,254\n");
    EXPECT_EQ(o.out, std::string("\xFF\xFE\x01", 3));
}

TEST_F(ScriptRunnerTest, FailuresAndUsage)
{
    // The files stay in place for the whole test, so the cases below share them and differ only in
    // their arguments and input.
    Write("bad.js", "var x = ;\n");
    Write("script.txt", "Display('x');");
    Write("good.js", "Display('x');");
    Write("empty.js", "");
    Write("handler.vbs", "Sub OmbScript_OnStringData(s)\n  x = 1 / 0\nEnd Sub\n");
    Write("global.js", "Display('before\\n'); undefinedFunction();\n");
    Write("stop.js", "function OmbScript::OnStop() { null.x = 1; }\n");
    Write("Lab.ombs", "Sub OmbScript_OnStart\n  Display \"lab\"\nEnd Sub\n");
    Write("Other.ombs", "Display('x');");
    // The section is SETS_ followed by the script's name without its extension. Lab gets its
    // language from there; Other has a section but no language in it, which must end as a usage
    // error and not as a guess.
    Write("Ombrel.INI",
        "[SETS_Lab]\r\nCom_ScriptLanguage=VBScript\r\n[SETS_Other]\r\nCom_Port=1\r\n");
    // errStart is only the beginning of the expected standard error, as the rest may hold paths or
    // line details that a case does not want to fix.
    struct Case {
        const char* name;
        const char* args;
        const char* input;
        int status;
        const char* errStart;
    };
    const Case cases[] = {
        { "parse-error", "bad.js", "", 1, "SyntaxError" },
        { "runtime-error-in-handler", "handler.vbs", "data", 1, "Division by zero" },
        { "runtime-error-in-global-code", "global.js", "", 1, "before\n" },
        { "error-in-on-stop", "stop.js", "", 1, "TypeError" },
        { "unknown-language-named", "--language Cobol good.js", "", 2,
            "ombrel-script: unknown script language \"Cobol\"" },
        { "missing-script", "none.js", "", 1, "ombrel-script: none.js" },
        { "empty-script", "empty.js", "", 1, "ombrel-script: empty.js: no script to run" },
        { "language-not-known-from-extension", "script.txt", "", 2,
            "ombrel-script: the language of script.txt is not known" },
        { "set-language-from-settings", "Lab.ombs", "", 0, "lab" },
        { "set-without-language", "Other.ombs", "", 2, "ombrel-script: the settings file " },
        { "no-script", "", "", 2, "ombrel-script: no script file named" },
        { "unknown-option", "--fast good.js", "", 2, "ombrel-script: unknown option --fast" },
        { "explicit-language", "--language JScript script.txt", "", 0, "x" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Run(c.args, c.input);
        EXPECT_EQ(o.status, c.status);
        // substr stops at the end of a shorter text, so too little output is a plain mismatch. The
        // full text is printed when the check fails.
        EXPECT_EQ(o.err.substr(0, std::strlen(c.errStart)), c.errStart) << o.err;
    }
    // Usage errors name the way out.
    EXPECT_NE(Run("Other.ombs").err.find("--language"), std::string::npos);
}

TEST_F(ScriptRunnerTest, HelpExplainsOptionsOutputAndStatus)
{
    // The last entry shows that help is also given after another option, and that it does not need
    // a script file.
    for (const char* args : { "--help", "-h", "--hex --help" }) {
        SCOPED_TRACE(args);
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 0);
        EXPECT_TRUE(o.err.empty());
        for (const char* word :
            { "--language", "--hex", "--run-for", "--time-limit", "--memory-limit", "VBScript",
                "JavaScript", ".ombs", "standard output", "standard error", "Exit status" })
            EXPECT_NE(o.out.find(word), std::string::npos) << word;
    }
}

TEST_F(ScriptRunnerTest, EndlessHandlerIsInterruptedAndTheRunGoesOn)
{
    // Only the input "spin" enters the loop, and OnStop prints a line, so the output tells whether
    // the script could still run after the interruption.
    Write("spin.js",
        "function OmbScript::OnStringData(s) {\n"
        "  if (s == 'spin') for (;;) {}\n"
        "}\n"
        "function OmbScript::OnStop() { Display('stopped\\n'); }\n");
    const Outcome o = Run("--time-limit 200 spin.js", "spin");
    EXPECT_EQ(o.status, 1); // the interruption is an error report
    // The whole report is compared, and "stopped" at its end proves that OnStop was called after
    // the handler had been cut off.
    EXPECT_EQ(o.err,
        "Script interrupted: it ran longer than 200 ms\nSrc: JavaScript runtime error\n"
        "Line:0 Error:0 Scode:80004004\nScript: spin.js\nstopped\n");
}

TEST_F(ScriptRunnerTest, AScriptGrowingPastTheMemoryLimitEndsWithOutOfMemory)
{
    // 16 MB: within the default ceiling, beyond a ceiling of 8 MB.
    Write("grow.vbs", "For i = 1 To 160\n s = s & Space(100000)\nNext\nDisplay \"grown\"\n");
    // 160 rounds of 100000 spaces make 16,000,000 characters. This run is the control: it proves
    // that the script itself works and that only the option makes the next run fail.
    EXPECT_EQ(Run("grow.vbs").err, "grown");
    const Outcome o = Run("--memory-limit 8 grow.vbs");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("Out of memory"), std::string::npos) << o.err;
    // The Display line comes after the loop, so its text must be absent: the error ended the
    // script and did not merely get reported.
    EXPECT_EQ(o.err.find("grown"), std::string::npos);
    // A limit that is not a number is a usage error, so the status is 2 and not the 1 of a failed
    // script.
    EXPECT_EQ(Run("--memory-limit lots grow.vbs").status, 2);

    // JavaScript under the same option, also with the time limit off: a fill of a huge array
    // in the global code ends with the named error, and the script is refused as a whole.
    Write("fill.js",
        "new Array(1e9).fill(0);\n"
        "function OmbScript::OnStop() { Display('not reached'); }\n");
    const Outcome js = Run("--memory-limit 64 --time-limit 0 fill.js");
    EXPECT_EQ(js.status, 1);
    // The low half of the Scode is the error number, 7. The text of OnStop is absent because
    // handlers of a refused script do not run.
    EXPECT_EQ(js.err,
        "Out of memory\nSrc: JavaScript runtime error\nLine:0 Error:7 Scode:800a0007\n"
        "Script: fill.js\nError parsing script code!\n");
}

} // namespace
