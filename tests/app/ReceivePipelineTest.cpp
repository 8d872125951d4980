// The receive pipeline on its own: the order in which a block reaches its stages, the consumer
// that takes blocks from all of them, and listeners joining and leaving.
#include "app/ReceivePipeline.h"
#include "SessionTestSupport.h"
#include "send/CPrinterReceiver.h"

#include <gtest/gtest.h>

using namespace ombrel;
using namespace ombrel::test;

namespace {

// Puts the display calls into the same list as the other stages' entries, so one comparison checks
// the order across all of them. The trace pointer must be set before the first block arrives,
// because the overrides use it unchecked.
struct TracingUi : RecordingUi {
    std::vector<std::string>* trace = nullptr;
    void ShowBlock(std::string_view bytes) override
    {
        // The base call keeps ui.blocks filled, which the consumer and budget tests count instead
        // of the trace.
        RecordingUi::ShowBlock(bytes);
        trace->push_back("display:" + std::string(bytes));
    }
    // Records a joined run as its bytes followed by each block's size: "abc" with sizes 1 and 2
    // becomes "display-run:abc/1/2". The base recorder is not called, so a run leaves ui.blocks
    // unchanged.
    void ShowBlocks(std::string_view bytes, const std::vector<std::uint32_t>& sizes) override
    {
        std::string text = "display-run:" + std::string(bytes);
        for (const std::uint32_t size : sizes)
            text += "/" + std::to_string(size);
        trace->push_back(text);
    }
    void EndReceivedRun() override { trace->push_back("end-run"); }
};

struct NoPrinterHost : IPrinterReceiveHost {
    void Beep() override { }
    void PostPrinterFileDone(bool) override { }
};

// The members depend on their order: the queue and the display are built before the pipeline that
// is given them, and the printer's host before the printer.
struct PipelineFixture : ::testing::Test {
    std::vector<std::string> trace;
    TracingUi ui;
    ReceivedBlockQueue queue;
    ReceivePipeline pipeline { queue, ui };
    NoPrinterHost printerHost;
    CPrinterReceiver printer { printerHost };

    // Fits every stage with a recorder. The script event is set without the second callable that
    // says whether a script is loaded.
    void SetUp() override
    {
        ui.trace = &trace;
        pipeline.SetGateway(
            [this](std::string_view b) { trace.push_back("gateway:" + std::string(b)); });
        pipeline.SetScriptEvent([this](std::string_view b, bool hex) {
            trace.push_back(std::string(hex ? "bytes:" : "string:") + std::string(b));
        });
        pipeline.SetPrinterReceiver(&printer);
    }
    // The length comes from strlen, so a text queued here ends at its first zero byte.
    void Queue(const char* text)
    {
        queue.QueueReceivedBlock(reinterpret_cast<const std::uint8_t*>(text),
            static_cast<std::int32_t>(std::strlen(text)));
    }
};

TEST_F(PipelineFixture, EachBlockPassesTheStagesInOrderThenTheListeners)
{
    pipeline.AddListener(
        [this](std::string_view b) { trace.push_back("first:" + std::string(b)); });
    pipeline.AddListener(
        [this](std::string_view b) { trace.push_back("second:" + std::string(b)); });
    printer.Arm("/nonexistent/target"); // awaiting a header: takes text without "*"
    Queue("a");
    Queue("b");
    // False means that the queue was emptied within the budget. The end-run entry comes once,
    // after both blocks, and not once for each block.
    EXPECT_FALSE(pipeline.RunPass(std::chrono::seconds(1)));
    EXPECT_EQ(trace,
        (std::vector<std::string> { "gateway:a", "display:a", "string:a", "first:a", "second:a",
            "gateway:b", "display:b", "string:b", "first:b", "second:b", "end-run" }));
    EXPECT_EQ(printer.HeaderBuffer(), "ab") << "the printer receiver saw both blocks";

    trace.clear();
    ui.hexMode = true;
    // Deliver takes the block through the stages without the queue. Index 2 is the script's place,
    // after gateway:c and display:c.
    pipeline.Deliver("c");
    EXPECT_EQ(trace[2], "bytes:c") << "in hex form the script gets its byte event";
}

TEST(ReceivePipeline, NeighbouringBlocksReachTheDisplayTogetherWhileNothingElseTakesThem)
{
    std::vector<std::string> trace;
    TracingUi ui;
    ui.trace = &trace;
    ReceivedBlockQueue queue;
    ReceivePipeline pipeline(queue, ui);
    // Captured by reference and asked through the second callable, so changing it later takes
    // effect without setting the script event again.
    bool scriptLoaded = false;
    pipeline.SetScriptEvent(
        [&](std::string_view b, bool) { trace.push_back("string:" + std::string(b)); },
        [&] { return scriptLoaded; });
    pipeline.AddListener([&](std::string_view b) { trace.push_back("plot:" + std::string(b)); });
    // The sizes cut the text into blocks and have to add up to its length: 2 + 3 + 1 for the six
    // bytes of "abcdef".
    auto queueRead = [&](const char* text, std::vector<std::uint32_t> sizes) {
        queue.QueueReceivedBlocks(
            reinterpret_cast<const std::uint8_t*>(text), sizes.data(), sizes.size());
    };
    queueRead("abcdef", { 2, 3, 1 });
    queueRead("gh", { 2 }); // joins the buffer of the read before, not yet taken
    pipeline.RunPass(std::chrono::seconds(1));
    EXPECT_EQ(trace,
        (std::vector<std::string> { "display-run:abcdefgh/2/3/1/2", "plot:ab", "plot:cde", "plot:f",
            "plot:gh", "end-run" }))
        << "the listeners still see each block, in order";
    trace.clear();
    // A lone block goes through ShowBlock, so its entry is display:x and carries no size.
    queueRead("x", { 1 });
    pipeline.RunPass(std::chrono::seconds(1));
    EXPECT_EQ(trace, (std::vector<std::string> { "display:x", "plot:x", "end-run" }));

    // A script answers a block before the next is shown: then each goes its own way.
    trace.clear();
    scriptLoaded = true;
    queueRead("ijk", { 1, 2 });
    pipeline.RunPass(std::chrono::seconds(1));
    EXPECT_EQ(trace,
        (std::vector<std::string> {
            "display:i", "string:i", "plot:i", "display:jk", "string:jk", "plot:jk", "end-run" }));
}

TEST_F(PipelineFixture, AConsumerTakesEveryBlockAndNobodyElseSeesIt)
{
    std::string consumed;
    int listened = 0;
    pipeline.AddListener([&](std::string_view) { ++listened; });
    pipeline.SetConsumer([&](std::string_view b) { consumed += b; });
    Queue("xy");
    Queue("z");
    pipeline.RunPass(std::chrono::seconds(1));
    EXPECT_EQ(consumed, "xyz");
    EXPECT_EQ(listened, 0);
    EXPECT_TRUE(ui.blocks.empty());

    // An empty function removes the consumer, and the next block takes the normal way through the
    // display and the listeners again.
    pipeline.SetConsumer({});
    pipeline.Deliver("back");
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(ui.blocks, std::vector<std::string> { "back" });
}

TEST_F(PipelineFixture, AListenerMayLeaveWhileItRunsAndALeftListenerSeesNoMore)
{
    int once = 0;
    int always = 0;
    // Declared ahead of AddListener and captured by reference, because the listener needs its own
    // id, which is known only once the call has returned.
    ReceivePipeline::ListenerId self = 0;
    self = pipeline.AddListener([&](std::string_view) {
        ++once;
        pipeline.RemoveListener(self);
    });
    // Stands behind the listener that removes itself, so it shows that a removal in the middle of
    // a delivery does not make the next listener miss that block. It counts "1" and "2" and has
    // left before "3".
    const auto other = pipeline.AddListener([&](std::string_view) { ++always; });
    pipeline.Deliver("1");
    pipeline.Deliver("2");
    EXPECT_EQ(once, 1);
    pipeline.RemoveListener(other);
    pipeline.Deliver("3");
    EXPECT_EQ(always, 2);
}

TEST_F(PipelineFixture, APassStopsAtItsBudgetAndSaysBlocksAreLeft)
{
    for (int i = 0; i < 3; ++i)
        Queue("q");
    // Even a budget of zero delivers one block, so repeated passes always get on. Here one of
    // three goes out and true reports the rest; the next pass takes the other two and returns
    // false.
    EXPECT_TRUE(pipeline.RunPass(std::chrono::nanoseconds(0)));
    EXPECT_EQ(ui.blocks.size(), 1u);
    EXPECT_FALSE(pipeline.RunPass(std::chrono::seconds(1)));
    EXPECT_EQ(ui.blocks.size(), 3u);
}

} // namespace
