/*
 * Tests loading and unloading a script file for a named set: the loader looks for the set's name
 * plus ".ombs" in the working directory, runs it and fires OnStart, and unloading fires OnStop.
 * The fixture moves into a temporary directory, tests write script files there, and the result is
 * read from the recording host, the prompt messages and whether script holds an object. A null
 * script after loading means that nothing is running, either because there was no script to run or
 * because it was refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ScriptTestSupport.h"
#include "platform/ProfileFile.h"
#include "script/COmbScript.h"
#include "script/ScriptLoader.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;
using test::RecordingPrompt;

/// Runs each test in a fresh temporary working directory, where the scripts are looked up.
class ScriptLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, so the old one is saved for TearDown
        // to restore.
        m_previous = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override
    {
        // The script goes first, while host and prompt still exist; then the process leaves the
        // temporary directory before m_tmp is destroyed.
        script.reset();
        fs::current_path(m_previous);
    }
    static void Write(const std::string& name, const std::string& bytes)
    {
        // Binary mode writes the bytes unchanged, NULs included. The temporary stream is closed at
        // the end of the statement, so the file is complete when the loader opens it.
        std::ofstream(name, std::ios::binary) << bytes;
    }

    RecordingHost host;
    RecordingPrompt prompt;
    std::unique_ptr<COmbScript> script;
    // Must stay above m_dir, which is initialised from it; members are initialised in the order of
    // their declaration.
    const ombrel::test::TempDir m_tmp;
    const fs::path m_dir = m_tmp.Path();
    fs::path m_previous;
};

// Leaves a mark at each stage: global code, OnStart and OnStop. It also starts a timer, so that
// unloading has one to stop.
const char kLifecycle[]
    = "Display('global;');\n"
      "function OmbScript::OnStart() { Display('start;'); StartScriptTimer(500); }\n"
      "function OmbScript::OnStop() { Display('stop;'); }\n";

TEST_F(ScriptLoaderTest, RunsSetScriptFromWorkingDirectory)
{
    Write("Lab.ombs", kLifecycle);
    LoadScript("Lab", "JavaScript", host, prompt, script);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(host.display, "global;start;");
    EXPECT_TRUE(prompt.Messages().empty());

    UnloadScript(host, script);
    EXPECT_EQ(script, nullptr);
    // Timer stopped before OnStop, then the fixed wait.
    const std::vector<std::string> tail(host.log.end() - 3, host.log.end());
    EXPECT_EQ(tail, std::vector<std::string>({ "killtimer 5556", "display 2 stop;", "wait 1000" }));
}

// None of these is an error: no object, no host call and no message. Lab.ombs is a working script,
// so the first case shows that an empty language alone prevents loading.
TEST_F(ScriptLoaderTest, NoScriptCases)
{
    Write("Lab.ombs", kLifecycle);
    Write("Empty.ombs", "");
    // A directory with a script's name; existence alone must not be enough for the loader.
    fs::create_directory("Dir.ombs");
    struct Case {
        const char* name;
        const char* set;
        const char* language;
    };
    const Case cases[] = {
        { "empty-language-ignores-file", "Lab", "" },
        { "missing-file", "Nowhere", "JavaScript" },
        { "empty-file", "Empty", "JavaScript" },
        { "not-a-regular-file", "Dir", "JavaScript" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadScript(c.set, c.language, host, prompt, script);
        EXPECT_EQ(script, nullptr);
    }
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(prompt.Messages().empty());
    UnloadScript(host, script); // no object: nothing
    EXPECT_TRUE(host.log.empty());
}

// An empty set name leaves just the extension as the file name. "JScript" is accepted as a
// language name too.
TEST_F(ScriptLoaderTest, UnnamedSetUsesDotOmbs)
{
    Write(".ombs", "Display('unnamed');");
    LoadScript("", "JScript", host, prompt, script);
    EXPECT_NE(script, nullptr);
    EXPECT_EQ(host.display, "unnamed");
}

TEST_F(ScriptLoaderTest, NulByteIsAnInvalidCharacterAtItsLine)
{
    // A damaged file is refused at the NUL's line in either language, even as its first byte,
    // instead of running the part before it; the report names the file.
    struct Case {
        const char* language;
        std::string text;
        const char* report;
    };
    // The explicit lengths carry the NUL into the string; built from the literal alone, the text
    // would end in front of it. In a report "Line" counts from 0 and the number after the file
    // name from 1, so the second line reads Line:1 and Nul.ombs:2. The Scode ends in the error
    // number: 1014 is 0x3f6 and 1032 is 0x408.
    const Case cases[] = {
        { "JavaScript", std::string("Display('before');\nDisplay('a\0b');\n", 35),
            "Invalid character\nSrc: JavaScript compilation error\nLine:1 Error:1014 "
            "Scode:800a03f6\nScript: Nul.ombs:2" },
        { "VBScript", std::string("Display \"before\"\n' a comment \0 too\n", 33),
            "Invalid character\nSrc: VBScript compilation error\nLine:1 Error:1032 "
            "Scode:800a0408\nScript: Nul.ombs:2" },
        { "VBScript", std::string("\0Display \"hidden\"", 18),
            "Invalid character\nSrc: VBScript compilation error\nLine:0 Error:1032 "
            "Scode:800a0408\nScript: Nul.ombs:1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompt.Clear();
        Write("Nul.ombs", c.text);
        LoadScript("Nul", c.language, host, prompt, script);
        EXPECT_EQ(script, nullptr);
        // Stays empty although the first line of two of the scripts is valid: the file is refused
        // before any of it runs.
        EXPECT_EQ(host.display, "");
        ASSERT_EQ(prompt.Messages().size(), 2u);
        EXPECT_EQ(prompt.Messages()[0], c.report);
        EXPECT_EQ(prompt.Messages()[1], "Error parsing script code!");
    }
}

TEST_F(ScriptLoaderTest, RefusedScriptShowsReportThenParseErrorAndLeavesNoObject)
{
    // The valid OnStop in the first line makes a leftover object visible: it would display "stop"
    // on unloading.
    Write("Bad.ombs", "function OmbScript::OnStop() { Display('stop'); }\nvar = ;\n");
    LoadScript("Bad", "JavaScript", host, prompt, script);
    EXPECT_EQ(script, nullptr);
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_NE(
        prompt.Messages()[0].find("Src: JavaScript compilation error\nLine:1 "), std::string::npos);
    EXPECT_EQ(prompt.Messages()[1], "Error parsing script code!");
    UnloadScript(host, script);
    EXPECT_EQ(host.display, ""); // no OnStop: no object remains
}

TEST_F(ScriptLoaderTest, UnknownLanguageIsAParseError)
{
    Write("Lab.ombs", kLifecycle);
    LoadScript("Lab", "Perl", host, prompt, script);
    EXPECT_EQ(script, nullptr);
    // Only the general message appears, with no detailed report before it, because no engine came
    // into being to produce one.
    EXPECT_EQ(prompt.Messages(), std::vector<std::string>({ "Error parsing script code!" }));
    EXPECT_TRUE(host.log.empty());
}

TEST_F(ScriptLoaderTest, BadBytesAndLargeScripts)
{
    // Bytes that are not UTF-8 arrive one character each, inside a string literal.
    Write("Bytes.ombs", "Display('\x80\xC3\x28\xFF');");
    LoadScript("Bytes", "JavaScript", host, prompt, script);
    EXPECT_EQ(host.display, "\x80\xC3\x28\xFF");

    script.reset();
    std::string big = "var n = 0;\n";
    // Lines of 70 bytes up to 10 MB make about 150000 increments, so n > 100000 together with the
    // final Display proves that the file ran to its end.
    while (big.size() < 10 * 1024 * 1024)
        big += "n = n + 1; // padding padding padding padding padding padding padding\n";
    big += "Display(';' + (n > 100000));\n";
    Write("Big.ombs", big);
    LoadScript("Big", "JavaScript", host, prompt, script);
    EXPECT_NE(script, nullptr);
    EXPECT_EQ(host.display, "\x80\xC3\x28\xFF;true");
}

TEST_F(ScriptLoaderTest, RestartGivesStopThenFreshStart)
{
    Write("Lab.ombs",
        "var runs = 0;\nfunction OmbScript::OnStart() { runs++; Display('start' + runs + ';'); }\n"
        "function OmbScript::OnStop() { Display('stop;'); }\n");
    LoadScript("Lab", "JavaScript", host, prompt, script);
    UnloadScript(host, script);
    LoadScript("Lab", "JavaScript", host, prompt, script);
    // The second run shows start1 again, not start2: reloading begins with fresh globals, and
    // nothing of the first run's state survives.
    EXPECT_EQ(host.display, "start1;stop;start1;");
}

// Uses the overload that takes the settings file; the Sets and ScriptLanguage values under Com
// must lead to the same result as passing both directly.
TEST_F(ScriptLoaderTest, ReadsSetAndLanguageFromSettings)
{
    ProfileFile ini((m_dir / "Ombrel.INI").string());
    ASSERT_TRUE(ini.WriteString("Com", "Sets", "Lab"));
    ASSERT_TRUE(ini.WriteString("Com", "ScriptLanguage", "JavaScript"));
    Write("Lab.ombs", kLifecycle);
    LoadScript(ini, host, prompt, script);
    EXPECT_NE(script, nullptr);
    EXPECT_EQ(host.display, "global;start;");
}

} // namespace
} // namespace ombrel
