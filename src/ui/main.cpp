#include "COmbrelApp.h"

int main(int argc, char** argv)
{
    ombrel::COmbrelApp app(argc, argv);
    if (!app.InitInstance())
        return app.ExitCode();
    return app.exec();
}
