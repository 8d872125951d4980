#include "COmbrelApp.h"
#include "channels/SerialPorts.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Listing the ports needs no window system: answered before the application starts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list-ports") == 0) {
            for (const auto& port : ombrel::ListSerialPorts())
                std::printf("%s\n", port.ListLine().c_str());
            return 0;
        }
    }
    ombrel::COmbrelApp app(argc, argv);
    if (!app.InitInstance())
        return app.ExitCode();
    return app.exec();
}
