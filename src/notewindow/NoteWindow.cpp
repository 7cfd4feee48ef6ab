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
constexpr int kButtonLefts[9] = {0, 390, 780, 1485, 1875, 2265, 2655, 3045, 3750};
const char *const kButtonPictures[9] = {"import", "saveas", "print", "undo", "cut", "copy", "paste", "delete", "help"};
const char *const kButtonTips[9] = {"Import Textfile", "Save As", "Print", "Undo", "Cut", "Copy", "Paste", "Delete", "Help"};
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

QString NoteWindow::text(int number, const QString &english) const
{
    return catalogueText(m_catalogue, number, english);
}

void NoteWindow::setFolders(const QString &programFolder, const QString &dataFolder)
{
    m_programFolder = programFolder;
    m_dataFolder = dataFolder;
}

// ------------------------------------------------------------ building

namespace {
QList<QKeySequence> keys(std::initializer_list<QKeyCombination> combos)
{
    QList<QKeySequence> list;
    for (const QKeyCombination combo : combos)
        list.append(QKeySequence(combo));
    return list;
}
}

void NoteWindow::buildMenus()
{
    struct Item
    {
        const char *caption;
        QList<QKeySequence> shortcuts;
        void (NoteWindow::*command)();
    };
    const struct
    {
        const char *title;
        const char *name;
        QList<Item> items;
    } menus[] = {
        {"&File", "mnuFile",
         {{"&Change Title...", {}, &NoteWindow::changeTitle},
          {"-", {}, nullptr},
          {"&Load...", {}, &NoteWindow::importTextFile},
          {"&Save As...", {}, &NoteWindow::saveTextAs},
          {"-", {}, nullptr},
          {"&Print...", {}, &NoteWindow::printNote},
          {"Prin&ter Setup...", {}, &NoteWindow::printerSetup},
          {"-", {}, nullptr},
          {"Cl&ose", keys({Qt::CTRL | Qt::Key_W}), nullptr},
          {"&Quit Quillbox", keys({Qt::CTRL | Qt::Key_Q}), &NoteWindow::quitQuillbox}}},
        // The old keys stay (Ctrl+P pastes, Ctrl+S strikes through); the usual ones come beside them.
        {"&Edit", "mnuEdit",
         {{"&Undo", keys({Qt::CTRL | Qt::Key_Z}), &NoteWindow::undo},
          {"-", {}, nullptr},
          {"Cu&t", keys({Qt::CTRL | Qt::Key_X}), &NoteWindow::cut},
          {"&Copy", keys({Qt::CTRL | Qt::Key_C}), &NoteWindow::copyTextToClipboard},
          {"&Paste", keys({Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_V, Qt::CTRL | Qt::SHIFT | Qt::Key_V}),
           &NoteWindow::paste},
          {"&Delete", keys({Qt::Key_Delete}), &NoteWindow::deleteSelection},
          {"-", {}, nullptr},
          {"Select &All", keys({Qt::CTRL | Qt::Key_A}), &NoteWindow::selectAll},
          {"&Redo", keys({Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}), &NoteWindow::redo},
          {"Find &Next", keys({Qt::Key_F3}), &NoteWindow::findNext},
          {"Find Pre&vious", keys({Qt::SHIFT | Qt::Key_F3}), &NoteWindow::findPrevious}}},
        {"For&mat", "mnuFormat",
         {{"&Font...", keys({Qt::CTRL | Qt::Key_F}), &NoteWindow::chooseFont},
          {"-", {}, nullptr},
          {"&Bold", keys({Qt::CTRL | Qt::Key_B}), &NoteWindow::toggleBold},
          {"&Italic", keys({Qt::CTRL | Qt::Key_I}), &NoteWindow::toggleItalic},
          {"&Underline", keys({Qt::CTRL | Qt::Key_U}), &NoteWindow::toggleUnderline},
          {"&Strikethrough", keys({Qt::CTRL | Qt::Key_S}), &NoteWindow::toggleStrikethru},
          {"-", {}, nullptr},
          {"Back&ground Colour...", {}, &NoteWindow::chooseBackColor},
          {"&Text Colour...", {}, &NoteWindow::chooseTextColor},
          {"-", {}, nullptr},
          {"&Wrap Lines", {}, &NoteWindow::toggleWrapLines}}},
        {"&Information", "mnuInfo",
         {{"&Documentation", keys({Qt::Key_F1}), &NoteWindow::help},
          {"System &Information", {}, &NoteWindow::systemInformation}}},
    };
    int mainIndex = 0;
    for (const auto &m : menus) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(m.title));
        menu->menuAction()->setObjectName(QStringLiteral("mnuMain"));
        menu->menuAction()->setProperty("index", mainIndex);
        const int index = mainIndex++;
        connect(menu, &QMenu::aboutToShow, this, [this, index] { prepareMenu(index); });
        int itemIndex = 0;
        for (const Item &item : m.items) {
            QAction *action = QString::fromUtf8(item.caption) == QLatin1String("-") ? menu->addSeparator()
                                                                                     : menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(m.name));
            action->setProperty("index", itemIndex++);
            action->setShortcuts(item.shortcuts);
            if (item.command)
                connect(action, &QAction::triggered, this, item.command);
            else if (!action->isSeparator())
                connect(action, &QAction::triggered, this, &QWidget::close);
        }
        m_mainMenus.append(menu);
    }
    for (int index : {2, 3, 4, 5})
        menuItem(QStringLiteral("mnuFormat"), index)->setCheckable(true);
    // Beside Save As, with a number after those users' language files already hold.
    auto *versions = new QAction(QStringLiteral("&Earlier Versions..."), this);
    versions->setObjectName(QStringLiteral("mnuFile"));
    versions->setProperty("index", 10);
    connect(versions, &QAction::triggered, this, &NoteWindow::earlierVersions);
    m_mainMenus.at(0)->insertAction(menuItem(QStringLiteral("mnuFile"), 4), versions);
    // Redo stands after Undo; it keeps its number, which users' language files know it by.
    QMenu *edit = m_mainMenus.value(1);
    edit->insertAction(menuItem(QStringLiteral("mnuEdit"), 1), menuItem(QStringLiteral("mnuEdit"), 8));
    buildSpellingItems();
}

// Spelling in the Format menu: on or off, and the dictionary of this window among those installed.
void NoteWindow::buildSpellingItems()
{
    QMenu *format = m_mainMenus.value(2);
    QAction *check = format->addAction(QStringLiteral("Chec&k Spelling"));
    check->setObjectName(QStringLiteral("mnuFormat"));
    check->setProperty("index", 11);
    check->setCheckable(true);
    connect(check, &QAction::triggered, this, [this](bool on) {
        setSpellingOn(on);
        emit spellingChanged(on);
    });
    QMenu *dictionaries = format->addMenu(QStringLiteral("Dictionar&y"));
    dictionaries->setObjectName(QStringLiteral("mnuDictionary"));
    dictionaries->menuAction()->setObjectName(QStringLiteral("mnuFormat"));
    dictionaries->menuAction()->setProperty("index", 12);
    m_dictionaryMenu = dictionaries;
}

void NoteWindow::refreshTexts()
{
    m_txtInfo[0]->normalEdit()->setAccessibleName(text(40, QStringLiteral("Short text")));
    m_txtInfo[1]->multilineEdit()->setAccessibleName(text(130, QStringLiteral("Note")));
    // A menu shows one key of an item; an item with several names them all.
    for (QMenu *menu : std::as_const(m_mainMenus))
        for (QAction *a : menu->actions()) {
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
    const std::array<void (NoteWindow::*)(), 9> commands = {
        &NoteWindow::importTextFile, &NoteWindow::saveTextAs, &NoteWindow::printNote,
        &NoteWindow::undo,           &NoteWindow::cut,        &NoteWindow::copyTextToClipboard,
        &NoteWindow::paste,          &NoteWindow::deleteSelection,     &NoteWindow::help};
    for (int i = 0; i < 9; ++i) {
        auto *button = new DrawnButton(client);
        button->setObjectName(QStringLiteral("ToolbarButton"));
        button->setProperty("index", i);
        button->setBorderStyle(1);
        button->setMaskColor(kMaskColour);
        button->setUseMaskColor(true);
        button->setPicture(toolbarPicture(kButtonPictures[i], devicePixelRatioF()));
        button->setToolTip(QString::fromLatin1(kButtonTips[i]));
        // The toolbar leaves the keyboard focus with the text.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(Twips::toPixels(QRect(kButtonLefts[i], 0, kButtonSize, kButtonSize)));
        connect(button, &DrawnButton::click, this, commands[static_cast<size_t>(i)]);
        m_toolbar[static_cast<size_t>(i)] = button;
    }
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
        m_txtInfo[static_cast<size_t>(i)] = ctl;
    }
    m_txtInfo[0]->setMaxLength(kShortTextLength);
    m_spelling = new NoteSpelling(m_txtInfo[1]->multilineEdit());
    m_spelling->addLineEdit(m_txtInfo[0]->normalEdit());
    connect(m_spelling, &NoteSpelling::wordsNotUsed, this, [this](const QString &path, int state, qint64 size, int error) {
        const QString why = notReadReason(static_cast<CheckedFile::State>(state), size, error,
                                          text(146, QStringLiteral("its size, %1, is more than the %2 allowed")),
                                          NoteSpelling::kMostWordsBytes,
                                          [this](int number, const QString &english) { return text(number, english); });
        const QString notice = text(148, QStringLiteral("Your own word list %1 is not used: %2.")).arg(path, why);
        qWarning("%s", qPrintable(notice));
        showNotice(notice);
    });
    connect(m_txtInfo[0], &NoteTextEdit::keyDown, this, [this](int &keyCode, int &) {
        if (keyCode == KeyCode::Enter || keyCode == KeyCode::PageDown || keyCode == KeyCode::Down) {
            keyCode = 0;
            m_txtInfo[1]->activeEdit()->setFocus();
        }
    });
    connect(m_txtInfo[0], &NoteTextEdit::keyPress, this, [this](int &keyAscii) {
        if (keyAscii == '\r') {
            keyAscii = 0;
            m_txtInfo[1]->activeEdit()->setFocus();
        }
    });
    connect(m_txtInfo[1], &NoteTextEdit::keyDown, this, [this](int &keyCode, int &shift) {
        if ((keyCode == KeyCode::PageUp || keyCode == KeyCode::Up) && shift == 0 && m_txtInfo[1]->selStart() == 0) {
            keyCode = 0;
            m_txtInfo[0]->activeEdit()->setFocus();
        }
    });
    // The edit items follow the body's selection and the clipboard, not only the menu's opening,
    // so their shortcuts are right whenever they are pressed.
    connect(m_txtInfo[1]->multilineEdit(), &QPlainTextEdit::selectionChanged, this, [this] { prepareEditMenu(); });
    connect(m_txtInfo[1]->multilineEdit(), &QPlainTextEdit::textChanged, this, [this] { prepareEditMenu(); });
    connect(m_txtInfo[0]->normalEdit(), &QLineEdit::selectionChanged, this, [this] { prepareEditMenu(); });
    connect(m_txtInfo[0]->normalEdit(), &QLineEdit::textChanged, this, [this] { prepareEditMenu(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { prepareEditMenu(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { prepareEditMenu(); });
    prepareEditMenu();
}

QAction *NoteWindow::menuItem(const QString &menu, int index) const
{
    for (QMenu *m : m_mainMenus)
        for (QAction *a : m->actions())
            if (a->objectName() == menu && a->property("index").toInt() == index)
                return a;
    return nullptr;
}

QMenu *NoteWindow::mainMenu(int index) const
{
    return m_mainMenus.value(index);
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
    setWindowTitle(m_readOnly ? m_title + QStringLiteral(" \u2013 ") + text(32, QStringLiteral("read-only")) : m_title);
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
        NoteTextEdit *ctl = m_txtInfo.at(static_cast<size_t>(i));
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
    note.shortText = m_txtInfo[0]->text().replace(QLatin1Char('\t'), QLatin1Char(' '));
    note.body = crLf ? m_txtInfo[1]->text() : m_txtInfo[1]->plainText();
    return note;
}

void NoteWindow::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (NoteTextEdit *ctl : m_txtInfo)
        ctl->setLocked(readOnly);
    // What would change the note is off; reading, copying and printing stay.
    for (const auto &[menu, items] : {std::pair{QStringLiteral("mnuFile"), QList<int>{0, 2}},
                                      std::pair{QStringLiteral("mnuEdit"), QList<int>{2, 4, 5, 8}},
                                      std::pair{QStringLiteral("mnuFormat"), QList<int>{0, 2, 3, 4, 5, 7, 8}}})
        for (int index : items)
            if (QAction *a = menuItem(menu, index))
                a->setEnabled(!readOnly);
    for (int index : {0, 3, 4, 6, 7})
        m_toolbar[static_cast<size_t>(index)]->setEnabled(!readOnly);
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
    NoteTextEdit *shortText = m_txtInfo[0];
    NoteTextEdit *body = m_txtInfo[1];
    const int top = Twips::toPixelsY(kShortTop);
    const int height = std::max(Twips::toPixelsY(kShortHeight), shortText->normalEdit()->sizeHint().height());
    shortText->setGeometry(0, top, inner.width(), height);
    const int bodyTop = top + height + Twips::toPixelsY(kBodyTop - kShortTop - kShortHeight);
    body->setGeometry(0, bodyTop, inner.width(), std::max(0, inner.height() - bodyTop));
}

bool NoteWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Undo and Redo in the body take back changes of the look too, in their order.
    if (event->type() == QEvent::KeyPress && watched == m_txtInfo[1]->activeEdit() && !m_readOnly) {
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
        const bool body = watched == m_txtInfo[1]->activeEdit();
        if (body || watched == m_txtInfo[0]->activeEdit()) {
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
