#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Never touch the real user's folders: data, configuration and home go to a throw-away folder.
    TestEnvironment::redirectUserFolders();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    const int result = RUN_ALL_TESTS();
    TestEnvironment::cleanUp();
    return result;
}
