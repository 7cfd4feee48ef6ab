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
constexpr int kFirstSymbol = 162;
constexpr int kLastSymbol = 253;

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
    picSymbols = new QWidget(this);
    picSymbols->setObjectName(QStringLiteral("picSymbols"));
    picSymbols->setGeometry(0, 0, 280, 80);
    cmbSymbols = new QComboBox(picSymbols);
    cmbSymbols->setObjectName(QStringLiteral("cmbSymbols"));
    cmbSymbols->setGeometry(12, 12, 256, 26);
    cmbSymbols->installEventFilter(this);
    cmdSymbols[0] = makeButton(picSymbols, "cmdSymbols", 0, QStringLiteral("&OK"), QRect(96, 46, 84, 26));
    cmdSymbols[1] = makeButton(picSymbols, "cmdSymbols", 1, QStringLiteral("&Cancel"), QRect(184, 46, 84, 26));

    // Text and password query
    picQuery = new QWidget(this);
    picQuery->setObjectName(QStringLiteral("picQuery"));
    picQuery->setGeometry(0, 0, 360, 116);
    imgQuery = new QLabel(picQuery);
    imgQuery->setObjectName(QStringLiteral("imgQuery"));
    imgQuery->setGeometry(12, 12, 32, 32);
    imgQuery->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    lblQuery = new QLabel(picQuery);
    lblQuery->setObjectName(QStringLiteral("lblQuery"));
    lblQuery->setGeometry(56, 12, 292, 32);
    lblQuery->setWordWrap(true);
    txtQuery = new QLineEdit(picQuery);
    txtQuery->setObjectName(QStringLiteral("txtQuery"));
    txtQuery->setGeometry(56, 48, 292, 26);
    txtQuery->installEventFilter(this);
    // A screen reader names each field by the question above it.
    lblQuery->setBuddy(txtQuery);
    cmdQuery[0] = makeButton(picQuery, "cmdQuery", 0, QStringLiteral("&OK"), QRect(176, 82, 84, 26));
    cmdQuery[1] = makeButton(picQuery, "cmdQuery", 1, QStringLiteral("&Cancel"), QRect(264, 82, 84, 26));

    // Selection from a list
    picSelectionList = new QWidget(this);
    picSelectionList->setObjectName(QStringLiteral("picSelectionList"));
    picSelectionList->setGeometry(0, 0, 320, 300);
    lblSelectionList[1] = new QLabel(picSelectionList);
    lblSelectionList[1]->setGeometry(12, 8, 296, 20);
    lstSelectionList = new QListWidget(picSelectionList);
    lstSelectionList->setObjectName(QStringLiteral("lstSelectionList"));
    lstSelectionList->setGeometry(12, 32, 296, 190);
    lblSelectionList[1]->setBuddy(lstSelectionList);
    lblSelectionList[0] = new QLabel(picSelectionList);
    lblSelectionList[0]->setGeometry(12, 228, 296, 22);
    lblSelectionList[0]->setFrameShape(QFrame::StyledPanel);
    for (int i = 0; i < 2; ++i) {
        lblSelectionList[i]->setObjectName(QStringLiteral("lblSelectionList"));
        lblSelectionList[i]->setProperty("index", i);
    }
    cmdSelectionList[0] = makeButton(picSelectionList, "cmdSelectionList", 0, QStringLiteral("&Cancel"), QRect(224, 262, 84, 26));
    cmdSelectionList[1] = makeButton(picSelectionList, "cmdSelectionList", 1, QStringLiteral("&OK"), QRect(136, 262, 84, 26));

    for (QWidget *panel : {picSymbols, picQuery, picSelectionList})
        panel->hide();

    connect(cmdSymbols[0], &QPushButton::clicked, this, &QueryDialog::acceptSymbol);
    connect(cmdSymbols[1], &QPushButton::clicked, this, [this] { finishWith(true); });
    connect(cmdQuery[0], &QPushButton::clicked, this, &QueryDialog::acceptQuery);
    connect(cmdQuery[1], &QPushButton::clicked, this, [this] { finishWith(true); });
    connect(txtQuery, &QLineEdit::returnPressed, this, &QueryDialog::acceptQuery);
    connect(cmdSelectionList[1], &QPushButton::clicked, this, &QueryDialog::acceptSelection);
    connect(cmdSelectionList[0], &QPushButton::clicked, this, [this] { finishWith(true); });
    connect(lstSelectionList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { lblSelectionList[0]->setText(item->text()); });
    connect(lstSelectionList, &QListWidget::itemDoubleClicked, this, [this] { acceptSelection(); });

    // F1 opens the help; Alt+F1 does nothing.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        if (m_help)
            m_help->show();
    });
}

void QueryDialog::prepare(LanguageCatalogue *catalogue)
{
    m_catalogue = catalogue;
    if (m_catalogue)
        m_catalogue->importEntries(this);
    fillSymbolList();
}

QString QueryDialog::text(int number, const QString &english) const
{
    return catalogueText(m_catalogue, number, english);
}

void QueryDialog::reset()
{
    m_dialogAborted = false;
    m_selectedText.clear();
    m_selectedListItem = -1;
}

void QueryDialog::fillSymbolList()
{
    cmbSymbols->clear();
    const QString label = text(13, QStringLiteral("Character No."));
    for (int c = kFirstSymbol; c <= kLastSymbol; ++c)
        cmbSymbols->addItem(QStringLiteral("  ") + QChar(c) + QStringLiteral("   ") + label + QLatin1Char(' ') + QString::number(c), c);
    cmbSymbols->setCurrentIndex(0);
}

void QueryDialog::showPanel(QWidget *panel)
{
    for (QWidget *p : {picSymbols, picQuery, picSelectionList})
        p->setVisible(p == panel);
    move(0, 0);
    setFixedSize(panel->size());
    centerForm(this);
}

void QueryDialog::runPanel(QWidget *panel)
{
    showPanel(panel);
    exec();
    panel->hide();
    hide();
}

void QueryDialog::finishWith(bool aborted)
{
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
    m_selectedListItem = cmbSymbols->currentData().toInt();
    m_selectedText = m_selectedListItem > 0 ? QString(QChar(m_selectedListItem)) : QString();
    finishWith(false);
}

void QueryDialog::acceptQuery()
{
    reset();
    m_selectedText = txtQuery->text();
    txtQuery->clear();
    finishWith(false);
}

void QueryDialog::acceptSelection()
{
    reset();
    int row = lstSelectionList->currentRow();
    if (row < 0)
        row = 0;
    const QListWidgetItem *item = lstSelectionList->item(row);
    const int value = item ? item->data(Qt::UserRole).toInt() : 0;
    m_selectedListItem = value;
    m_selectedText = value > 0 ? QLatin1Char(' ') + QString::number(value) : lblSelectionList[0]->text();
    finishWith(false);
}

QString QueryDialog::selectSymbol(bool &cancel)
{
    reset();
    setWindowTitle(text(14, QStringLiteral("Symbols")));
    runPanel(picSymbols);
    cancel = m_dialogAborted;
    return m_selectedText;
}

QString QueryDialog::showSelectionList(const QString &title, const QString &information, bool &cancel)
{
    reset();
    setWindowTitle(title);
    lblSelectionList[1]->setText(information);
    lblSelectionList[0]->setText(lstSelectionList->count() > 0 ? lstSelectionList->item(0)->text() : QString());
    runPanel(picSelectionList);
    cancel = m_dialogAborted;
    return m_selectedText;
}

void QueryDialog::queryDialog(QString &textInOut, int mode, QString &caption, QString &information, bool &cancel)
{
    reset();
    if (mode == SearchQuery) {
        if (caption.isEmpty())
            caption = text(15, QStringLiteral("Search"));
        if (information.isEmpty())
            information = text(16, QStringLiteral("Please enter the search text:"));
        txtQuery->setEchoMode(QLineEdit::Normal);
    } else if (mode == PlainQuery) {
        txtQuery->setEchoMode(QLineEdit::Normal);
    } else {
        if (caption.isEmpty())
            caption = text(17, QStringLiteral("Password"));
        if (information.isEmpty())
            information = text(18, QStringLiteral("Please enter the password:"));
        txtQuery->clear();
        txtQuery->setEchoMode(QLineEdit::Password);
        txtQuery->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    if (mode == SearchQuery || mode == PlainQuery)
        txtQuery->setStyleSheet(QString());
    setWindowTitle(caption);
    lblQuery->setText(information);
    if (!textInOut.isEmpty())
        txtQuery->setText(textInOut);
    txtQuery->setFocus();
    runPanel(picQuery);
    cancel = m_dialogAborted;
    if (!cancel)
        textInOut = m_selectedText;
}

QString QueryDialog::passwordQuery(int retryCount)
{
    QString password;
    if (retryCount == 0) {
        if (m_passwordSource)
            password = m_passwordSource();
    } else {
        QString caption = text(17, QStringLiteral("Password"));
        QString information = text(18, QStringLiteral("Please enter the password:"));
        bool cancelled = false;
        queryDialog(password, PasswordMode, caption, information, cancelled);
        if (cancelled)
            password.clear();
    }
    return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password + QLatin1Char(';');
}

bool QueryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtQuery && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtQuery, &QLineEdit::selectAll);
    if (watched == cmbSymbols && event->type() == QEvent::KeyPress) {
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
            return !key->text().isEmpty();  // the list cannot be typed into
        }
    }
    return QDialog::eventFilter(watched, event);
}
