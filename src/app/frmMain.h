#pragma once

#include "StartupEnvironment.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>

class frmTitel;

// The main window: runs start-up when loaded and shut-down when closed.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    // Designed inner size in twips.
    static constexpr int kDesignedWidth = 9480;
    static constexpr int kDesignedHeight = 6810;

    explicit frmMain(StartupEnvironment environment = StartupEnvironment::fromApplication(),
                     QWidget *parent = nullptr);
    ~frmMain() override;

    // The start-up sequence. False when another instance already runs: this
    // process should then end without showing anything.
    bool Form_Load();

    // Shows the window as placed by start-up (maximised when stored so).
    void ShowStartupWindow();

    QString SettingsFile() const { return m_settingsFile; }
    QString ProgramFolder() const { return m_programFolder; }
    QString BaseName() const { return m_baseName; }
    QString DataFolder() const { return m_dataFolder; }
    // The database start-up chose: the command line's, or the default one.
    QString DatabasePath() const { return m_databasePath; }

    bool Busy = false;
    int ActiveFolder = 0;

    // Text of the active language for a message number; English until a
    // language catalogue is loaded.
    QString GetResourceString(int number, const QString &english) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void InitApplication();
    void ApplyStoredPlacement();
    void CenterAtDesignedSize();
    void Form_QueryUnload();

    StartupEnvironment m_environment;
    QString m_programFolder;
    QString m_baseName;
    QString m_settingsFile;
    QString m_dataFolder;
    QString m_databasePath;
    QRect m_placedOuter;  // outer rectangle start-up placed the window at
    bool m_startMaximised = false;
    bool m_shutDown = false;
    QPointer<frmTitel> m_titel;
};
