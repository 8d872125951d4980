#include "COmbrelApp.h"

int main(int argc, char** argv)
{
    ombrel::COmbrelApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.exec();
}
