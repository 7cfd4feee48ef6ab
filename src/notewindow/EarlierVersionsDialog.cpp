/*
 * A dialog that lists earlier versions of a note as they arrive and lets the user take one of
 * them. The caller feeds it through addVersion() while backups are read, ends with allRead(), and
 * uses setTakeAllowed() to say whether taking is possible at all. Each row stores its index into
 * m_versions; chosen() maps the current row back to a NoteVersion, and showChosen() fills the
 * lower pane. The take button needs both a chosen row and permission.
 */
#include "notewindow/EarlierVersionsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

EarlierVersionsDialog::EarlierVersionsDialog(const QString &noteTitle, const Texts &texts, QWidget *parent)
    : QDialog(parent), m_texts(texts)
{
    setObjectName(QStringLiteral("frmVersions"));
    setWindowTitle(m_texts(MessageId::EarlierVersionsTitle).arg(noteTitle));
    auto *layout = new QVBoxLayout(this);
    auto *what = new QLabel(m_texts(MessageId::EarlierVersionsExplained),
                            this);
    what->setWordWrap(true);
    layout->addWidget(what);
    m_status = new QLabel(m_texts(MessageId::ReadingBackups), this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_list = new QTreeWidget(split);
    m_list->setObjectName(QStringLiteral("versionList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({m_texts(MessageId::BackupOf), m_texts(MessageId::ChangedBy),
                             m_texts(MessageId::VersionText)});
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    m_list->setAccessibleName(m_texts(MessageId::Versions));
    auto *shown = new QWidget(split);
    auto *shownLayout = new QVBoxLayout(shown);
    shownLayout->setContentsMargins(0, 0, 0, 0);
    m_shortText = new QLabel(shown);
    m_shortText->setObjectName(QStringLiteral("lblShortText"));
    m_shortText->setTextFormat(Qt::PlainText);
    m_shortText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont heading = m_shortText->font();
    heading.setBold(true);
    m_shortText->setFont(heading);
    shownLayout->addWidget(m_shortText);
    m_text = new QPlainTextEdit(shown);
    m_text->setObjectName(QStringLiteral("txtVersion"));
    m_text->setReadOnly(true);
    m_text->setAccessibleName(m_texts(MessageId::VersionText));
    shownLayout->addWidget(m_text);
    split->setStretchFactor(0, 1);
    // The version text gets twice the list's share of the splitter's height.
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    auto *buttons = new QDialogButtonBox(this);
    m_take = buttons->addButton(m_texts(MessageId::TakeThisVersion), QDialogButtonBox::AcceptRole);
    m_take->setObjectName(QStringLiteral("cmdTake"));
    m_take->setEnabled(false);
    // The take button is the default but starts disabled until a row is chosen and taking is
    // allowed.
    m_take->setDefault(true);
    QPushButton *close = buttons->addButton(m_texts(MessageId::Close), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &EarlierVersionsDialog::showChosen);
    // Activating a row accepts only when the take button would.
    connect(m_list, &QTreeWidget::itemActivated, this, [this] {
        if (m_take->isEnabled())
            accept();
    });
    resize(620, 460);
}

QString EarlierVersionsDialog::firstLine(const Note &note)
{
    for (const QString &text : {note.shortText, note.body}) {
        // Only the first 4096 characters are searched, so a huge body costs little, and CR and LF
        // each split a line. For example, an empty shortText and a body of "\r\n  Hi \r\nx" give
        // "Hi".
        const QStringList lines = text.left(4096).split(QRegularExpression(QStringLiteral("[\r\n]")));
        for (const QString &line : lines)
            if (!line.trimmed().isEmpty())
                return line.trimmed();
    }
    return {};
}

void EarlierVersionsDialog::addVersion(const NoteVersion &version)
{
    m_versions.append(version);
    // As the note window writes dates: the active language's way.
    const QLocale locale = parentWidget() ? parentWidget()->locale() : QLocale();
    // Backups a few seconds apart are told apart by their seconds.
    const QString made = locale.toString(version.made.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                         + locale.toString(version.made.time(), QStringLiteral("HH:mm:ss"));
    QString line = firstLine(version.note);
    if (line.isEmpty())
        line = m_texts(MessageId::Empty);
    auto *item = new QTreeWidgetItem(m_list, {made, version.note.lastModifiedBy, line});
    // Column 0 holds the index into m_versions that chosen() reads back.
    item->setData(0, Qt::UserRole, static_cast<int>(m_versions.size() - 1));
    // The first row added is chosen, and a later row replaces it when its backup equals
    // m_preferred.
    if (m_list->topLevelItemCount() == 1 || (!m_preferred.isEmpty() && version.backup == m_preferred))
        m_list->setCurrentItem(item);
}

void EarlierVersionsDialog::allRead(const QString &problem)
{
    m_reading = false;
    // When versions are listed the status line is simply hidden; when none are, it shows the
    // problem or a default message.
    if (!m_versions.isEmpty()) {
        m_status->hide();
        return;
    }
    m_status->setText(problem.isEmpty() ? m_texts(MessageId::NoBackupHoldsNote) : problem);
}

void EarlierVersionsDialog::setTakeAllowed(bool allowed)
{
    m_takeAllowed = allowed;
    // Taking needs both permission and a chosen row; chosen() returns null when there is no
    // current row.
    m_take->setEnabled(allowed && chosen());
}

const NoteVersion *EarlierVersionsDialog::chosen() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return nullptr;
    const int index = item->data(0, Qt::UserRole).toInt();
    // An index out of range gives null.
    return index >= 0 && index < m_versions.size() ? &m_versions.at(index) : nullptr;
}

void EarlierVersionsDialog::showChosen()
{
    const NoteVersion *version = chosen();
    m_take->setEnabled(m_takeAllowed && version);
    if (!version) {
        m_shortText->clear();
        m_text->clear();
        return;
    }
    m_shortText->setText(version->note.shortText);
    // Hidden when empty, so no blank bold line takes up space.
    m_shortText->setVisible(!version->note.shortText.isEmpty());
    QString body = version->note.body;
    // CR LF is replaced first, then any lone CR; in the other order, each CR LF would become two
    // line breaks.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_text->setPlainText(body);
}
