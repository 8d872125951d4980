#include "send/CFileTransfer.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SendHostRecorder.h"
#include "TransferUiRecorder.h"
#include "platform/UserPrompt.h"
#include "send/CInputLine.h"
#include "send/Crc32.h"
#include "send/ITransferUi.h"
#include "support/TempDir.h"

using namespace ombrel;
using ombrel::test::SendHostRecorder;
using ombrel::test::TransferUiRecorder;

namespace {

struct TransferFixture : ::testing::Test {
    test::TempDir dir;
    SendHostRecorder host;
    CInputLine line { host, host };
    TransferUiRecorder ui;
    CFileTransfer transfer { host, host, line, ui, ui };

    /// Runs the steps of a file send until the whole file was handed on.
    void RunFileSend()
    {
        for (int i = 0; i < 20000 && transfer.Streaming(); ++i) {
            transfer.Pump();
            ::usleep(200);
        }
    }
    void Send(const std::string& path)
    {
        transfer.SendFile(path);
        RunFileSend();
    }

    std::string MakeFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        test::WriteBytes(path, bytes);
        return path;
    }
};

} // namespace

TEST_F(TransferFixture, SendFileQueuesAllBytesAndShowsChunkProgress)
{
    const std::string data(600, 'x');
    ui.openAnswer = MakeFile("six.txt", data);
    host.writtenTotal = 0; // the writer takes nothing until the test says so
    transfer.OnSendFile();
    RunFileSend();
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0], data);
    EXPECT_EQ(host.indicator, 2);
    EXPECT_EQ(ui.range, 3);
    EXPECT_TRUE(ui.visible);
    EXPECT_EQ(ui.text, "0%");
    EXPECT_EQ(transfer.SendProgressTotal(), 3);
    EXPECT_EQ(ui.titles.at(0), "Send file... | All Files (*);;TXT Files (*.TXT)");

    host.writtenTotal = 510;
    transfer.TickSendProgress();
    EXPECT_EQ(ui.position, 2);
    EXPECT_EQ(ui.text, "66%");
    host.writtenTotal = 600;
    transfer.TickSendProgress();
    EXPECT_FALSE(ui.visible);
    EXPECT_EQ(transfer.SendProgressTotal(), 0);
}

TEST_F(TransferFixture, EchoDependsOnModeAndLocalEcho)
{
    const std::string data("a\0b", 3);
    const std::string path = MakeFile("f.bin", data);
    Send(path);
    line.SetLocalEcho(false);
    Send(path);
    line.SetHexMode(true);
    Send(path);
    line.SetLocalEcho(true);
    Send(path);
    ASSERT_EQ(host.echoes.size(), 3u);
    EXPECT_EQ(host.echoes[0].bytes, "-> [a.b]\n");
    EXPECT_EQ(host.echoes[1].bytes, "-> [" + path + "]\n");
    EXPECT_EQ(host.echoes[2].bytes, data);
    for (const auto& e : host.echoes) {
        EXPECT_EQ(e.colour, 0);
        EXPECT_FALSE(e.received);
    }
}

TEST_F(TransferFixture, EmptyMissingOrCancelledFilesEndSilently)
{
    ui.openAnswer = MakeFile("empty", "");
    transfer.OnSendFile();
    ui.openAnswer = dir.File("missing");
    transfer.OnSendFile();
    ui.openAnswer.reset();
    transfer.OnSendFile();
    host.activeView = false;
    ui.openAnswer = MakeFile("full", "x");
    transfer.OnSendFile();
    EXPECT_TRUE(host.writes.empty());
    EXPECT_TRUE(host.echoes.empty());
    EXPECT_FALSE(ui.visible);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ui.titles.size(), 3u);
}

TEST_F(TransferFixture, WhatIsNoRegularFileIsRefusedAtOnceWithItsName)
{
    // A FIFO with no writer would wait for ever, /dev/zero would never end.
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : { fifo, std::string("/dev/zero"), dir.Path() }) {
        SCOPED_TRACE(path);
        const std::size_t before = ui.Messages().size();
        transfer.SendFile(path);
        EXPECT_FALSE(transfer.Streaming());
        ASSERT_EQ(ui.Messages().size(), before + 1);
        EXPECT_EQ(ui.Messages().back(), path + " cannot be sent: it is not a regular file.");
    }
    EXPECT_TRUE(host.writes.empty());
}

TEST_F(TransferFixture, ALargeFileGoesOutInPiecesAsTheWriterTakesThem)
{
    // 8 MB, while the writer takes nothing: only a bounded part is handed on.
    std::string data(8 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    const std::string path = MakeFile("big.bin", data);
    host.writtenTotal = 0;
    transfer.SendFile(path);
    for (int i = 0; i < 200; ++i) {
        transfer.Pump();
        ::usleep(200);
    }
    EXPECT_TRUE(transfer.Streaming());
    EXPECT_LE(host.queuedTotal, 6 * FileReader::kPieceSize);
    // The writer takes everything: the rest follows, whole and in order.
    host.writtenTotal = UINT64_MAX;
    RunFileSend();
    EXPECT_FALSE(transfer.Streaming());
    EXPECT_TRUE(host.AllWritten() == data);
    EXPECT_EQ(host.forms.front(), EchoForm::FileOpen);
    EXPECT_EQ(host.forms.back(), EchoForm::FileClose);
    EXPECT_EQ(ui.range, static_cast<int>((data.size() + 254) / 255));

    // A piece the device did not take ends the file: nothing follows a gap.
    host.writes.clear();
    host.queuedTotal = host.writtenTotal = 0;
    transfer.SendFile(path);
    for (int i = 0; i < 100 && host.writes.empty(); ++i) {
        transfer.Pump();
        ::usleep(200);
    }
    host.writtenTotal = 1000; // and then it failed: the rest was dropped
    host.dropAll = true;
    RunFileSend();
    EXPECT_FALSE(transfer.Streaming());
    EXPECT_LE(host.writes.size(), 6u);
}

// The file shrinks while it goes out: what was read goes out whole and in order, and the user
// learns how much of the file the device got.
TEST_F(TransferFixture, AFileThatFailsToReadMidwaySaysHowMuchWentOut)
{
    std::string data(32 * FileReader::kPieceSize, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 13);
    const std::string path = MakeFile("shrinks.bin", data);
    host.writtenTotal = 0;
    transfer.SendFile(path);
    for (int i = 0; i < 1000 && host.writes.empty(); ++i) {
        transfer.Pump();
        ::usleep(200);
    }
    ASSERT_FALSE(host.writes.empty());
    ASSERT_EQ(::truncate(path.c_str(), 20 * FileReader::kPieceSize + 10), 0);
    host.writtenTotal = UINT64_MAX;
    RunFileSend();
    EXPECT_FALSE(transfer.Streaming());
    const std::string sent = host.AllWritten();
    EXPECT_LT(sent.size(), data.size());
    EXPECT_TRUE(sent == data.substr(0, sent.size()));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages().back(),
        path
            + " could not be read to its end: the file became shorter while it was sent. Only "
              "its first "
            + std::to_string(sent.size()) + " of " + std::to_string(data.size())
            + " bytes were sent.");
}

TEST_F(TransferFixture, PrinterSendPutsTheHeaderThroughTheTextPath)
{
    // Hex mode does not matter: the header goes as text, with mapping, into the history.
    line.SetHexMode(true);
    host.mapping = test::SimpleMapping({ { "<A>", 'A' } });
    ui.openAnswer = MakeFile("abc.txt", "abc");
    ui.nameAnswer = "P<A>.TXT";
    host.hexData = "unchanged";
    transfer.OnPrinterSendFile();
    RunFileSend();
    EXPECT_EQ(ui.nameDialogInputs, std::vector<std::string> { "abc.txt" });
    const std::string header = "P<A>.TXT,3," + std::to_string(ComputeCrc32("abc")) + "*";
    ASSERT_EQ(host.writes.size(), 2u);
    EXPECT_EQ(host.writes[0], "#T=PA.TXT,3," + std::to_string(ComputeCrc32("abc")) + "*");
    EXPECT_EQ(host.writes[1], "abc");
    EXPECT_EQ(line.History()[0], (HistoryEntry { "#T=" + header, false }));
    EXPECT_EQ(host.inputText, "");
    EXPECT_EQ(host.hexData, "unchanged");

    // The plain send command afterwards sends no header.
    ui.openAnswer = MakeFile("abc.txt", "abc");
    transfer.OnSendFile();
    RunFileSend();
    EXPECT_EQ(host.writes.size(), 3u);

    // Cancelling the name dialog sends nothing.
    ui.nameAnswer.reset();
    transfer.OnPrinterSendFile();
    RunFileSend();
    EXPECT_EQ(host.writes.size(), 3u);
}

TEST_F(TransferFixture, PrinterReceiveRequestsAndReportsTheResult)
{
    ui.nameAnswer = "DIR\\SUB\\F.BIN";
    ui.saveAnswer = dir.File("local.bin");
    transfer.OnPrinterReceiveFile();
    EXPECT_EQ(ui.nameDialogInputs, std::vector<std::string> { "" });
    // The printer is asked for the full name, but the save dialog proposes just the part after the
    // last backslash.
    EXPECT_EQ(ui.proposals, std::vector<std::string> { "F.BIN" });
    EXPECT_EQ(ui.titles.at(0), "Receive file...");
    EXPECT_EQ(host.writes, std::vector<std::string> { "#G=DIR\\SUB\\F.BIN*" });
    ASSERT_TRUE(transfer.Receiver().IsActive());

    // The announced length 2 and the CRC both fit "hi", so the transfer completes within this one
    // block.
    transfer.Receiver().ReceivePrinterData(
        "#T=F.BIN,2," + std::to_string(ComputeCrc32("hi")) + "*hi");
    EXPECT_EQ(ui.done, std::vector<bool> { true });
    // The recorder only notes the result, so the test calls the handler itself, once for each
    // outcome. The second message still names the file, so the path outlives the first report.
    transfer.OnPrinterFileDone(true);
    transfer.OnPrinterFileDone(false);
    EXPECT_EQ(ui.Messages(),
        (std::vector<std::string> {
            "File [" + dir.File("local.bin") + "] has been received successfully!",
            "Bad CRC checksum while transferring file [" + dir.File("local.bin") + "]!" }));

    // Cancel in either dialog arms nothing and sends nothing.
    ui.saveAnswer.reset();
    transfer.OnPrinterReceiveFile();
    ui.nameAnswer.reset();
    transfer.OnPrinterReceiveFile();
    EXPECT_EQ(host.writes.size(), 1u);
    EXPECT_FALSE(transfer.Receiver().IsActive());
}

TEST_F(TransferFixture, ZeroChunksShowNoProgress)
{
    transfer.StartSendProgress(0);
    EXPECT_FALSE(ui.visible);
    transfer.TickSendProgress();
    EXPECT_EQ(ui.position, -1);
}
