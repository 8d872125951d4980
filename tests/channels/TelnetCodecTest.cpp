/*
 * Runs the telnet decoder, its escaping counterpart and the COM port option messages on fixed byte
 * strings. A helper feeds a stream to one decoder in chosen pieces and records what the callbacks
 * report. The decoder has to carry its state from one piece to the next, so the same stream must
 * give the same record wherever it is cut. The last test parses and builds option messages without
 * a decoder.
 */
#include "channels/TelnetCodec.h"
#include "channels/ComPortOption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrel::telnet {
namespace {

/// What a decoder reported, in order: data as "D:<bytes>", commands as "N:<verb>,<option>" and
/// subnegotiations as "S:<option>:<payload>".
struct Recording {
    // Data from all callbacks is joined here and kept apart from the events. The record therefore
    // shows neither how the decoder split the data nor where a command stood within it.
    std::string data;
    std::vector<std::string> events;
};

// The cuts are offsets in ascending order, because each piece length is an unsigned difference.
// The stream's end is added as the last cut, so an empty list means a single Feed. For "hello"
// with a cut at 1 the pieces are "h" and "ello".
Recording Decode(const std::string& stream, std::vector<std::size_t> cuts)
{
    Recording r;
    Decoder decoder({ [&](const std::uint8_t* d, std::size_t n) {
                         r.data.append(reinterpret_cast<const char*>(d), n);
                     },
        [&](std::uint8_t verb, std::uint8_t option) {
            r.events.push_back("N:" + std::to_string(verb) + "," + std::to_string(option));
        },
        [&](std::uint8_t option, const std::string& payload) {
            r.events.push_back("S:" + std::to_string(option) + ":" + payload);
        } });
    std::size_t from = 0;
    cuts.push_back(stream.size());
    for (const std::size_t cut : cuts) {
        decoder.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()) + from, cut - from);
        from = cut;
    }
    return r;
}

// Takes integers so that zero bytes and values above 127 can be written out. A plain string
// literal would end at the first zero.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(ChannelsTelnetCodec, StreamsDecodeTheSameWholeByteByByteAndSplitAnywhere)
{
    struct Case {
        const char* name;
        std::string stream;
        std::string data;
        std::vector<std::string> events;
    };
    // In telnet 255 is IAC, 253 is DO, 250 opens a subnegotiation and 240 after an IAC closes it.
    // In the doubled-iac row the payload ends in 255, 255, 255, 240: the first two stand for one
    // data byte of 255, and the third belongs to the closing 240.
    const std::vector<Case> cases {
        { "plain-data", "hello", "hello", {} },
        { "doubled-iac-is-data", Bytes({ 'a', 255, 255, 'b', 255, 255, 255, 255 }),
            Bytes({ 'a', 255, 'b', 255, 255 }), {} },
        { "negotiation-between-data", Bytes({ 'x', 255, 253, 44, 'y' }), "xy", { "N:253,44" } },
        { "subnegotiation-with-doubled-iac",
            Bytes({ 255, 250, 44, 101, 0, 0, 255, 255, 255, 240, 'z' }), "z",
            { "S:44:" + Bytes({ 101, 0, 0, 255 }) } },
        { "two-byte-commands-vanish", Bytes({ 'a', 255, 241, 'b', 255, 249 }), "ab", {} },
        { "modem-state", Bytes({ 255, 250, 44, 107, 0x30, 255, 240 }), "",
            { "S:44:" + Bytes({ 107, 0x30 }) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording whole = Decode(c.stream, {});
        EXPECT_EQ(whole.data, c.data);
        EXPECT_EQ(whole.events, c.events);
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < c.stream.size(); ++i)
            everyByte.push_back(i);
        const Recording byByte = Decode(c.stream, everyByte);
        EXPECT_EQ(byByte.data, c.data);
        EXPECT_EQ(byByte.events, c.events);
        // Two pieces with every possible cut also cover a break between an IAC and the byte that
        // gives it its meaning.
        for (std::size_t cut = 1; cut < c.stream.size(); ++cut) {
            const Recording split = Decode(c.stream, { cut });
            EXPECT_EQ(split.data, c.data) << "cut at " << cut;
            EXPECT_EQ(split.events, c.events) << "cut at " << cut;
        }
    }
}

TEST(ChannelsTelnetCodec, EveryByteValueSurvivesEscapeAndDecode)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    all += std::string(100, '\xFF');
    const std::string wire = EscapeData(all);
    // One 255 among the 256 values and the 100 appended ones are doubled, which adds 101 bytes to
    // the 356.
    EXPECT_EQ(wire.size(), all.size() + 101);
    // The doubled bytes start at offset 255, so the cut at 300 falls between the two halves of a
    // pair.
    const Recording r = Decode(wire, { 7, 300 });
    EXPECT_EQ(r.data, all);
    EXPECT_TRUE(r.events.empty());
}

TEST(ChannelsTelnetCodec, AnEndlessSubnegotiationIsDroppedAndDataResumes)
{
    // The payload is ten bytes over the limit. It has to vanish without an event, yet the closing
    // 255, 240 must still be recognised, or "after" would be swallowed with it.
    std::string stream = Bytes({ 255, 250, 44 })
        + std::string(Decoder::kMaxSubnegotiation + 10, 'q') + Bytes({ 255, 240 }) + "after";
    const Recording r = Decode(stream, {});
    EXPECT_EQ(r.data, "after");
    EXPECT_TRUE(r.events.empty());
}

TEST(ChannelsComPortOption, AnswersParseAndShortOnesAreRefused)
{
    // The value is four bytes with the highest first: 0x0001C200 is 65536 + 49664 = 115200. The
    // answer carries code 101 where the request built below carries 1.
    const auto baud = comport::ParseAnswer(Bytes({ 101, 0, 1, 0xC2, 0 }));
    ASSERT_TRUE(baud);
    EXPECT_EQ(baud->command, comport::Command::SetBaudRate);
    EXPECT_EQ(baud->value, 115200U);
    EXPECT_FALSE(comport::ParseAnswer(Bytes({ 101, 0, 1 })));
    EXPECT_FALSE(comport::ParseAnswer(Bytes({ 102 })));
    EXPECT_FALSE(comport::ParseAnswer(Bytes({ 5, 1 }))); // a client command, not an answer
    EXPECT_EQ(comport::BaudRateMessage(115200), Bytes({ 1, 0, 1, 0xC2, 0 }));
    // The upper four bits of the state byte carry the lines, and the result packs them into 0 to
    // 15.
    EXPECT_EQ(comport::ModemLinesFromState(0xF0), 15);
    EXPECT_EQ(comport::ModemLinesFromState(comport::kModemDsr | comport::kModemDcd), 6);
}

} // namespace
} // namespace ombrel::telnet
