// Shared main for the widget tests: a real QApplication on the offscreen
// platform, with QStandardPaths in test mode so no test touches the user's
// settings, state or folders, and a temporary folder of its own so that test programs
// run side by side never empty each other's work folder.
#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kxuitest-XXXXXX").string();
    const char* privateTemp = ::mkdtemp(pattern.data());
    if (privateTemp) {
        qputenv("TMPDIR", privateTemp);
        // Answer journals go to the state folder; never the user's own.
        qputenv("XDG_STATE_HOME", QByteArray(privateTemp) + "/state");
    }
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName("KexelTest");
        QApplication::setApplicationName("KXXTest");
        result = RUN_ALL_TESTS();
    }
    if (privateTemp) std::filesystem::remove_all(privateTemp, error);
    return result;
}
