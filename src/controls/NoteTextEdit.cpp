/*
 * Builds the note control from a plain-text multi-line editor, a single-line editor and a caption
 * label. Only one editor at a time is laid out and passes its text changes on; activeEdit picks it
 * by m_activeIsMulti. The constructor routes every part's events through this object's event
 * filter and hooks document changes to separator counting. It then applies the designed property
 * values, colours, frame and scroll policy before the first layout. addControl and
 * addStandardControl create standard widgets at run time from a class-name table, and record
 * failures in the last-error fields.
 */
#include "controls/NoteTextEdit.h"

#include "controls/EventCodes.h"
#include "controls/PropertyBag.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"
#include "util/LineEnds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTreeView>

#include <functional>
#include <map>

namespace {
// Run-time class strings must start with this prefix; addControl strips it before the factory
// lookup.
const QString kProgIdPrefix = QStringLiteral("Qt.");
constexpr int kShiftDown = 1;
constexpr int kCtrlDown = 2;
constexpr int kAltDown = 4;
// The error number addControl stores when the class string names no widget it can make.
constexpr int kErrInvalidClass = 711;



// Widgets AddStandardControl and AddControl can make, by class name.
QWidget *makeStandardWidget(const QString &className)
{
    // Built once, on the first call. Each entry returns a new widget with no parent, so the caller
    // must parent it. A name not in the map gives null.
    static const std::map<QString, std::function<QWidget *()>> kFactory = {
        {QStringLiteral("Control"), [] { return new QWidget; }},
        {QStringLiteral("CommandButton"), [] { return new QPushButton; }},
        {QStringLiteral("Label"), [] { return new QLabel; }},
        {QStringLiteral("Textbox"), [] { return new QLineEdit; }},
        {QStringLiteral("OptionButton"), [] { return new QRadioButton; }},
        {QStringLiteral("CheckBox"), [] { return new QCheckBox; }},
        {QStringLiteral("ComboBox"), [] { return new QComboBox; }},
        {QStringLiteral("ListBox"), [] { return new QListWidget; }},
        {QStringLiteral("DriveListBox"), [] { return new QComboBox; }},
        {QStringLiteral("DirListBox"), [] { return new QTreeView; }},
        {QStringLiteral("FileListBox"), [] { return new QListWidget; }},
        {QStringLiteral("HScrollBar"), [] { return new QScrollBar(Qt::Horizontal); }},
        {QStringLiteral("VScrollBar"), [] { return new QScrollBar(Qt::Vertical); }},
        {QStringLiteral("Frame"), [] { return new QGroupBox; }},
        {QStringLiteral("PictureBox"), [] { return new QLabel; }},
        {QStringLiteral("Image"), [] { return new QLabel; }},
        {QStringLiteral("Shape"), [] {
             // Shape and Line are both plain frames that differ only in frame shape; each lambda
             // returns its frame as a QWidget pointer, like the other entries.
             auto *f = new QFrame;
             f->setFrameShape(QFrame::Box);
             return static_cast<QWidget *>(f);
         }},
        {QStringLiteral("Line"), [] {
             auto *f = new QFrame;
             f->setFrameShape(QFrame::HLine);
             return static_cast<QWidget *>(f);
         }},
        {QStringLiteral("Menu"), [] { return new QMenu; }},
    };
    const auto found = kFactory.find(className);
    return found != kFactory.end() ? found->second() : nullptr;
}

// Entry kind - 1 is the class addStandardControl creates: kind 1 is Control, 2 CommandButton and
// 19 Menu. The order fixes what each kind means, and every name must also be a key of the factory
// above.
const char *const kStandardClasses[] = {"Control", "CommandButton", "Label", "Textbox", "OptionButton",
                                        "CheckBox", "ComboBox", "ListBox", "DriveListBox", "DirListBox",
                                        "FileListBox", "HScrollBar", "VScrollBar", "Frame", "PictureBox",
                                        "Image", "Shape", "Line", "Menu"};

}

QString NoteTextEdit::toInternalText(const QString &text)
{
    return LineEnds::toLf(text);
}

NoteTextEdit::NoteTextEdit(QWidget *parent) : DrawnControl(parent)
{
    m_multilineEdit = new QPlainTextEdit(this);
    m_multilineEdit->setObjectName(QStringLiteral("txtMultiline"));
    // Both scroll bars are in its design: lines are not wrapped.
    m_multilineEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A thin margin, so one line fits a field of one line's height without a scroll bar.
    m_multilineEdit->document()->setDocumentMargin(1);
    m_multilineEdit->document()->clearUndoRedoStacks();  // a fresh field has nothing to undo
    // The single-line editor and the caption start hidden; arrangeControls shows the caption only
    // once it has text.
    m_normalEdit = new QLineEdit(this);
    m_normalEdit->setObjectName(QStringLiteral("txtNormal"));
    m_normalEdit->hide();
    m_captionLabel = new QLabel(this);
    m_captionLabel->setObjectName(QStringLiteral("lblCaption"));
    m_captionLabel->hide();

    // The viewport gets the filter too, because mouse events of a QPlainTextEdit arrive at its
    // viewport rather than the editor itself.
    for (QObject *part : {static_cast<QObject *>(m_multilineEdit), static_cast<QObject *>(m_multilineEdit->viewport()),
                          static_cast<QObject *>(m_normalEdit), static_cast<QObject *>(m_captionLabel)})
        part->installEventFilter(this);
    // While m_textGoingIn points at a whole text being set, the counts are rebuilt from that text;
    // otherwise only the inserted range, position to position + added, is recounted. The removed
    // count is not used.
    connect(m_multilineEdit->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) {
                if (m_textGoingIn)
                    countSeparatorsOf(*m_textGoingIn);
                else
                    countSeparators(position, added);
            });
    // Both editors stay connected, but only the active one's edits reach onTextChanged, so changes
    // to the hidden one raise nothing.
    connect(m_multilineEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_activeIsMulti)
            onTextChanged();
    });
    connect(m_normalEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_activeIsMulti)
            onTextChanged();
    });
    // Focus given to the control always passes to the multi-line editor, whichever editor is
    // active.
    setFocusProxy(m_multilineEdit);
    setFocusPolicy(Qt::StrongFocus);
    // Designed defaults go in first, because the colour, frame, scroll and layout steps that
    // follow read the fields they set.
    applyDesignedValues(*this, properties());
    applyColours();
    applyFrame();
    applyScrollPolicy();
    arrangeControls();
}

NoteTextEdit::~NoteTextEdit()
{
    // Ended while printing: the printer gets its settings back and the document ends.
    if (m_printer)
        restorePrinterSettings();
}

QWidget *NoteTextEdit::activeEdit() const
{
    return m_activeIsMulti ? static_cast<QWidget *>(m_multilineEdit) : static_cast<QWidget *>(m_normalEdit);
}

// ------------------------------------------------------------ layout

void NoteTextEdit::resizeEvent(QResizeEvent *event)
{
    // Layout comes before the scroll-bar update so the bars are judged against the new geometry.
    QWidget::resizeEvent(event);
    arrangeControls();
    updateScrollBars();
}

void NoteTextEdit::arrangeControls()
{
    // The caption counts only when it has non-blank text; adjustSize first makes the label's size
    // match its current text.
    const QString caption = m_captionLabel->text().trimmed();
    const bool labelled = !caption.isEmpty();
    m_captionLabel->adjustSize();
    // Layout is worked out in twips and converted back to pixels at the end. At 15 twips per
    // pixel, a 20-pixel label is 300 twips high; with the caption above, the edit starts at 360
    // twips, which is 24 pixels.
    const double tpx = Twips::perPixelX();
    const double tpy = Twips::perPixelY();
    const double innerWidth = width() * tpx;
    const double innerHeight = height() * tpy;
    const double labelWidth = m_captionLabel->width() * tpx;
    const double labelHeight = m_captionLabel->height() * tpy;
    double left = 0;
    double top = 0;
    double editWidth = innerWidth;
    double editHeight = innerHeight;
    // Above: the label is indented 45 twips and the edit starts 60 twips below it. Beside: the
    // edit starts at m_captionWidth when that is positive, else at the label width plus a 120-twip
    // gap, and the label drops 45 twips.
    if (m_captionAbove) {
        if (labelled)
            m_captionLabel->move(Twips::toPixelsX(45), 0);
        top = labelled ? labelHeight + 60 : 0;
        editHeight = innerHeight - top;
    } else {
        if (labelled)
            left = m_captionWidth > 0 ? m_captionWidth : labelWidth + 120;
        editWidth = innerWidth - left;
        if (labelled)
            m_captionLabel->move(0, Twips::toPixelsY(45));
    }
    m_captionLabel->setVisible(labelled);
    // Sizes are clamped at 0, so a control smaller than its caption leaves an empty edit instead
    // of a negative geometry.
    activeEdit()->setGeometry(Twips::toPixelsX(left), Twips::toPixelsY(top), std::max(0, Twips::toPixelsX(editWidth)),
                              std::max(0, Twips::toPixelsY(editHeight)));
}

void NoteTextEdit::applyScrollPolicy()
{
    // A bar appears only while the content does not fit, and only where allowed;
    // an empty text never needs one.
    m_multilineEdit->setHorizontalScrollBarPolicy((m_scrollBars & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_multilineEdit->setVerticalScrollBarPolicy((m_scrollBars & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void NoteTextEdit::updateScrollBars()
{
    // Only the multi-line editor has scroll bars to manage.
    if (!m_activeIsMulti)
        return;
    applyScrollPolicy();
}

// ------------------------------------------------------------ filters and events

// ------------------------------------------------------------ run-time controls

QWidget *NoteTextEdit::addControl(const QString &progId, const QString &name, QWidget *container)
{
    // The error state is cleared on every call, so lastError reports only the latest one.
    m_lastErrorNumber = 0;
    m_lastErrorDescription.clear();
    // A string without the prefix and an unknown class both give the invalid-class error:
    // "Qt.Label" makes a QLabel, "Label" fails.
    QWidget *control = progId.startsWith(kProgIdPrefix) ? makeStandardWidget(progId.mid(kProgIdPrefix.size())) : nullptr;
    if (!control) {
        m_lastErrorNumber = kErrInvalidClass;
        m_lastErrorDescription = QStringLiteral("AddControl: Invalid class string '%1'").arg(progId);
        return nullptr;
    }
    // The parent owns the widget and deletes it; getControlsCount counts only direct widget
    // children of this control.
    control->setParent(container ? container : this);
    control->setObjectName(name);
    // Only a control with this name that really is a push button gets its clicks forwarded as
    // buttonClick. The QPointer goes null when that button is destroyed, and a later button of the
    // same name replaces it.
    if (name == QLatin1String("ctlDynamicalCommandButton")) {
        m_ctlDynamicalCommandButton = qobject_cast<QPushButton *>(control);
        if (m_ctlDynamicalCommandButton)
            connect(m_ctlDynamicalCommandButton, &QPushButton::clicked, this, &NoteTextEdit::buttonClick);
    }
    control->show();
    return control;
}

QWidget *NoteTextEdit::addStandardControl(int kind, QWidget *container)
{
    // Valid kinds are 1 to 19, the table's size; any other kind returns null and leaves the last
    // error as it was.
    if (kind < 1 || kind > static_cast<int>(std::size(kStandardClasses)))
        return nullptr;
    if (kind == 2) {
        // One command button at most.
        if (m_commandButtonAdded)
            return nullptr;
        // The flag is set before addControl runs, so a command button whose creation fails still
        // blocks later kind-2 requests.
        m_commandButtonAdded = true;
    }
    const QString className = QString::fromLatin1(kStandardClasses[kind - 1]);
    // Kind 3, for example, gives progId "Qt.Label" and name "ctlDynamicalLabel"; kind 2 yields
    // ctlDynamicalCommandButton, which addControl wires to buttonClick.
    return addControl(kProgIdPrefix + className, QStringLiteral("ctlDynamical") + className, container);
}

// ------------------------------------------------------------ design

