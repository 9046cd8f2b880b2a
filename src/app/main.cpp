// KXX: one player per user. A later start hands its command line to the
// running player and ends; the first start creates the windows and runs.
#include "shell/shellrequest.h"
#include "shell/ui/fonts.h"
#include "shell/ui/mainform.h"
#include "shell/ui/singleinstance.h"
#include "shell/ui/windows.h"

#include <QApplication>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("DravelKexelEx"));
    QApplication::setApplicationName(QStringLiteral("KXX"));
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    kx::SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        instance.sendToPrimary(QByteArray::fromStdString(kx::composeHandOff(arguments, here)));
        return 0;
    }

    kx::installFontSubstitutes();
    kx::PlayerWindows windows = kx::createWindows(arguments);
    TMainForm* mainForm = windows.mainForm.get();
    QObject::connect(&instance, &kx::SingleInstance::handOffReceived, mainForm,
                     [mainForm](const QByteArray& text) { mainForm->handleHandOff(text.toStdString()); });
    mainForm->show();
    const int code = app.exec();
    return mainForm->exitRequested() ? 0 : code;
}
