/*
 * Builds the fixed-layout system information window. It has an icon, a title over a grey shadow, a
 * version line, two notice lines, and one caption/value label pair per fact, set between two
 * separators above OK. The constructor creates every control at fixed positions, each with an
 * object name and an index property. fill must come next: it sets the texts, reads the facts
 * through SystemFacts, lets a catalogue apply its entries, and ends with packFacts. packFacts
 * hides facts with empty values, closes the gaps, and moves the lower separator and OK up to
 * shrink the window. Both notice texts are stored shifted and restored by unscrambleText.
 */
#include "dialogs/SystemInformationDialog.h"

#include "dialogs/SystemFacts.h"
#include "generated/Version.h"
#include "i18n/LanguageCatalogue.h"
#include "platform/gui/Canvas.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
// The notice and the line under it, kept scrambled in the program.
constexpr char16_t kNotice[] = {
    0x0042, 0x006D, 0x006D, 0x0075, 0x006D, 0x0063, 0x0060, 0x0060, 0x006B, 0x0016, 0x009E, 0x0014, 0x0025,
    0x0022, 0x0023, 0x0026, 0x000F, 0x0042, 0x0055, 0x0051, 0x000B, 0x003B, 0x005E, 0x0051, 0x0053, 0x0052,
    0x0047, 0x0053, 0x005B, 0x0002, 0x0045, 0x0045, 0x0055, 0x0043, 0x0049, 0x004B, 0x004B, 0x003F, 0x004B,
    0x004B, 0xFFE1, 0x0017, 0x0041, 0x0040, 0xFFF3, 0x0044, 0x003A, 0x0037, 0x0037, 0x0042, 0x0040, 0xFFEC,
    0x003D, 0x002F, 0x003C, 0x002D, 0x0039, 0x003C, 0x002A, 0x0028, 0xFFF1};
// Stored shifted like the notice and shown only after unscrambleText.
constexpr char16_t kSecondText[] = {
    0x0050, 0x0073, 0x0066, 0x0068, 0x0067, 0x005C, 0x0068, 0x0070, 0x0017, 0x0061, 0x005A, 0x0059, 0x0063,
    0x0065, 0x0011, 0x0055, 0x0065, 0x0053, 0x005F, 0x0065, 0x000B, 0x0058, 0x0058, 0x005C, 0x004C, 0x0006,
    0x004E, 0x0052, 0x0003, 0x0051, 0x004F, 0x0045, 0xFFFF, 0x0044, 0x0046, 0x0048, 0x0040, 0xFFFA, 0x0048,
    0x003E, 0xFFF7, 0x004F, 0x0044, 0x0049, 0x0045, 0xFFF2, 0x0040, 0x0047, 0x003D, 0xFFFC};
// The number of code units of the restored notice that come before the inserted first-creation
// year.
constexpr int kYearAfter = 12;
// Fact rows start at y 142, under the upper separator at y 130. Each row is 22 px: a 20 px label
// plus a 2 px gap.
constexpr int kFactsTop = 142;
constexpr int kFactHeight = 22;

// The arrays have no terminating zero, so the whole length N is used.
template <size_t N>
QString scrambled(const char16_t (&codes)[N])
{
    return QString::fromUtf16(codes, static_cast<qsizetype>(N));
}

// The two labels of a pair share one object name and differ only in their index property. An index
// of -1 sets no such property.
QLabel *label(QWidget *parent, const char *name, int index, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (index >= 0)
        l->setProperty("index", index);
    l->setGeometry(geometry);
    return l;
}
}

SystemInformationDialog::SystemInformationDialog(QWidget *parent) : QDialog(parent)
{
    // The window's name in the language file, which users' files keep.
    setObjectName(QStringLiteral("frmSysInfo"));
    setWindowTitle(QStringLiteral("System Information"));
    // 396 is the height for all nine facts. packFacts recomputes the height once the facts are
    // known.
    setFixedSize(480, 396);

    iconLabel = label(this, "imgSysInfo", -1, QString(), QRect(16, 16, 48, 48));
    // An application without an icon leaves the pixmap null, and fill then skips the cursor.
    iconLabel->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    // Element 0 is the shadow under element 1.
    titleLabels[0] = label(this, "lblAppTitle", 0, QString(), QRect(82, 14, 380, 34));
    titleLabels[1] = label(this, "lblAppTitle", 1, QString(), QRect(80, 12, 380, 34));
    for (QLabel *t : titleLabels)
        t->setFont(titleFont);
    QPalette shadow = titleLabels[0]->palette();
    shadow.setColor(QPalette::WindowText, QColor(160, 160, 160));
    titleLabels[0]->setPalette(shadow);
    versionLabel = label(this, "lblVersion", -1, QString(), QRect(80, 48, 380, 18));
    copyrightLabels[0] = label(this, "lblCopyright", 0, QString(), QRect(80, 70, 380, 36));
    copyrightLabels[1] = label(this, "lblCopyright", 1, QString(), QRect(80, 106, 380, 18));
    // A translated notice may be longer than the English one: it wraps instead of being cut.
    copyrightLabels[0]->setWordWrap(true);

    separators[0] = new QFrame(this);
    separators[1] = new QFrame(this);
    for (int i = 0; i < 2; ++i) {
        separators[i]->setObjectName(QStringLiteral("lineSysInfo"));
        separators[i]->setProperty("index", i);
        separators[i]->setFrameShape(QFrame::HLine);
        separators[i]->setFrameShadow(QFrame::Sunken);
    }
    // The upper separator lies between the notice lines (ending at y 124) and the first fact row
    // at y 142.
    separators[0]->setGeometry(16, 130, 448, 4);

    // The order of this table is the order on screen, and packFacts walks the same pairs in the
    // same order.
    const struct
    {
        LabelPair *pair;
        const char *name;
        const char *caption;
    } facts[] = {
        {&systemVersionLabels, "lblSystemVersion", "Operating system:"},
        {&processorLabels, "lblProcessor", "Processor:"},
        {&totalMemoryLabels, "lblTotalPhysMem", "Total phys. memory:"},
        {&freeMemoryLabels, "lblAvailPhysMem", "Available phys. memory:"},
        {&totalSwapLabels, "lblTotalPagefile", "Total pagefile:"},
        {&usedMemoryLabels, "lblUsedMemory", "Used memory:"},
        {&currentFolderLabels, "lblCurrentFolder", "Current folder:"},
        {&programFolderLabels, "lblWindowsFolder", "Program folder:"},
        {&dataFolderLabels, "lblSystemFolder", "Data folder:"},
    };
    int y = kFactsTop;
    for (const auto &fact : facts) {
        (*fact.pair)[0] = label(this, fact.name, 0, QString::fromUtf8(fact.caption), QRect(16, y, 160, 20));
        (*fact.pair)[1] = label(this, fact.name, 1, QString(), QRect(180, y, 284, 20));
        y += kFactHeight;
    }
    // With nine rows, y is 142 + 9 × 22 = 340. The separator goes to 342 and OK to 352. OK's
    // bottom at 380 plus a 16 px margin gives the fixed height of 396.
    separators[1]->setGeometry(16, y + 2, 448, 4);
    okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setGeometry(376, y + 12, 88, 28);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

QString SystemInformationDialog::unscrambleText(const QString &s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(static_cast<char16_t>(out.at(i).unicode() + i + 1));
    return out;
}

QString SystemInformationDialog::copyrightNotice(int firstCreateYear)
{
    QString text = unscrambleText(scrambled(kNotice));
    // A year of 0 or less leaves the notice unchanged. A year Y inserts "Y-" after the first
    // kYearAfter code units.
    if (firstCreateYear > 0)
        text = text.left(kYearAfter) + QString::number(firstCreateYear) + QLatin1Char('-') + text.mid(kYearAfter);
    return text;
}

QString SystemInformationDialog::compactPathToLabel(const QLabel *l, const QString &path)
{
    // An empty path, a null label or a label without a parent returns the path unchanged.
    // Otherwise Canvas::pathEllipsis shortens it to the label's width, measured in the parent's
    // font.
    if (path.isEmpty() || !l || !l->parentWidget())
        return path;
    return Canvas::pathEllipsis(path, l->parentWidget()->font(), l->width());
}

void SystemInformationDialog::setFolderLabel(QLabel *l, const QString &path)
{
    // Linux paths are case-sensitive: shown as they are.
    l->setText(compactPathToLabel(l, path));
    // The tooltip keeps the full path when the label shows a shortened one.
    l->setToolTip(path);
}

void SystemInformationDialog::fill(const QString &programFolder, const QString &dataFolder, LanguageCatalogue *catalogue)
{
    // The window's own picture as its mouse pointer.
    if (!iconLabel->pixmap().isNull())
        setCursor(QCursor(iconLabel->pixmap().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    const QString title = QApplication::applicationName();
    titleLabels[0]->setText(title);
    titleLabels[1]->setText(title);
    versionLabel->setText(QStringLiteral("V. %1.%2").arg(QuillboxVersion::kMajor).arg(QuillboxVersion::kMinor));
    copyrightLabels[0]->setText(copyrightNotice(firstCreateYear));
    copyrightLabels[1]->setText(unscrambleText(scrambled(kSecondText)));

    SystemFacts info;
    info.setFolders(programFolder, dataFolder);
    systemVersionLabels[1]->setText(info.getSystemName());
    processorLabels[1]->setText(info.getProcessorName());
    // Figures as the active language writes them.
    const QLocale locale = catalogueLocale(catalogue);
    totalMemoryLabels[1]->setText(info.getMemoryStatus(SystemFacts::TotalPhysical, true, locale));
    freeMemoryLabels[1]->setText(info.getMemoryStatus(SystemFacts::AvailablePhysical, true, locale));
    totalSwapLabels[1]->setText(info.getMemoryStatus(SystemFacts::PageFileInUse, true, locale));
    // The load becomes a percent before the kilobyte flag is looked at, so passing false changes
    // nothing here.
    usedMemoryLabels[1]->setText(info.getMemoryStatus(SystemFacts::MemoryLoad, false, locale));
    setFolderLabel(currentFolderLabels[1], info.getCurrentFolder());
    setFolderLabel(programFolderLabels[1], info.programFolder());
    setFolderLabel(dataFolderLabels[1], info.dataFolder());
    // A null catalogue leaves the English texts set above.
    if (catalogue)
        catalogue->importEntries(this);
    // packFacts runs last, once every value text is set, because it hides a row by its value's
    // text.
    packFacts();
}

void SystemInformationDialog::packFacts()
{
    // A fact this system does not have is left out rather than shown empty.
    const LabelPair *facts[] = {&systemVersionLabels, &processorLabels,     &totalMemoryLabels,
                                &freeMemoryLabels,  &totalSwapLabels, &usedMemoryLabels,
                                &currentFolderLabels, &programFolderLabels, &dataFolderLabels};
    int y = kFactsTop;
    for (const LabelPair *pair : facts) {
        // A value of only blanks counts as empty. For example, a cpuinfo without any known key
        // hides the processor row, and every row below it moves up 22 px.
        const bool shown = !(*pair)[1]->text().trimmed().isEmpty();
        for (QLabel *l : *pair) {
            l->setVisible(shown);
            // Hidden labels are still moved to the current y but do not advance it, so they sit
            // under the next row without taking space.
            l->move(l->x(), y);
        }
        if (shown)
            y += kFactHeight;
    }
    separators[1]->move(separators[1]->x(), y + 2);
    okButton->move(okButton->x(), y + 12);
    // With all nine facts shown, y is 340, giving 340 + 12 + 28 + 16 = 396, the constructor's
    // height. Each hidden fact takes 22 px off.
    setFixedSize(width(), y + 12 + okButton->height() + 16);
}
