#include <gtest/gtest.h>

#include <QCoreApplication>

// QJSEngine wants an application object on its thread.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
