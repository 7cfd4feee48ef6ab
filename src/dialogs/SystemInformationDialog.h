#pragma once

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QPushButton;
class LanguageCatalogue;

// The about window: title, version, copyright and facts about this computer.
class SystemInformationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SystemInformationDialog(QWidget *parent = nullptr);

    // The first year of the copyright range; 0 shows the notice as it stands.
    int firstCreateYear = 0;

    // Fills the window: texts, facts and folders (the program folder and the data folder).
    void fill(const QString &programFolder, const QString &dataFolder, LanguageCatalogue *catalogue = nullptr);

    // Each character's code raised by its position (1-based).
    static QString unscrambleText(const QString &s);
    // The copyright notice with the first year put in after its 12th character.
    static QString copyrightNotice(int firstCreateYear);
    // The path shortened with "..." to the label's width in its parent's font.
    static QString compactPathToLabel(const QLabel *label, const QString &path);

    // Element 0 the caption, element 1 the value.
    using LabelPair = std::array<QLabel *, 2>;
    LabelPair systemVersionLabels{}, processorLabels{}, totalMemoryLabels{}, freeMemoryLabels{}, totalSwapLabels{},
        usedMemoryLabels{}, currentFolderLabels{}, programFolderLabels{}, dataFolderLabels{};
    LabelPair titleLabels{}, copyrightLabels{};
    QLabel *versionLabel = nullptr;
    QLabel *iconLabel = nullptr;
    std::array<QFrame *, 2> separators{};
    QPushButton *okButton = nullptr;

private:
    void packFacts();
    void setFolderLabel(QLabel *label, const QString &path);
};
