// The wall of folders: the designed first folder and its copies, their
// layout in rows, walking them with the keys, and what Find shows on them.
#include "app/FolderWall.h"

#include "app/WallAccessible.h"
#include "controls/DrawingCache.h"
#include "controls/DrawnPanel.h"
#include "controls/EventCodes.h"
#include "controls/PropertyBag.h"
#include "notesdb/NotesDatabase.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QAccessible>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QScrollBar>

namespace {
// Folder size and caption bounds in twips, converted with Twips::toPixels; the caption area is
// inset by kCaptionAreaInset on its left and top.
constexpr int kFolderLeft = 0;
constexpr int kFolderTop = 0;
constexpr int kFolderWidth = 675;
constexpr int kFolderHeight = 2265;
constexpr int kCaptionAreaInset = 85;
constexpr int kCaptionAreaBottom = 1610;
// The bit of the shift argument that folderKey tests for Ctrl.
constexpr int kShiftCtrl = 2;
// The opacity given to folders that do not match a search.
constexpr double kDimmed = 0.25;
constexpr int kNoTag = -1;  // a folder never given a note
}

// One DrawingCache is shared by every folder made by makeFolder.
FolderWall::FolderWall(QWidget *parent) : QScrollArea(parent), m_drawings(std::make_shared<DrawingCache>())
{
    setObjectName(QStringLiteral("Wall"));
    WallAccessible::install();
    setFrameShape(QFrame::NoFrame);
    // However narrow the window, the rows follow it.
    setMinimumSize(1, 1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar stands over the folders' right edge instead of taking their
    // width, so the rows keep the designed window's fourteen folders; it shows
    // whenever not every folder is in view.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *bar = new QScrollBar(Qt::Vertical, this);
    bar->setObjectName(QStringLiteral("WallScrollBar"));
    bar->hide();
    QScrollBar *inner = verticalScrollBar();
    // The overlay copies the inner bar's range and steps and shows only when there is something to
    // scroll.
    connect(inner, &QScrollBar::rangeChanged, bar, [this, bar, inner](int min, int max) {
        bar->setRange(min, max);
        bar->setPageStep(inner->pageStep());
        bar->setSingleStep(inner->singleStep());
        bar->setVisible(max > min);
        placeScrollBar();
    });
    // The two bars are linked both ways; setValue with an unchanged value emits nothing, so the
    // link does not loop.
    connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    m_surface = new QWidget;
    m_surface->setObjectName(QStringLiteral("WallSurface"));
    setWidget(m_surface);
    // Folder 0 always exists and starts without a note, tagged kNoTag.
    m_folders.append(makeFolder(0));
    m_numbers.append(kNoTag);
    m_folders.first()->show();
}

FolderWall::~FolderWall() = default;

QSize FolderWall::sizeHint() const
{
    constexpr int kFoldersInARow = 14;
    // The hint is fourteen folders wide and one folder tall.
    return Twips::toPixels(QRect(0, 0, kFoldersInARow * kFolderWidth, kFolderHeight)).size();
}

PropertyBag FolderWall::designedFolder()
{
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("GradientColor2"), SystemColors::kButtonShadow);
    bag.writeProperty(QStringLiteral("BevelIntensity"), 10);
    bag.writeProperty(QStringLiteral("CaptionAreaBackColor"), qint64(0xC0FFFF));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    bag.writeProperty(QStringLiteral("Font"), font);
    bag.writeProperty(QStringLiteral("ForeColor"), SystemColors::kGreyText);
    bag.writeProperty(QStringLiteral("ControlStyle"), 1);
    // A user's title is shown as typed, and a long one ends with "…".
    bag.writeProperty(QStringLiteral("UseMnemonic"), false);
    bag.writeProperty(QStringLiteral("WordEllipsis"), true);
    return bag;
}

DrawnPanel *FolderWall::makeFolder(int index)
{
    if (!m_folderDesign) {
        // One design for all 88, read once and copied as plain values: never shown itself.
        m_folderDesign = std::make_unique<DrawnPanel>();
        m_folderDesign->readProperties(designedFolder());
    }
    auto *folder = new DrawnPanel(m_surface, *m_folderDesign);
    folder->setObjectName(QStringLiteral("Folder"));
    folder->setArrayIndex(index);
    folder->shareDrawings(m_drawings);
    folder->setGeometry(Twips::toPixels(QRect(kFolderLeft, kFolderTop, kFolderWidth, kFolderHeight)));
    // The note is looked up at click time, so a number set later by showFolder is the one
    // reported.
    connect(folder, &DrawnPanel::click, this, [this, index] { emit noteClicked(noteAt(index)); });
    // The filter lets eventFilter announce focus moves to screen readers.
    folder->installEventFilter(this);
    connect(folder, &DrawnPanel::keyDown, this, [this, index](int &keyCode, int &shift) { folderKey(index, keyCode, shift); });
    return folder;
}

void FolderWall::loadFolder(int index)
{
    // The list grows to index + 1 folders, never shrinks, and each new folder starts hidden with
    // no note.
    while (m_folders.size() <= index) {
        DrawnPanel *folder = makeFolder(static_cast<int>(m_folders.size()));
        folder->hide();
        m_folders.append(folder);
        m_numbers.append(kNoTag);
    }
    layoutFolders();
}

void FolderWall::showFolder(int index, const NoteFolder &values)
{
    DrawnPanel *f = m_folders.at(index);
    f->setCaption(values.title);
    f->setToolTip(values.toolTip);
    f->setAccessibleDescription(values.toolTip);
    // Recording the number is what lets noteAt, indexOfNote and showChangedFolders find this
    // folder.
    m_numbers[index] = values.number;
}

void FolderWall::showFolders(const QList<NoteFolder> &folders)
{
    // Showing is capped at kMaxFolders. Three folders call loadFolder(2); a single folder uses the
    // one made by the constructor.
    const int count = static_cast<int>(std::min<qsizetype>(folders.size(), NotesDatabase::kMaxFolders));
    if (count > 1)
        loadFolder(count - 1);
    for (int n = 0; n < count; ++n) {
        DrawnPanel *f = folder(n);
        const NoteFolder &values = folders.at(n);
        // The caption area of a note folder: a small serif face in the folder's upper part.
        QFont font = f->controlFont();
        font.setFamilies({QStringLiteral("MS Serif")});
        font.setPointSizeF(7);
        f->setControlFont(font);
        // The width is converted back to twips so that the caption area runs from the inset to the
        // folder's right edge.
        const int width = Twips::fromPixels(f->geometry()).width();
        f->setCaptionAreaLeft(kCaptionAreaInset);
        f->setCaptionAreaTop(kCaptionAreaInset);
        f->setCaptionAreaWidth(width - kCaptionAreaInset);
        f->setCaptionAreaHeight(kCaptionAreaBottom - kCaptionAreaInset);
        f->setCaptionAreaVisible(true);
        f->setCaptionAreaActivated(true);
        // A negative colour leaves the folder's current colour in place.
        if (values.backColor >= 0)
            f->setBackColor(values.backColor);
        if (values.foreColor >= 0)
            f->setForeColor(values.foreColor);
        showFolder(n, values);
        f->setVisible(true);
    }
}

void FolderWall::showChangedFolders(const QList<NoteFolder> &folders)
{
    // Only what differs is set: the other folders are not even repainted.
    for (const NoteFolder &values : folders) {
        // Only a folder that was given this number: one never shown has none.
        if (const int index = static_cast<int>(m_numbers.indexOf(values.number)); index >= 0) {
            DrawnPanel *f = m_folders.at(index);
            // The caption and tooltip are set only when one of them differs, which avoids
            // repainting.
            if (f->caption() != values.title || f->toolTip() != values.toolTip)
                showFolder(index, values);
            if (values.backColor >= 0 && f->backColor() != values.backColor)
                f->setBackColor(values.backColor);
            if (values.foreColor >= 0 && f->foreColor() != values.foreColor)
                f->setForeColor(values.foreColor);
        }
    }
}

void FolderWall::layoutFolders()
{
    if (m_folders.isEmpty())
        return;
    const DrawnPanel *first = m_folders.first();
    const int w = first->width();
    const int h = first->height();
    // The visible width of the wall: its rows follow the window.
    const int innerWidth = viewport()->width();
    // Starting one width to the left places the first folder at its own x on the first pass. Each
    // later folder goes one width further right, and a new row starts when the next folder would
    // pass the viewport. With w = 45 and a width of 100, folders land at x 0 and 45, and the third
    // starts row two.
    int x = first->x() - w;
    int y = 0;
    for (DrawnPanel *folder : std::as_const(m_folders)) {
        if (x + 2 * w > innerWidth) {
            x = 0;
            y += h;
        } else {
            x += w;
        }
        folder->move(x, y);
    }
    // Rows below the window are reached by scrolling.
    m_surface->resize(innerWidth, y + h);
}

void FolderWall::drawFoldersInView()
{
    // Only folders with some visible region draw their pending work; the next method releases the
    // drawings of the rest.
    for (DrawnPanel *folder : std::as_const(m_folders))
        if (!folder->visibleRegion().isEmpty())
            folder->drawPending();
}

void FolderWall::letGoOfFoldersOutOfView()
{
    for (DrawnPanel *folder : std::as_const(m_folders))
        if (folder->visibleRegion().isEmpty())
            folder->letGoOfDrawing();
}

int FolderWall::noteAt(int index) const
{
    // Both kNoTag and an index outside the list become 0 through the max.
    return std::max(0, m_numbers.value(index, kNoTag));
}

int FolderWall::indexOfNote(int number) const
{
    for (int n = 0; n < m_numbers.size(); ++n)
        if (noteAt(n) == number)
            return n;
    // -1 when no folder holds that number.
    return -1;
}

void FolderWall::showNoteFolder(const NoteFolder &values)
{
    if (const int index = indexOfNote(values.number); index >= 0)
        showFolder(index, values);
}

void FolderWall::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Resizing the wall moves the overlay bar; a resize of the viewport also lays the rows out
    // again.
    placeScrollBar();
}

bool FolderWall::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        placeScrollBar();
        layoutFolders();
    }
    return QScrollArea::viewportEvent(event);
}

void FolderWall::folderKey(int index, int &keyCode, int shift)
{
    // Arrow, Home, End and page keys walk the wall; Space opens like Enter does.
    const DrawnPanel *f = folder(index);
    if (!f)
        return;
    // Folders per row and rows in view both come from the viewport, never less than 1: a 700-pixel
    // viewport with 45-pixel folders gives 15 per row.
    const int perRow = std::max(1, viewport()->width() / std::max(1, f->width()));
    const int rowsInView = std::max(1, viewport()->height() / std::max(1, f->height()));
    // last is the highest index whose folder is not hidden.
    int last = 0;
    for (int n = 0; n < m_folders.size(); ++n)
        if (!m_folders.at(n)->isHidden())
            last = n;
    const bool ctrl = shift & kShiftCtrl;
    int target = -1;
    switch (keyCode) {
    case KeyCode::kLeft: target = index - 1; break;
    case KeyCode::kRight: target = index + 1; break;
    case KeyCode::kUp: target = index - perRow; break;
    case KeyCode::kDown: target = index + perRow; break;
    case KeyCode::kHome: target = ctrl ? 0 : index - index % perRow; break;
    // End goes to the end of the row, clamped to last; Ctrl+End goes straight to last.
    case KeyCode::kEnd: target = ctrl ? last : std::min(last, index - index % perRow + perRow - 1); break;
    // PageUp stops at the top row of the same column: with 15 per row, index 20 and 3 rows in
    // view, max(5, -25) gives 5.
    case KeyCode::kPageUp: target = std::max(index % perRow, index - perRow * rowsInView); break;
    case KeyCode::kPageDown: {
        // With 15 per row, last 40 and 3 rows, index 20 gives 65, then 50, then 35. From index 35
        // the steps fall back to 35, which is not past the index, so the target becomes last.
        target = index + perRow * rowsInView;
        // The last row, in the same column where it has one, else the last folder.
        while (target > last)
            target -= perRow;
        if (target <= index)
            target = last;
        break;
    }
    case KeyCode::kSpace:
        // Setting keyCode to 0 through the reference marks the key as handled.
        keyCode = 0;
        emit noteClicked(noteAt(index));
        return;
    default: return;
    }
    // Walking keys are consumed even when the target is missing or hidden and focus stays put.
    keyCode = 0;
    if (DrawnPanel *next = folder(target); next && !next->isHidden())
        focusFolder(target);
}

void FolderWall::focusFolder(int index)
{
    DrawnPanel *f = folder(index);
    if (!f || f->isHidden())
        return;
    f->setFocus(Qt::TabFocusReason);
    // Scrolls the folder into view with no margin.
    ensureWidgetVisible(f, 0, 0);
}

bool FolderWall::eventFilter(QObject *watched, QEvent *event)
{
    // The focused folder is the wall's selected cell: a screen reader hears the move.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && QAccessible::isActive()) {
        QAccessibleEvent selection(watched, event->type() == QEvent::FocusIn ? QAccessible::SelectionAdd
                                                                              : QAccessible::SelectionRemove);
        QAccessible::updateAccessibility(&selection);
    }
    return QScrollArea::eventFilter(watched, event);
}

int FolderWall::shownCount() const
{
    int shown = 0;
    // Counting stops at the first hidden folder.
    while (shown < m_folders.size() && !m_folders.at(shown)->isHidden())
        ++shown;
    return shown;
}

int FolderWall::foldersPerRow() const
{
    int perRow = 1;
    // A row is the run of folders that share the first folder's y.
    while (perRow < m_folders.size() && m_folders.at(perRow)->y() == m_folders.first()->y())
        ++perRow;
    return perRow;
}

void FolderWall::placeScrollBar()
{
    // Finds the overlay bar made in the constructor by its object name.
    auto *bar = findChild<QScrollBar *>(QStringLiteral("WallScrollBar"));
    if (!bar)
        return;
    const int barWidth = bar->sizeHint().width();
    // The bar covers the full height at the right edge and is raised above the viewport.
    bar->setGeometry(width() - barWidth, 0, barWidth, height());
    bar->raise();
}

void FolderWall::dimAllBut(const QSet<int> &matches, bool searching)
{
    // The matches stay as they are, the others dim; an empty search shows every folder.
    for (int n = 0; n < m_folders.size(); ++n) {
        DrawnPanel *f = m_folders.at(n);
        const bool dim = searching && !matches.contains(n);
        // An effect is created or removed only when a folder's dim state changes. The effect is
        // parented to the folder, and setting nullptr deletes it.
        if (dim && !f->graphicsEffect()) {
            auto *effect = new QGraphicsOpacityEffect(f);
            effect->setOpacity(kDimmed);
            f->setGraphicsEffect(effect);
        } else if (!dim && f->graphicsEffect()) {
            f->setGraphicsEffect(nullptr);
        }
    }
}

void FolderWall::markCurrent(int index)
{
    // At most one folder is marked, and none when index is -1. The marked folder is scrolled into
    // view.
    for (int n = 0; n < m_folders.size(); ++n)
        m_folders.at(n)->setMarked(n == index);
    if (DrawnPanel *f = folder(index))
        ensureWidgetVisible(f, 0, 0);
}
