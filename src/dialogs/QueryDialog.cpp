/*
 * Runs one modal dialog that holds three panels: a symbol picker, a one-line text or password
 * query, and a list selection, with only one visible at a time. Each public query resets the
 * results, sets the title and texts, then calls runPanel. runPanel shows the chosen panel at its
 * fixed size, centres it and blocks in exec. The accept slots store m_selectedText or
 * m_selectedListItem and close through finishWith; every cancel path resets and sets
 * m_dialogAborted instead. The caller reads the results after exec returns. prepare sets the
 * catalogue the texts come from and rebuilds the symbol list with them.
 */
#include "dialogs/QueryDialog.h"

#include "i18n/LanguageCatalogue.h"
#include "util/Help.h"
#include "util/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

namespace {
// Inclusive range of character codes offered in the symbol list: 92 entries.
constexpr int kFirstSymbol = 162;
constexpr int kLastSymbol = 253;

// Paired buttons share one object name and are told apart by the index property. autoDefault is
// off, so Return is handled by returnPressed and the event filter rather than by a focused button.
QPushButton *makeButton(QWidget *panel, const char *name, int index, const QString &caption, const QRect &geometry)
{
    auto *b = new QPushButton(caption, panel);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("index", index);
    b->setAutoDefault(false);
    b->setGeometry(geometry);
    return b;
}
}

QueryDialog::QueryDialog(QWidget *parent) : QDialog(parent)
{
    // The window's name in the language file, which users' files keep.
    setObjectName(QStringLiteral("frmCmnDlg"));
    setModal(true);

    // Symbol selection
    symbolPage = new QWidget(this);
    symbolPage->setObjectName(QStringLiteral("picSymbols"));
    symbolPage->setGeometry(0, 0, 280, 80);
    symbolBox = new QComboBox(symbolPage);
    symbolBox->setObjectName(QStringLiteral("cmbSymbols"));
    symbolBox->setGeometry(12, 12, 256, 26);
    // Return, Escape and typed keys on the combo box are handled in eventFilter.
    symbolBox->installEventFilter(this);
    symbolButtons[0] = makeButton(symbolPage, "cmdSymbols", 0, QStringLiteral("&OK"), QRect(96, 46, 84, 26));
    symbolButtons[1] = makeButton(symbolPage, "cmdSymbols", 1, QStringLiteral("&Cancel"), QRect(184, 46, 84, 26));

    // Text and password query
    queryPage = new QWidget(this);
    queryPage->setObjectName(QStringLiteral("picQuery"));
    queryPage->setGeometry(0, 0, 360, 116);
    queryIcon = new QLabel(queryPage);
    queryIcon->setObjectName(QStringLiteral("imgQuery"));
    queryIcon->setGeometry(12, 12, 32, 32);
    queryIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    queryLabel = new QLabel(queryPage);
    queryLabel->setObjectName(QStringLiteral("lblQuery"));
    queryLabel->setGeometry(56, 12, 292, 32);
    queryLabel->setWordWrap(true);
    queryEdit = new QLineEdit(queryPage);
    queryEdit->setObjectName(QStringLiteral("txtQuery"));
    queryEdit->setGeometry(56, 48, 292, 26);
    // Focus on the edit triggers select-all in eventFilter.
    queryEdit->installEventFilter(this);
    // A screen reader names each field by the question above it.
    queryLabel->setBuddy(queryEdit);
    queryButtons[0] = makeButton(queryPage, "cmdQuery", 0, QStringLiteral("&OK"), QRect(176, 82, 84, 26));
    queryButtons[1] = makeButton(queryPage, "cmdQuery", 1, QStringLiteral("&Cancel"), QRect(264, 82, 84, 26));

    // Selection from a list
    listPage = new QWidget(this);
    listPage->setObjectName(QStringLiteral("picSelectionList"));
    listPage->setGeometry(0, 0, 320, 300);
    // listLabels[1] is the caption above the list. listLabels[0] is the framed line below, which
    // shows the clicked item and is acceptSelection's fallback text.
    listLabels[1] = new QLabel(listPage);
    listLabels[1]->setGeometry(12, 8, 296, 20);
    selectionList = new QListWidget(listPage);
    selectionList->setObjectName(QStringLiteral("lstSelectionList"));
    selectionList->setGeometry(12, 32, 296, 190);
    listLabels[1]->setBuddy(selectionList);
    listLabels[0] = new QLabel(listPage);
    listLabels[0]->setGeometry(12, 228, 296, 22);
    listLabels[0]->setFrameShape(QFrame::StyledPanel);
    for (int i = 0; i < 2; ++i) {
        listLabels[i]->setObjectName(QStringLiteral("lblSelectionList"));
        listLabels[i]->setProperty("index", i);
    }
    // The list panel's indexes are reversed from the other panels: 0 is Cancel and 1 is OK. The
    // connections below follow the indexes.
    listButtons[0] = makeButton(listPage, "cmdSelectionList", 0, QStringLiteral("&Cancel"), QRect(224, 262, 84, 26));
    listButtons[1] = makeButton(listPage, "cmdSelectionList", 1, QStringLiteral("&OK"), QRect(136, 262, 84, 26));

    // All panels stay hidden until showPanel picks one.
    for (QWidget *panel : {symbolPage, queryPage, listPage})
        panel->hide();

    connect(symbolButtons[0], &QPushButton::clicked, this, &QueryDialog::acceptSymbol);
    connect(symbolButtons[1], &QPushButton::clicked, this, [this] { finishWith(true); });
    connect(queryButtons[0], &QPushButton::clicked, this, &QueryDialog::acceptQuery);
    connect(queryButtons[1], &QPushButton::clicked, this, [this] { finishWith(true); });
    connect(queryEdit, &QLineEdit::returnPressed, this, &QueryDialog::acceptQuery);
    connect(listButtons[1], &QPushButton::clicked, this, &QueryDialog::acceptSelection);
    connect(listButtons[0], &QPushButton::clicked, this, [this] { finishWith(true); });
    // A single click only copies the item's text into the lower line; a double click accepts at
    // once.
    connect(selectionList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { listLabels[0]->setText(item->text()); });
    connect(selectionList, &QListWidget::itemDoubleClicked, this, [this] { acceptSelection(); });

    // F1 opens the help; Alt+F1 does nothing.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        if (m_help)
            m_help->show();
    });
}

// Hands the dialog to the catalogue when there is one, then rebuilds the symbol list so its label
// text comes from the catalogue just set.
void QueryDialog::prepare(LanguageCatalogue *catalogue)
{
    m_catalogue = catalogue;
    if (m_catalogue)
        m_catalogue->importEntries(this);
    fillSymbolList();
}

QString QueryDialog::text(MessageId id) const
{
    return catalogueText(m_catalogue, id);
}

void QueryDialog::reset()
{
    m_dialogAborted = false;
    m_selectedText.clear();
    // -1 marks that no item has been chosen.
    m_selectedListItem = -1;
}

void QueryDialog::fillSymbolList()
{
    symbolBox->clear();
    const QString label = text(MessageId::CharacterNumber);
    for (int c = kFirstSymbol; c <= kLastSymbol; ++c)
        symbolBox->addItem(QStringLiteral("  ") + QChar(c) + QStringLiteral("   ") + label + QLatin1Char(' ') + QString::number(c), c);
    symbolBox->setCurrentIndex(0);
}

void QueryDialog::showPanel(QWidget *panel)
{
    for (QWidget *p : {symbolPage, queryPage, listPage})
        p->setVisible(p == panel);
    // Sizes the dialog to the chosen panel, each of which sits at (0, 0), then centres it.
    move(0, 0);
    setFixedSize(panel->size());
    centerForm(this);
}

void QueryDialog::runPanel(QWidget *panel)
{
    showPanel(panel);
    // Blocks until finishWith calls done().
    exec();
    panel->hide();
    hide();
}

void QueryDialog::finishWith(bool aborted)
{
    // reset clears m_dialogAborted, so the flag must be set after it.
    if (aborted) {
        reset();
        m_dialogAborted = true;
    }
    done(aborted ? QDialog::Rejected : QDialog::Accepted);
}

void QueryDialog::reject()
{
    // Escape or the window manager's close: the same as Cancel.
    finishWith(true);
}

void QueryDialog::acceptSymbol()
{
    reset();
    // An empty combo has no data, which gives 0 and then an empty text.
    m_selectedListItem = symbolBox->currentData().toInt();
    m_selectedText = m_selectedListItem > 0 ? QString(QChar(m_selectedListItem)) : QString();
    finishWith(false);
}

void QueryDialog::acceptQuery()
{
    reset();
    m_selectedText = queryEdit->text();
    // Cleared after reading. A later query with empty textInOut starts blank, though a cancel
    // leaves the edit's text in place.
    queryEdit->clear();
    finishWith(false);
}

void QueryDialog::acceptSelection()
{
    reset();
    int row = selectionList->currentRow();
    // With no current row, the first row is used. An empty list gives no item, value 0, and the
    // lower label's text.
    if (row < 0)
        row = 0;
    const QListWidgetItem *item = selectionList->item(row);
    const int value = item ? item->data(Qt::UserRole).toInt() : 0;
    m_selectedListItem = value;
    // A positive item value gives a space and the number, so data 7 gives " 7". Otherwise the text
    // shown in the lower line is returned.
    m_selectedText = value > 0 ? QLatin1Char(' ') + QString::number(value) : listLabels[0]->text();
    finishWith(false);
}

QString QueryDialog::selectSymbol(bool &cancel)
{
    reset();
    setWindowTitle(text(MessageId::Symbols));
    runPanel(symbolPage);
    cancel = m_dialogAborted;
    return m_selectedText;
}

QString QueryDialog::showSelectionList(const QString &title, const QString &information, bool &cancel)
{
    reset();
    setWindowTitle(title);
    listLabels[1]->setText(information);
    // The lower line starts with the first item's text, so accepting without a click returns it.
    listLabels[0]->setText(selectionList->count() > 0 ? selectionList->item(0)->text() : QString());
    runPanel(listPage);
    cancel = m_dialogAborted;
    return m_selectedText;
}

void QueryDialog::queryDialog(QString &textInOut, int mode, QString &caption, QString &information, bool &cancel)
{
    reset();
    // Search and plain modes show the text. Any other mode is a password entry: the edit is
    // cleared and the mask character set by style sheet. Defaults fill an empty caption and
    // information, and are written back to the caller's strings.
    if (mode == SearchQuery) {
        if (caption.isEmpty())
            caption = text(MessageId::Search);
        if (information.isEmpty())
            information = text(MessageId::EnterSearchText);
        queryEdit->setEchoMode(QLineEdit::Normal);
    } else if (mode == PlainQuery) {
        queryEdit->setEchoMode(QLineEdit::Normal);
    } else {
        if (caption.isEmpty())
            caption = text(MessageId::Password);
        if (information.isEmpty())
            information = text(MessageId::EnterPassword);
        queryEdit->clear();
        queryEdit->setEchoMode(QLineEdit::Password);
        queryEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    if (mode == SearchQuery || mode == PlainQuery)
        queryEdit->setStyleSheet(QString());
    setWindowTitle(caption);
    queryLabel->setText(information);
    // An empty textInOut keeps whatever the edit already holds.
    if (!textInOut.isEmpty())
        queryEdit->setText(textInOut);
    queryEdit->setFocus();
    runPanel(queryPage);
    cancel = m_dialogAborted;
    // On cancel, textInOut keeps its value.
    if (!cancel)
        textInOut = m_selectedText;
}

QString QueryDialog::passwordQuery(int retryCount)
{
    QString password;
    // The first try asks no one and takes the password from m_passwordSource if set; retries open
    // the password query. A result "abc" becomes ";PWD=abc;". An empty or cancelled entry returns
    // an empty string.
    if (retryCount == 0) {
        if (m_passwordSource)
            password = m_passwordSource();
    } else {
        QString caption = text(MessageId::Password);
        QString information = text(MessageId::EnterPassword);
        bool cancelled = false;
        queryDialog(password, PasswordMode, caption, information, cancelled);
        if (cancelled)
            password.clear();
    }
    return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
}

bool QueryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == queryEdit && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, queryEdit, &QLineEdit::selectAll);
    if (watched == symbolBox && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            acceptSymbol();
            return true;
        case Qt::Key_Escape:
            finishWith(true);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            // Keys that produce text are swallowed. Keys without text, such as modifiers or F1,
            // pass on.
            return !key->text().isEmpty();  // the list cannot be typed into
        }
    }
    return QDialog::eventFilter(watched, event);
}
