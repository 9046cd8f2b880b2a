// The starter's one window: a picture and five buttons that start the CD's
// introduction, tutorial and installer or open two of its folders.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;

class TKexel : public QWidget {
    Q_OBJECT
public:
    // programFolder: the folder the starter lies in; every path is taken relative to it.
    explicit TKexel(const QString& programFolder, QWidget* parent = nullptr);

    const QString introTitle = QStringLiteral("Kexel Introduction");
    const QString introProgram = QStringLiteral("Introduction/kxIntro");
    const QString introMissing =
        QStringLiteral("Error: The introduction package appears to be missing from this CD-ROM.");
    const QString tutorTitle = QStringLiteral("Kexel Tutor");
    const QString tutorProgram = QStringLiteral("Tutorial/kxTutor");
    const QString tutorMissing =
        QStringLiteral("Error: The tutorial package appears to be missing from this CD-ROM.");
    const QString installerProgram = QStringLiteral("Installer/KXSetup");
    const QString installerMissing =
        QStringLiteral("Error: The Kexel Installer appears to be missing from this CD-ROM.");
    const QString documentsFolder = QStringLiteral("Documents");
    const QString installersFolder = QStringLiteral("Installer");
    // The artwork lies beside the starter.
    static constexpr const char* pictureFile = "kxstart.png";

    QLabel* Image1;
    QToolButton* SpeedButton1;
    QToolButton* InstallKX;
    QToolButton* StartTutorial;
    QToolButton* OpenDocs;
    QToolButton* Other;

    void StartIntro();
    void StartTutorialClick();
    void InstallKXClick();
    void OpenDocsFolder();
    void OtherInstallerOpen();

    // Test hook: while set, the error messages are appended here instead of
    // being shown in a modal box.
    static QStringList* recordedMessages;

private:
    QToolButton* addButton(const QString& name, const QString& caption, QRect geometry,
                           void (TKexel::*handler)());
    void startOrRaise(const QString& title, const QString& program, const QString& missing);
    // Starts the program without waiting; false when it is missing or cannot be run.
    bool launch(const QString& program) const;
    void openFolder(const QString& folder) const;
    void showMessage(const QString& text);

    QString folder; // ends with "/"
};
