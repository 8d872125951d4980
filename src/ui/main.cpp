#include "COmbrelApp.h"

int main(int argc, char** argv)
{
    // --help, --version and --list-ports need no window system: answered before any GUI object
    // exists, since creating the application already needs a display.
    if (const auto status
        = ombrel::AnswerWithoutWindow(ombrel::ParseCommandLine(ombrel::ArgumentsOf(argc, argv))))
        return *status;
    ombrel::COmbrelApp app(argc, argv);
    if (!app.InitInstance())
        return app.ExitCode();
    return app.exec();
}
