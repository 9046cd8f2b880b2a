// The About window: two picture pages (the splash picture with the version
// lines, then the credits), each click moving on; also the start-up splash.
#pragma once

#include <QDialog>
#include <filesystem>

class QLabel;
class QStackedWidget;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // programFolder may hold "logoX.jpg", which replaces the splash picture.
    explicit TAboutBox(const std::filesystem::path& programFolder, QWidget* parent = nullptr);

    void setVersionTexts(const QString& version, const QString& registration);
    // Without border, not modal, drawn at once.
    void showAsSplash();
    // Closes the splash and gives the window its dialog border back.
    void endSplash();
    bool isSplash() const { return splash; }

    // Next page, or back to the first page and closed after the last.
    void PageControl1MouseUp();
    int currentPage() const;

    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Splash = nullptr;
    QLabel* Credits = nullptr;
    QLabel* Version = nullptr;
    QLabel* regDisplay = nullptr;
    QWidget* CoverShape1 = nullptr;
    QWidget* CoverShape2 = nullptr;
    bool logoLoaded = false; // "logoX.jpg" replaced the built-in picture

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDialogBorder(bool on);
    bool splash = false;
};
