// Shared main for the widget tests: a real QApplication on the offscreen
// platform, with QStandardPaths in test mode so no test touches the user's
// settings or folders.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KexelTest");
    QApplication::setApplicationName("KXXTest");
    return RUN_ALL_TESTS();
}
