// The main window's wall of folders: the designed first folder and its
// copies, their layout in rows, and the folder click.
#include "frmMain.h"

#include "Panel.h"
#include "frmFileInfo.h"
#include "PropertyBag.h"
#include "Twips.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

namespace {
// The folder's designed rectangle in twips. makeFolder converts it to pixels, and LayoutFolders
// then takes every folder's spacing from the first folder's pixel size.
constexpr int kFolderLeft = 0;
constexpr int kFolderTop = 0;
constexpr int kFolderWidth = 675;
constexpr int kFolderHeight = 2265;
// The interval, in milliseconds, at which a held-back folder click checks Busy() again.
constexpr int kBusyRetryMs = 50;
// The key codes folderKey compares with the keyCode that a Panel reports.
constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeySpace = 32;

// The wall's scroll bar floats over the folders instead of taking their
// width, so the rows keep the designed window's fourteen folders.
class FloatingScrollBars : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Answering 1 to SH_ScrollBar_Transient reports transient scroll bars, which Qt scroll areas
    // draw over the viewport rather than beside it. Every other hint goes to the wrapped style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}

// Builds a new bag on each call that holds the designed values for the six properties written
// here. Every folder reads its look from this bag.
PropertyBag frmMain::DesignedFolder()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("GradientColor2"), qint64(0x80000010));
    bag.WriteProperty(QStringLiteral("BevelIntensity"), 10);
    bag.WriteProperty(QStringLiteral("CaptionAreaBackColor"), qint64(0xC0FFFF));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    bag.WriteProperty(QStringLiteral("Font"), font);
    bag.WriteProperty(QStringLiteral("ForeColor"), qint64(0x80000011));
    bag.WriteProperty(QStringLiteral("ControlStyle"), 1);
    return bag;
}

void frmMain::buildWall()
{
    m_wall = new QScrollArea(this);
    m_wall->setObjectName(QStringLiteral("Wall"));
    m_wall->setFrameShape(QFrame::NoFrame);
    // However narrow the window, the rows follow it.
    m_wall->setMinimumSize(1, 1);
    m_wall->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_wall->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The proxy wraps a new instance of the application's current style, so the scroll bar keeps
    // the usual look and only floats. Parenting the proxy to the wall ties its lifetime to the
    // wall.
    auto *style = new FloatingScrollBars(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(m_wall);
    m_wall->setStyle(style);
    m_wall->verticalScrollBar()->setStyle(style);
    m_wallSurface = new QWidget;
    m_wallSurface->setObjectName(QStringLiteral("WallSurface"));
    m_wall->setWidget(m_wallSurface);
    // Resizes of the viewport reach eventFilter, which lays the rows out again.
    m_wall->viewport()->installEventFilter(this);
    setCentralWidget(m_wall);
    // Only folder 0 is made and shown here. Folders added later by LoadFolder start hidden.
    m_folders.append(makeFolder(0));
    m_folders.first()->show();
}

// The lambdas capture the index, so a folder's clicks and keys always report the position it was
// created at.
Panel *frmMain::makeFolder(int index)
{
    auto *folder = new Panel(m_wallSurface);
    folder->setObjectName(QStringLiteral("Folder"));
    folder->setProperty("index", index);
    folder->ReadProperties(DesignedFolder());
    folder->setGeometry(Twips::toPixels(QRect(kFolderLeft, kFolderTop, kFolderWidth, kFolderHeight)));
    connect(folder, &Panel::Click, this, [this, index] { FolderClick(index); });
    connect(folder, &Panel::KeyDown, this, [this, index](int &keyCode, int &) { folderKey(index, keyCode); });
    return folder;
}

// Grows the list up to and including index and leaves existing folders untouched. For example,
// with 3 folders and index 5, folders 3, 4 and 5 are made hidden. The layout runs again even when
// nothing was added.
void frmMain::LoadFolder(int index)
{
    while (m_folders.size() <= index) {
        Panel *folder = makeFolder(static_cast<int>(m_folders.size()));
        folder->hide();
        m_folders.append(folder);
    }
    LayoutFolders();
}

// An index with no folder gives a default FolderState. The geometry is converted back to twips,
// and the caption-area values are rounded to whole numbers.
FolderState frmMain::Folder(int index) const
{
    FolderState state;
    const Panel *f = Folder_(index);
    if (!f)
        return state;
    state.Caption = f->Caption();
    state.ToolTipText = f->toolTip();
    state.Tag = f->property("Tag").toString();
    state.BackColor = f->BackColor();
    state.ForeColor = f->ForeColor();
    state.FontName = f->FontName();
    state.FontSize = f->FontSize();
    const QRect twips = Twips::fromPixels(f->geometry());
    state.Left = twips.x();
    state.Top = twips.y();
    state.Width = twips.width();
    state.Height = twips.height();
    state.CaptionAreaLeft = qRound(f->CaptionAreaLeft());
    state.CaptionAreaTop = qRound(f->CaptionAreaTop());
    state.CaptionAreaWidth = qRound(f->CaptionAreaWidth());
    state.CaptionAreaHeight = qRound(f->CaptionAreaHeight());
    state.CaptionAreaVisible = f->CaptionAreaVisible();
    state.CaptionAreaActivated = f->CaptionAreaActivated();
    state.Visible = !f->isHidden();
    return state;
}

// An index with no folder is ignored. Left, Top, Width and Height are not applied, because
// LayoutFolders owns the position. The font starts from the current one, so properties not named
// in the state are kept.
void frmMain::SetFolder(int index, const FolderState &state)
{
    Panel *f = Folder_(index);
    if (!f)
        return;
    QFont font = f->Font();
    font.setFamilies({state.FontName});
    font.setPointSizeF(state.FontSize);
    f->SetFont(font);
    f->SetCaptionAreaLeft(state.CaptionAreaLeft);
    f->SetCaptionAreaTop(state.CaptionAreaTop);
    f->SetCaptionAreaWidth(state.CaptionAreaWidth);
    f->SetCaptionAreaHeight(state.CaptionAreaHeight);
    f->SetCaptionAreaVisible(state.CaptionAreaVisible);
    f->SetCaptionAreaActivated(state.CaptionAreaActivated);
    f->SetCaption(state.Caption);
    f->setToolTip(state.ToolTipText);
    f->setAccessibleDescription(state.ToolTipText);
    f->SetBackColor(state.BackColor);
    f->SetForeColor(state.ForeColor);
    f->setProperty("Tag", state.Tag);
    f->setVisible(state.Visible);
}

// Every folder, hidden ones included, takes a slot at the first folder's size. The test asks
// whether one more folder fits after the current one. For example, with a viewport ten widths wide
// and the first folder at x 0, x starts at -w, folders 0 to 9 land at 0 to 9w, and folder 10 wraps
// to x 0 and y h.
void frmMain::LayoutFolders()
{
    if (m_folders.isEmpty())
        return;
    const Panel *first = m_folders.first();
    const int w = first->width();
    const int h = first->height();
    // The visible width of the wall: its rows follow the window.
    const int innerWidth = m_wall->viewport()->width();
    int x = first->x() - w;
    int y = 0;
    for (Panel *folder : std::as_const(m_folders)) {
        if (x + 2 * w > innerWidth) {
            x = 0;
            y += h;
        } else {
            x += w;
        }
        folder->move(x, y);
    }
    // Rows below the window are reached by scrolling.
    m_wallSurface->resize(innerWidth, y + h);
}

// The event is only observed and still goes on to the base filter.
bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_wall->viewport() && event->type() == QEvent::Resize)
        LayoutFolders();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::folderKey(int index, int &keyCode)
{
    // Arrow keys walk the wall, Space opens like Enter does.
    const Panel *f = Folder_(index);
    if (!f)
        return;
    // Folders per row, estimated from the viewport and folder widths and never below 1. For
    // example, with a 900-pixel viewport and 45-pixel folders, perRow is 20, so Down on folder 3
    // targets folder 23.
    const int perRow = std::max(1, m_wall->viewport()->width() / std::max(1, f->width()));
    int target = -1;
    switch (keyCode) {
    case kKeyLeft: target = index - 1; break;
    case kKeyRight: target = index + 1; break;
    case kKeyUp: target = index - perRow; break;
    case kKeyDown: target = index + perRow; break;
    case kKeySpace:
        keyCode = 0;
        FolderClick(index);
        return;
    default: return;
    }
    // Arrow keys count as handled even when the target is missing or hidden, in which case focus
    // stays where it is. Other keys keep their code.
    keyCode = 0;
    if (Panel *next = Folder_(target); next && !next->isHidden()) {
        next->setFocus(Qt::TabFocusReason);
        m_wall->ensureWidgetVisible(next, 0, 0);
    }
}

void frmMain::FolderClick(int index)
{
    Panel *folder = Folder_(index);
    if (!folder)
        return;
    // A write or a creation is under way (its message may be showing): come back when it is done.
    if (Busy()) {
        const bool waiting = m_pendingClick >= 0;
        m_pendingClick = index;
        if (!waiting) {
            auto retry = std::make_shared<std::function<void()>>();
            *retry = [this, retry] {
                if (Busy()) {
                    QTimer::singleShot(kBusyRetryMs, this, *retry);
                    return;
                }
                const int pending = std::exchange(m_pendingClick, -1);
                FolderClick(pending);
            };
            QTimer::singleShot(kBusyRetryMs, this, *retry);
        }
        return;
    }
    // Tag holds the note's record number as text. An empty or non-numeric Tag reads record 0.
    const QString number = folder->property("Tag").toString();
    NoteView *view = LoadNoteWindow();
    if (!view)
        return;
    // The note shown already, with changes: keep them rather than reload the stored text.
    if (!number.isEmpty() && view->RecordSetID() == number && view->DataHasChanged()) {
        showNoteWindow();
        return;
    }
    // The note shown before is written first, onto its own folder: ActiveFolder changes after.
    view->SetRecordSetID(number);
    if (view->RecordSetID() != number) {
        // It could not be written: the window stays on it (and has said so).
        showNoteWindow();
        return;
    }
    // The active folder changes only after the note window has taken the new number.
    m_activeFolder = index;
    bool ok = false;
    const int record = number.toInt(&ok);
    m_notes.ReadFileInfo(ok ? record : 0);
    showNoteWindow();
}

// Does nothing until the note window is loaded. raise and activateWindow bring an already open
// window to the front.
void frmMain::showNoteWindow()
{
    if (!m_noteWindow)
        return;
    m_noteWindow->setWindowIcon(windowIcon());
    m_noteWindow->show();
    m_noteWindow->raise();
    m_noteWindow->activateWindow();
}
