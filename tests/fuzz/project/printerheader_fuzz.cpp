// Feeds arbitrary replies of the printer device to the receiver, split into blocks at the
// offsets the first input byte chooses, and checks that only the chosen target is ever written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "send/CPrinterReceiver.h"

namespace {

struct NullHost : ombrel::IPrinterReceiveHost {
    void Beep() override { }
    void PostPrinterFileDone(bool) override { }
};

const std::string& Target()
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        return std::string(base && *base ? base : "/tmp") + "/printerheader_fuzz."
            + std::to_string(getpid());
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    NullHost host;
    ombrel::CPrinterReceiver rx(host);
    rx.Arm(Target());
    const std::size_t step = 1 + data[0] % 17;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!rest.empty()) {
        const std::size_t n = std::min(step, rest.size());
        rx.ReceivePrinterData(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    if (rx.Remaining() < 0)
        std::abort();
    struct stat st { };
    if (::stat(Target().c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) > size)
        std::abort();
    ::unlink(Target().c_str());
    return 0;
}
