// Save steps of the settings file on files of several sizes, and the memory a read of a large
// file costs. Figures only: nothing here asserts a time.
//
//   settings_save_bench [--dir D] [--one-by-one]
//
// --one-by-one also times the 4096-address save as single writes (each one reads, rewrites and
// syncs the whole file), on the small files only.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "gateways/varion/VarionSettingsStore.h"
#include "platform/ProfileFile.h"

namespace {

using namespace ombrel;
using Clock = std::chrono::steady_clock;

/// A settings file of about `bytes` bytes: the usual sections, then connection sets of four
/// keys each (about 74 bytes a set).
std::string MakeFile(std::size_t bytes)
{
    std::string text
        = "[Com]\r\nUseSerial=1\r\nPort=1\r\nBaud=19200\r\n\r\n[Display]\r\nFontSize=12\r\n"
          "\r\n[GAS]\r\n1=5\r\n\r\n";
    for (int n = 0; text.size() < bytes; ++n) {
        text += "[SETS_set" + std::to_string(n) + "]\r\nCom_UseSerial=1\r\nCom_Port=3\r\n"
            + "Net_IPAdr=127.0.0.1\r\nNet_PortNum=9100\r\n";
    }
    return text;
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

double Millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

/// The best of `runs` runs of `step` on a fresh copy of `text`, in ms.
double Best(const std::string& path, const std::string& text, int runs,
    const std::function<void(ProfileFile&)>& step)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        Write(path, text);
        ProfileFile file(path);
        const auto start = Clock::now();
        step(file);
        best = std::min(best, Millis(Clock::now() - start));
    }
    return best;
}

VarionSettings FullTable()
{
    VarionSettings s;
    for (int i = 0; !s.rows.Full(); ++i)
        (void)s.rows.Insert(VarionAddressEntry::FromStored(((i + 1) << 16) | 0x0101));
    return s;
}

long KiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    }
    return -1;
}

/// Peak memory growth of a process that reads the whole file as the program's start does.
long ReadPeakKiB(const std::string& path)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const long before = KiB("VmRSS:");
        SettingsRecord record;
        std::array<std::string, 12> captions;
        ProfileFile file(path);
        SettingsStore store(file);
        (void)store.LoadSettings(record, captions);
        (void)store.ListConnectionSets();
        const long grown = KiB("VmHWM:") - before;
        ::_exit(::write(fds[1], &grown, sizeof grown) == sizeof grown ? 0 : 1);
    }
    ::close(fds[1]);
    long grown = -1;
    if (::read(fds[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return grown;
}

} // namespace

int main(int argc, char** argv)
{
    // A fixed threshold: otherwise glibc serves the large buffers of later runs from heap pages
    // that earlier runs left resident, and the read's growth would not show.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    std::string dir = "/tmp";
    bool oneByOne = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--one-by-one")
            oneByOne = true;
    }
    const std::string path = dir + "/settings_save_bench.INI";
    const VarionSettings table = FullTable();
    ActiveSettings active;
    active.set.IPAdr = "127.0.0.1";
    SettingsRecord record;

    std::printf("| file | 4096-address save | settings dialog OK | closing writes | 4096 single "
                "writes |\n");
    std::printf("| --- | --- | --- | --- | --- |\n");
    for (std::size_t size : { std::size_t(200), std::size_t(200) << 10, std::size_t(7400) << 10 }) {
        const std::string text = MakeFile(size);
        const int runs = size > (1u << 20) ? 3 : 10;
        const double gas
            = Best(path, text, runs, [&](ProfileFile& f) { SaveVarionSettings(f, table); });
        const double ok = Best(path, text, runs,
            [&](ProfileFile& f) { SettingsStore(f).WriteActiveSettings("lab", active, record); });
        const double close = Best(path, text, runs,
            [&](ProfileFile& f) { SettingsStore(f).WriteWindowState(true, false); });
        std::string single = "-";
        if (oneByOne && size <= (200u << 10)) {
            const double ms = Best(path, text, 1, [&](ProfileFile& f) {
                for (const auto& w : VarionSaveWrites(table))
                    (void)f.WriteString(w.section, w.key, w.value);
            });
            single = std::to_string(static_cast<long>(ms)) + " ms";
        }
        std::printf("| %.1f KB | %.1f ms | %.1f ms | %.1f ms | %s |\n", text.size() / 1024.0, gas,
            ok, close, single.c_str());
    }

    std::printf("\n| file | peak memory growth of the start-up read |\n| --- | --- |\n");
    for (std::size_t mb : { std::size_t(7), std::size_t(99) }) {
        Write(path, MakeFile(mb << 20));
        const long kib = ReadPeakKiB(path);
        std::printf("| %zu MB | %.1f MB (%.2f x the file) |\n", mb, kib / 1024.0,
            kib / 1024.0 / static_cast<double>(mb));
    }
    std::remove(path.c_str());
    return 0;
}
