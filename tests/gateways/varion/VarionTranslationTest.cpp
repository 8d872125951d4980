/*
 * Reads the German translation source as text and compares it with the program's own option,
 * format and receive texts. GermanTexts collects the pairs of source and translation with a
 * regular expression, and Unescape turns the XML entities back into characters so that the keys
 * equal the strings in the code. A missing entry fails the test just as a changed code does.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "gateways/varion/VarionAddressEntry.h"

namespace ombrel {
namespace {

std::string Unescape(std::string s)
{
    // The ampersand entity comes last, so that &amp;lt; ends as &lt; and is not decoded a second
    // time into a bare bracket.
    const std::pair<const char*, const char*> entities[] = { { "&quot;", "\"" }, { "&apos;", "'" },
        { "&lt;", "<" }, { "&gt;", ">" }, { "&amp;", "&" } };
    for (const auto& [from, to] : entities) {
        for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + 1))
            s.replace(pos, std::strlen(from), to);
    }
    return s;
}

std::map<std::string, std::string> GermanTexts()
{
    // The build passes the source tree too, in case the environment does not reach the test.
    const char* root = std::getenv("OMBREL_SOURCE_DIR");
    std::ifstream in(
        std::string(root ? root : VARION_SOURCE_DIR) + "/src/gateways/varion/ui/varion_de.ts");
    const std::string ts { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    std::map<std::string, std::string> texts;
    // Matches translation tags without attributes, so an entry that Qt's tools mark as unfinished
    // is not collected and counts as missing.
    const std::regex message(R"(<source>([^<]*)</source>\s*<translation>([^<]*)</translation>)");
    for (std::sregex_iterator it(ts.begin(), ts.end(), message), end; it != end; ++it)
        texts[Unescape((*it)[1])] = Unescape((*it)[2]);
    return texts;
}

// Codes and letters that the gateway or the list columns rely on must survive translation.
TEST(VarionTranslation, GermanTextsKeepCodesAndNumbers)
{
    const auto de = GermanTexts();
    // A file that could not be opened gives an empty map and stops the test here.
    ASSERT_FALSE(de.empty());
    for (const auto& option : kVarionOptions) {
        ASSERT_TRUE(de.count(option.text)) << option.text;
        EXPECT_EQ(de.at(option.text).substr(0, 2), option.code) << option.text;
    }
    for (int f = 1; f <= kVarionFormatCount; ++f) {
        const std::string text = VarionFormatText(f);
        ASSERT_TRUE(de.count(text)) << text;
        EXPECT_EQ(de.at(text).substr(0, text.find(':') + 1), text.substr(0, text.find(':') + 1));
    }
    for (const char* text : kVarionReceiveTexts) {
        ASSERT_TRUE(de.count(text)) << text;
        EXPECT_EQ(de.at(text)[0], text[0]);
    }
}

} // namespace
} // namespace ombrel
