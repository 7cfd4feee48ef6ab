#pragma once

#include "notesdb/Note.h"

#include <QList>
#include <QScrollArea>
#include <QSet>
#include <QVector>

#include <memory>

class DrawingCache;
class DrawnPanel;
class PropertyBag;

// The wall of folders: one folder a note, copies of the designed first one,
// laid out in rows across the visible width, walked with the arrow keys and
// scrolled with a bar that stands over the folders' right edge. A folder
// carries its note's number; a click (or Space) asks for that folder's note.
class FolderWall : public QScrollArea
{
    Q_OBJECT
public:
    explicit FolderWall(QWidget *parent = nullptr);
    ~FolderWall() override;
    // A row of the designed fourteen folders: the scroll area's own hint measures
    // lines of the application's font, which loaded that font for the first
    // frame only to size a window whose size is set anyway.
    QSize sizeHint() const override;

    // Designed values of the first folder, which every new folder copies.
    static PropertyBag designedFolder();

    // Element 0 is designed; showing notes makes the others.
    DrawnPanel *folder(int index) const { return index >= 0 && index < m_folders.size() ? m_folders.at(index) : nullptr; }
    int count() const { return static_cast<int>(m_folders.size()); }
    // The folders that show a note, and how many stand in a row.
    int shownCount() const;
    int foldersPerRow() const;
    // Gives a folder the keyboard focus and brings it into view.
    void focusFolder(int index);
    // The number of the note a folder shows (its tag), 0 for none.
    int noteAt(int index) const;
    // The folder of a note, -1 for none.
    int indexOfNote(int number) const;

    // Shows the folders read from the notes file, making as many as needed.
    void showFolders(const QList<NoteFolder> &folders);
    // Shows a note's title and tip on its folder.
    void showNoteFolder(const NoteFolder &values);
    // Sets only what differs: the other folders are not even repainted.
    void showChangedFolders(const QList<NoteFolder> &folders);
    // Lays the folders out in rows across the wall's visible width.
    void layoutFolders();
    // Draws the folders in view now, so that the wall's next paint only shows
    // them: a start draws them while the window manager frames the window.
    void drawFoldersInView();
    // Folders drawn ahead that the window's frame then hid keep no drawing.
    void letGoOfFoldersOutOfView();

    // Find: the folders not in matches dim (none while not searching), and current is marked and brought into view.
    void dimAllBut(const QSet<int> &matches, bool searching);
    void markCurrent(int index);

signals:
    // A folder was clicked, or Space pressed on it: the note it shows.
    void noteClicked(int number);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    DrawnPanel *makeFolder(int index);
    void loadFolder(int index);
    void showFolder(int index, const NoteFolder &values);
    void folderKey(int index, int &keyCode, int shift);
    void placeScrollBar();

    QWidget *m_surface = nullptr;
    QVector<DrawnPanel *> m_folders;
    QVector<int> m_numbers;  // the note each folder was given, in step with m_folders
    std::unique_ptr<DrawnPanel> m_folderDesign;
    // The folders' backdrops and caption widths, drawn and measured once for all of them.
    std::shared_ptr<DrawingCache> m_drawings;
};
