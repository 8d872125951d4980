// Runs every golden/*.vbs script and compares what it prints with its "' expect:" lines;
// "' error: N line L" states the error the script must end with.
#include "TestHost.h"
#include "script/vbscript/VbsEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ombrel::vbs::test {
namespace {

namespace fs = std::filesystem;

// errorNumber 0 means that the script has to succeed; errorLine is looked at only when a number is
// given.
struct Expectation {
    std::vector<std::string> lines;
    int errorNumber = 0;
    int errorLine = 0;
};

// The markers are searched for anywhere in a line, so they may follow code: "Print 1 + 1 ' expect:
// 2" yields "2". Each line adds at most one expectation, and a later error marker replaces an
// earlier one.
Expectation ReadExpectation(const std::string& text)
{
    Expectation e;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends keep the '\r' after getline; left in place, it would become
        // part of the expected text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string expect = "' expect: ";
        // The marker without its trailing space stands for an empty printed line, and counts only
        // at the very end of the line.
        const std::string expectEmpty = "' expect:";
        const std::string error = "' error: ";
        std::size_t p;
        if ((p = line.find(expect)) != std::string::npos)
            e.lines.push_back(line.substr(p + expect.size()));
        else if ((p = line.find(expectEmpty)) != std::string::npos
            && line.size() == p + expectEmpty.size())
            e.lines.push_back("");
        else if ((p = line.find(error)) != std::string::npos)
            std::sscanf(
                line.c_str() + p + error.size(), "%d line %d", &e.errorNumber, &e.errorLine);
    }
    return e;
}

std::vector<fs::path> GoldenFiles()
{
    const char* root = std::getenv("OMBREL_SOURCE_DIR");
    const fs::path dir
        = root ? fs::path(root) / "tests/script/vbscript/golden" : fs::path(VBS_GOLDEN_DIR);
    std::vector<fs::path> files;
    // With an error code the iterator does not throw for a folder it cannot open; the list is then
    // just empty.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        if (entry.path().extension() == ".vbs")
            files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of the tests the same everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

class Golden : public ::testing::TestWithParam<fs::path> { };

TEST_P(Golden, OutputMatches)
{
    std::ifstream file(GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << GetParam();
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string code = buffer.str();
    const Expectation expected = ReadExpectation(code);

    auto host = std::make_shared<RecorderObject>();
    ErrorRecorder errors;
    VbsEngine engine;
    engine.SetStepLimit(5'000'000);
    engine.SetTimeLimit(0); // the step limit bounds the work; the clock would race slow builds
    engine.SetErrorSink(&errors);
    engine.AddNamedItem("OmbScript", host, true);
    // OnStart is fired only if the top-level code ran without error, so a failing script leaves
    // one report, not two.
    const bool ok = engine.ParseScriptText(code) && engine.FireEvent("OmbScript", "OnStart", {});

    // Compared for failing scripts too: what they print before the error has to match.
    EXPECT_EQ(host->lines, expected.lines);
    if (expected.errorNumber == 0) {
        EXPECT_TRUE(ok);
        for (const auto& e : errors.errors)
            ADD_FAILURE() << "error " << e.errorNumber << " (" << e.description << ") line "
                          << e.line;
    } else {
        EXPECT_FALSE(ok);
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(errors.errors[0].errorNumber, expected.errorNumber)
            << errors.errors[0].description;
        EXPECT_EQ(errors.errors[0].line, expected.errorLine);
    }
}

std::string Name(const ::testing::TestParamInfo<fs::path>& info)
{
    std::string s = info.param.stem().string();
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so "for-each"
    // becomes "for_each". Names also have to be unique: two files that differ only in such
    // characters would clash.
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// The folder is read when the test program runs, so a new script there becomes a test without any
// change here.
INSTANTIATE_TEST_SUITE_P(Scripts, Golden, ::testing::ValuesIn(GoldenFiles()), Name);

} // namespace
} // namespace ombrel::vbs::test
