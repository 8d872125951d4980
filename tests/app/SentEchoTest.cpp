// The echo of sent bytes follows the writer: only what reached the device is shown, a failure or
// a Stop ends it there, and a failure's note says how far the send got.
#include "app/SentEcho.h"
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

using namespace ombrel;
using namespace ombrel::test;

namespace {

struct EchoFixture : ::testing::Test {
    RecordingUi ui;
    SentEcho echo { ui };
    std::uint64_t taken = 0; ///< the writer's progress through the channel's count
    std::uint64_t droppedFrom = UINT64_MAX; ///< a failure: nothing from here on went out

    void SetUp() override { App(); }
    SentEcho::ProgressOf Progress()
    {
        return [this](std::uint64_t from, std::uint64_t to) {
            const std::uint64_t upto = std::min({ taken, to, std::max(from, droppedFrom) });
            return CChannelBase::Progress { upto > from ? upto - from : 0, taken >= to };
        };
    }
    void Follow(const std::string& bytes, std::uint64_t from, EchoForm form)
    {
        echo.Follow(Progress(), std::make_shared<const std::string>(bytes), from, form);
    }
};

TEST_F(EchoFixture, AFileEchoFollowsItsBytesOutInItsForm)
{
    std::string data(600, 'x');
    data[300] = '\0';
    std::string shown = data;
    shown[300] = '.';
    Follow(data, 100, EchoForm::File);
    echo.Step();
    EXPECT_EQ(ui.shown, "") << "nothing has gone out yet";
    taken = 355;
    echo.Step();
    EXPECT_EQ(ui.shown, "-> [" + shown.substr(0, 255));
    taken = 700;
    echo.Step();
    EXPECT_EQ(ui.shown, "-> [" + shown + "]\n");
    EXPECT_TRUE(echo.Idle());
}

TEST_F(EchoFixture, AFailureEndsTheEchoWhereTheDeviceStoppedAndTheNoteSaysHowFar)
{
    Follow("line one\r\n", 0, EchoForm::Plain);
    Follow(std::string(2048000, 'A'), 10, EchoForm::Plain);
    Follow("after\r\n", 2048010, EchoForm::Plain);
    // 312 bytes of the big send went out, the rest of the queue was dropped.
    droppedFrom = 10 + 312;
    taken = 2048017;
    EXPECT_EQ(echo.CutNote(10 + 312).toStdString(),
        "312 of 2 048 000 bytes sent; the device stopped taking data");
    EXPECT_EQ(ui.shown, "line one\r\n" + std::string(312, 'A'));
    EXPECT_TRUE(echo.Idle());

    // A send without echo is followed as well, for the note.
    taken = droppedFrom = 2048017;
    Follow("quiet", 2048017, EchoForm::None);
    taken = 2048022;
    droppedFrom = 2048019;
    EXPECT_EQ(
        echo.CutNote(2048019).toStdString(), "2 of 5 bytes sent; the device stopped taking data");
    EXPECT_EQ(ui.shown, "line one\r\n" + std::string(312, 'A'));
}

TEST_F(EchoFixture, StopEndsEveryEchoWithWhatWentOut)
{
    Follow("abcdef", 0, EchoForm::Plain);
    Follow("xyz", 6, EchoForm::File);
    taken = 4;
    echo.EndAll();
    EXPECT_EQ(ui.shown, "abcd-> []\n") << "the file form still closes its bracket";
    EXPECT_TRUE(echo.Idle());
}

TEST(GroupedNumber, GroupsOfThree)
{
    const std::pair<std::uint64_t, const char*> cases[] = { { 0, "0" }, { 312, "312" },
        { 1000, "1 000" }, { 2048000, "2 048 000" }, { 123456789, "123 456 789" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GroupedNumber(value), text);
}

} // namespace
