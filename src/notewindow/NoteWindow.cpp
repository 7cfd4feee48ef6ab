#include "notewindow/NoteWindow.h"

#include "controls/DrawnButton.h"
#include "controls/EventCodes.h"
#include "controls/NoteTextEdit.h"
#include "i18n/LanguageCatalogue.h"
#include "notewindow/NoteSpelling.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"
#include "util/FileChecks.h"
#include "util/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace {
constexpr int kButtonSize = 375;
constexpr int kTextLeft = 0, kTextWidth = 9180;
constexpr int kShortTop = 390, kShortHeight = 300;
constexpr int kBodyTop = 735, kBodyHeight = 5715;
constexpr int kShortTextLength = 255;  // the length of its field
constexpr qint64 kMaskColour = 0xC0C0C0;

// A toolbar picture on the mask colour, which the button leaves transparent;
// screens with two or more device pixels per pixel get the finer drawing.
Picture toolbarPicture(const char *name, qreal pixelRatio)
{
    const bool fine = pixelRatio > 1.4;
    QImage drawn(QStringLiteral(":/toolbar/%1%2.png").arg(QString::fromLatin1(name), fine ? "@2x" : ""), "PNG");
    if (fine)
        drawn.setDevicePixelRatio(2);
    QImage flat(drawn.size(), QImage::Format_RGB32);
    flat.setDevicePixelRatio(drawn.devicePixelRatio());
    flat.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&flat);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return Picture::fromBitmap(flat);
}
}

NoteWindow::NoteWindow(QWidget *owner) : QMainWindow(owner, Qt::Window)
{
    // The toolbar pictures live in this library's resources.
    Q_INIT_RESOURCE(toolbar);
    // The window's name in the language file, which users' files keep.
    setObjectName(QStringLiteral("frmFileInfo"));
    setCentralWidget(new QWidget(this));
    buildMenus();
    buildToolbar();
    buildTextControls();
    refreshTexts();
    resize(Twips::toPixelsX(kTextWidth), menuBar()->sizeHint().height() + Twips::toPixelsY(kBodyTop + kBodyHeight));
}

NoteWindow::~NoteWindow() = default;

QString NoteWindow::text(MessageId id) const
{
    return catalogueText(m_catalogue, id);
}

void NoteWindow::setFolders(const QString &programFolder, const QString &dataFolder)
{
    m_programFolder = programFolder;
    m_dataFolder = dataFolder;
}

// ------------------------------------------------------------ building

void NoteWindow::buildMenus()
{
    for (const NoteMenuRow &row : noteMenus()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(row.english));
        menu->menuAction()->setObjectName(QStringLiteral("mnuMain"));
        menu->menuAction()->setProperty("index", row.key);
        connect(menu, &QMenu::aboutToShow, this, [this, which = row.menu] { prepareMenu(which); });
        m_menus[static_cast<size_t>(row.menu)] = menu;
    }
    for (const NoteCommandRow &row : noteCommands()) {
        QMenu *menu = m_menus[static_cast<size_t>(row.menu)];
        if (row.has(SeparatorBefore))
            menu->addSeparator();
        QAction *action = nullptr;
        if (row.has(Submenu)) {
            m_dictionaryMenu = menu->addMenu(QString::fromUtf8(row.english));
            m_dictionaryMenu->setObjectName(QStringLiteral("mnuDictionary"));
            action = m_dictionaryMenu->menuAction();
        } else {
            action = menu->addAction(QString::fromUtf8(row.english));
            action->setShortcuts(row.shortcuts);
            action->setCheckable(row.has(Checkable));
            connect(action, &QAction::triggered, this, row.run);
        }
        // The catalogue finds the item by its stored name and number.
        action->setObjectName(QString::fromLatin1(noteMenu(row.menu).name));
        action->setProperty("index", row.key);
        m_actions[static_cast<size_t>(row.command)] = action;
    }
}

void NoteWindow::refreshTexts()
{
    m_fieldEdits[0]->normalEdit()->setAccessibleName(text(MessageId::ShortText));
    m_fieldEdits[1]->multilineEdit()->setAccessibleName(text(MessageId::NoteCaption));
    // A menu shows one key of an item; an item with several names them all.
    for (QAction *a : m_actions) {
        const QList<QKeySequence> shortcuts = a->shortcuts();
        if (shortcuts.size() < 2)
            continue;
        QStringList names;
        for (const QKeySequence &k : shortcuts)
            names << k.toString(QKeySequence::NativeText);
        a->setText(a->text().section(QLatin1Char('\t'), 0, 0) + QLatin1Char('\t') + names.join(QStringLiteral(", ")));
    }
}

void NoteWindow::buildToolbar()
{
    QWidget *client = centralWidget();
    size_t i = 0;
    for (const NoteToolbarRow &row : noteToolbar()) {
        auto *button = new DrawnButton(client);
        button->setObjectName(QStringLiteral("ToolbarButton"));
        button->setProperty("index", row.key);
        button->setBorderStyle(1);
        button->setMaskColor(kMaskColour);
        button->setUseMaskColor(true);
        button->setPicture(toolbarPicture(row.picture, devicePixelRatioF()));
        button->setToolTip(QString::fromLatin1(row.tip));
        // The toolbar leaves the keyboard focus with the text.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(Twips::toPixels(QRect(row.left, 0, kButtonSize, kButtonSize)));
        // The button is the command's: it runs it, and is off whenever the command is.
        QAction *command = action(row.command);
        connect(button, &DrawnButton::click, command, &QAction::trigger);
        connect(command, &QAction::enabledChanged, button, &DrawnButton::enable);
        button->enable(command->isEnabled());
        m_toolbar[i++] = button;
    }
}

DrawnButton *NoteWindow::toolbarButton(NoteCommand command) const
{
    size_t i = 0;
    for (const NoteToolbarRow &row : noteToolbar()) {
        if (row.command == command)
            return m_toolbar.at(i);
        ++i;
    }
    return nullptr;
}

void NoteWindow::buildTextControls()
{
    QWidget *client = centralWidget();
    const int tops[2] = {kShortTop, kBodyTop};
    const int heights[2] = {kShortHeight, kBodyHeight};
    for (int i = 0; i < 2; ++i) {
        auto *ctl = new NoteTextEdit(client);
        ctl->setObjectName(QStringLiteral("TxtInfo"));
        ctl->setProperty("index", i);
        // The short text is one line, as every one-line field: Tab leaves it, it never scrolls.
        if (i == 0)
            ctl->setMultiLine(false);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPointSizeF(8.25);
        ctl->setControlFont(font);
        ctl->setBackColor(SystemColors::kWindowBackground);
        ctl->setForeColor(SystemColors::kWindowText);
        ctl->setGeometry(Twips::toPixels(QRect(kTextLeft, tops[i], kTextWidth, heights[i])));
        connect(ctl, &NoteTextEdit::change, this, [this] {
            // Filling the window from its record is no edit.
            if (!m_filling)
                markChanged();
        });
        ctl->activeEdit()->installEventFilter(this);
        m_fieldEdits[static_cast<size_t>(i)] = ctl;
    }
    m_fieldEdits[0]->setMaxLength(kShortTextLength);
    m_spelling = new NoteSpelling(m_fieldEdits[1]->multilineEdit());
    m_spelling->addLineEdit(m_fieldEdits[0]->normalEdit());
    connect(m_spelling, &NoteSpelling::wordsNotUsed, this, [this](const QString &path, int state, qint64 size, int error) {
        const QString why = notReadReason(static_cast<CheckedFile::State>(state), size, error,
                                          text(MessageId::SizeOverLimit),
                                          NoteSpelling::kMostWordsBytes,
                                          [this](MessageId id) { return text(id); });
        const QString notice = text(MessageId::WordListNotUsed).arg(path, why);
        qWarning("%s", qPrintable(notice));
        showNotice(notice);
    });
    connect(m_fieldEdits[0], &NoteTextEdit::keyDown, this, [this](int &keyCode, int &) {
        if (keyCode == KeyCode::kEnter || keyCode == KeyCode::kPageDown || keyCode == KeyCode::kDown) {
            keyCode = 0;
            m_fieldEdits[1]->activeEdit()->setFocus();
        }
    });
    connect(m_fieldEdits[0], &NoteTextEdit::keyPress, this, [this](int &keyAscii) {
        if (keyAscii == '\r') {
            keyAscii = 0;
            m_fieldEdits[1]->activeEdit()->setFocus();
        }
    });
    connect(m_fieldEdits[1], &NoteTextEdit::keyDown, this, [this](int &keyCode, int &shift) {
        if ((keyCode == KeyCode::kPageUp || keyCode == KeyCode::kUp) && shift == 0 && m_fieldEdits[1]->selStart() == 0) {
            keyCode = 0;
            m_fieldEdits[0]->activeEdit()->setFocus();
        }
    });
    // The edit items follow the body's selection and the clipboard, not only the menu's opening,
    // so their shortcuts are right whenever they are pressed.
    connect(m_fieldEdits[1]->multilineEdit(), &QPlainTextEdit::selectionChanged, this, [this] { prepareEditMenu(); });
    connect(m_fieldEdits[1]->multilineEdit(), &QPlainTextEdit::textChanged, this, [this] { prepareEditMenu(); });
    connect(m_fieldEdits[0]->normalEdit(), &QLineEdit::selectionChanged, this, [this] { prepareEditMenu(); });
    connect(m_fieldEdits[0]->normalEdit(), &QLineEdit::textChanged, this, [this] { prepareEditMenu(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { prepareEditMenu(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { prepareEditMenu(); });
    prepareEditMenu();
}

// ------------------------------------------------------------ the note

void NoteWindow::setBusyPointer(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void NoteWindow::markChanged()
{
    m_changed = true;
    emit noteChanged();
}

void NoteWindow::showCaption()
{
    setWindowTitle(m_readOnly ? m_title + QStringLiteral(" \u2013 ") + text(MessageId::ReadOnly) : m_title);
}

void NoteWindow::setNote(const Note &note)
{
    m_filling = true;
    m_number = note.number;
    m_title = note.title;
    showCaption();
    // Every field comes from this note: nothing of the note shown before stays.
    // The look first: a font set after a long text would lay it all out twice.
    Note look = note;
    if (look.fontSize <= 0)
        look.fontSize = 8.25;
    applyLook(look);
    const QString texts[2] = {note.shortText, note.body};
    for (int i = 0; i < 2; ++i) {
        NoteTextEdit *ctl = m_fieldEdits.at(static_cast<size_t>(i));
        ctl->setText(texts[i]);
        ctl->setDataChanged(false);
    }
    statusBar()->clearMessage();
    statusBar()->hide();
    m_lookUndo.clear();
    m_lookRedo.clear();
    m_changed = false;
    m_filling = false;
}

Note NoteWindow::noteForRecovery() const
{
    Note note = lookAndTexts(false);
    return note;
}

Note NoteWindow::noteAsHeld() const
{
    Note note = currentLook();
    note.number = m_number;
    note.title = m_title;
    note.shortText = m_fieldEdits[0]->text().replace(QLatin1Char('\t'), QLatin1Char(' '));
    note.body = m_fieldEdits[1]->heldText();
    return note;
}

Note NoteWindow::currentNote() const
{
    return lookAndTexts(true);
}

Note NoteWindow::lookAndTexts(bool crLf) const
{
    Note note = currentLook();
    note.number = m_number;
    note.title = m_title;
    // A tab never enters the short text, nor so the folder's tool-tip.
    note.shortText = m_fieldEdits[0]->text().replace(QLatin1Char('\t'), QLatin1Char(' '));
    note.body = crLf ? m_fieldEdits[1]->text() : m_fieldEdits[1]->plainText();
    return note;
}

void NoteWindow::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (NoteTextEdit *ctl : m_fieldEdits)
        ctl->setLocked(readOnly);
    // What would change the note is off; reading, copying and printing stay.
    for (const NoteCommandRow &row : noteCommands())
        if (row.has(ChangesNote))
            action(row.command)->setEnabled(!readOnly);
    showCaption();
}

void NoteWindow::showNotice(const QString &notice)
{
    statusBar()->setVisible(!notice.isEmpty());
    statusBar()->showMessage(notice);
}

// ------------------------------------------------------------ layout, focus, keys, closing

void NoteWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutFields();
}

void NoteWindow::layoutFields()
{
    // The short text is as tall as its font needs; the body takes the rest below it.
    const QSize inner = centralWidget()->size();
    NoteTextEdit *shortText = m_fieldEdits[0];
    NoteTextEdit *body = m_fieldEdits[1];
    const int top = Twips::toPixelsY(kShortTop);
    const int height = std::max(Twips::toPixelsY(kShortHeight), shortText->normalEdit()->sizeHint().height());
    shortText->setGeometry(0, top, inner.width(), height);
    const int bodyTop = top + height + Twips::toPixelsY(kBodyTop - kShortTop - kShortHeight);
    body->setGeometry(0, bodyTop, inner.width(), std::max(0, inner.height() - bodyTop));
}

bool NoteWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Undo and Redo in the body take back changes of the look too, in their order.
    if (event->type() == QEvent::KeyPress && watched == m_fieldEdits[1]->activeEdit() && !m_readOnly) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo)) {
            undo();
            return true;
        }
        if (key->matches(QKeySequence::Redo) || (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier)) {
            redo();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // The Edit menu and the toolbar act on the field with the focus.
        const bool body = watched == m_fieldEdits[1]->activeEdit();
        if (body || watched == m_fieldEdits[0]->activeEdit()) {
            m_editingShortText = !body;
            prepareEditMenu();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void NoteWindow::closeEvent(QCloseEvent *event)
{
    // Reached only when whoever watches the close let it through.
    hide();
    event->accept();
}
