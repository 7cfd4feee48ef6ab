#include "dialogs/StandardDialogs.h"

#include "platform/gui/Printer.h"
#include "platform/gui/SystemColors.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFormLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
constexpr int kDefaultFontFlags = 259;
constexpr int kCustomColours = 16;
constexpr quint32 kWhite = 0xFFFFFF;

QColor toQColor(qint64 colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

qint64 fromQColor(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

int screenDpi(QWidget *owner)
{
    if (owner)
        return owner->logicalDpiY();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// The shared part of open and save: the chosen path, or empty when cancelled.
QString showFileDialog(bool save, const QString &fileName, const QString &folder, const QString &filter,
                       const QString &defaultExt, const QString &title, int &filterIndex)
{
    QFileDialog dialog(QApplication::activeWindow(), title, folder);
    // Qt's own dialog: the same on every desktop, and one tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = fileDialogFilters(filter);
    dialog.setNameFilters(filters);
    if (filterIndex == 0)
        filterIndex = 1;
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    if (!defaultExt.isEmpty())
        dialog.setDefaultSuffix(defaultExt);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (filterIndex == 0)
        filterIndex = 1;
    return dialog.selectedFiles().first();
}

void showFile(bool save, QString &fileName, QString &folder, const QString &filter, const QString &defaultExt,
              const QString &title, int &filterIndex, bool &cancelled)
{
    const QString path = showFileDialog(save, fileName, folder, filter, defaultExt, title, filterIndex);
    cancelled = path.isEmpty();
    if (cancelled)
        return;
    // Names are kept as typed: "report.txt" and "Report.txt" are two files here,
    // and a leading "." names a hidden file.
    splitPath(path, folder, fileName);
}
}

QStringList fileDialogFilters(const QString &filter)
{
    QString text = filter;
    text.replace(QLatin1Char('|'), QChar(0));
    QStringList parts = text.split(QChar(0), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        parts = {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")};
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i);
        QString pattern = parts.at(i + 1);
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file here too, names without a dot included.
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // The dialog reads the patterns from the parentheses.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        const QString shown = open > 0 ? description.left(open).trimmed() : description.trimmed();
        filters << shown + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters;
}

void splitPath(const QString &path, QString &folder, QString &fileName)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder = path.left(slash + 1);
    fileName = path.mid(slash + 1);
}

void showOpenDialog(QString &fileName, QString &folder, const QString &filter, const QString &defaultExt,
                    const QString &title, int &filterIndex, bool &cancelled)
{
    showFile(false, fileName, folder, filter, defaultExt, title, filterIndex, cancelled);
}

void showSaveDialog(QString &fileName, QString &folder, const QString &filter, const QString &defaultExt,
                    const QString &title, int &filterIndex, bool &cancelled)
{
    showFile(true, fileName, folder, filter, defaultExt, title, filterIndex, cancelled);
}

bool showColorDialog(QWidget *owner, qint64 &colour, const QString &title)
{
    // Sixteen white custom colours each time; they are not kept.
    for (int i = 0; i < kCustomColours; ++i)
        QColorDialog::setCustomColor(i, toQColor(kWhite));
    // A system colour starts the dialog at the colour the user sees, not at its index.
    QColorDialog dialog(toQColor(SystemColors::translateColor(colour)), owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    colour = fromQColor(dialog.selectedColor());
    return true;
}

int logFontHeight(double points, int dpi)
{
    return -static_cast<int>(std::nearbyint(points * dpi / 72.0));
}

double fontSizeFromHeight(int height, int dpi)
{
    return -height * 72.0 / dpi;
}

int requestedWeight(bool bold)
{
    return bold ? 700 : 300;
}

namespace {
// The face of family a note in this weight and slant is shown in, as the
// family names it ("Book", "Regular", "Oblique", "Bold Italic"): the dialog
// opens on it rather than on the first face of its list.
QString faceFor(const QString &family, bool bold, bool italic)
{
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString &style : QFontDatabase::styles(family)) {
        // The face's own font: QFontDatabase::italic() does not count "Oblique" as slanted.
        const QFont face = QFontDatabase::font(family, style, 12);
        if (face.italic() != italic)
            continue;
        int distance = std::abs(face.weight() - wanted);
        // Narrower or wider cuts are other faces, not the plain one.
        for (const char *width : {"Condensed", "Narrow", "Expanded", "Extended"})
            if (style.contains(QLatin1String(width), Qt::CaseInsensitive))
                distance += 1000;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = style;
        }
    }
    return best;
}
}

bool showFontDialog(QWidget *owner, QString &fontName, float &fontSize, bool &bold, bool &italic, bool &underline,
                    bool &strikethrough, QString &charset, int &weight, qint64 &colour, int &flags)
{
    if (flags == 0)
        flags = kDefaultFontFlags;
    const int dpi = screenDpi(owner);
    QFont font(fontName.left(31));
    if (fontSize > 0)
        font.setPointSizeF(fontSizeFromHeight(logFontHeight(fontSize, dpi), dpi));
    // A light face is not what "not bold" means here: ask for the normal weight.
    font.setWeight(requestedWeight(bold) >= 500 ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikethrough);
    // The dialog lists real families and their styles: it opens on the family the
    // name stands for here ("MS Sans Serif" is some sans face), style included.
    font.setFamilies({QFontInfo(font).family()});
    if (const QString face = faceFor(font.family(), font.bold(), italic); !face.isEmpty())
        font.setStyleName(face);
    QFontDialog dialog(font, owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    // OK on what was shown changes nothing: the note keeps its own font name
    // (the dialog's size list has whole points: 8.25 comes back as 8).
    if (chosen.family() == font.family() && std::abs(chosen.pointSizeF() - font.pointSizeF()) < 0.5
        && (chosen.weight() >= 500) == (font.weight() >= 500) && chosen.italic() == font.italic()
        && chosen.underline() == font.underline() && chosen.strikeOut() == font.strikeOut())
        return false;
    const int height = logFontHeight(chosen.pointSizeF(), dpi);
    fontName = chosen.family();
    fontSize = static_cast<float>(fontSizeFromHeight(height, dpi));
    weight = chosen.weight();
    bold = weight >= 500;
    italic = chosen.italic();
    underline = chosen.underline();
    strikethrough = chosen.strikeOut();
    charset = QString::number(0);  // the Western character set: text is Unicode here
    static_cast<void>(colour);     // the dialog offers no colour: it comes back as it went in
    return true;
}

void showPrinterSetup(QWidget *owner, const PrintModule &module, PrinterSettings &saved,
                      const std::function<QString(MessageId)> &text)
{
    const auto tr = [&text](MessageId id) { return text ? text(id) : englishText(id); };
    Printer current(module, saved);
    QPageLayout layout = current.device()->pageLayout();

    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("PrinterSetup"));
    dialog.setWindowTitle(tr(MessageId::PrinterSetup));
    auto *printers = new QComboBox(&dialog);
    printers->setObjectName(QStringLiteral("printer"));
    const QStringList names = module.calls().printerNames();
    // Without any printer, printing goes into a PDF file the user names.
    if (names.isEmpty())
        printers->addItem(tr(MessageId::PdfFileNoPrinter), QString());
    const QString chosen = saved.printerName.isEmpty() ? module.calls().defaultPrinterName() : saved.printerName;
    for (const QString &name : names) {
        printers->addItem(name, name);
        if (name == chosen)
            printers->setCurrentIndex(printers->count() - 1);
    }
    auto *paper = new QComboBox(&dialog);
    paper->setObjectName(QStringLiteral("paper"));
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::Letter,
                                           QPageSize::Legal}) {
        paper->addItem(QPageSize::name(id), static_cast<int>(id));
        if (layout.pageSize().id() == id)
            paper->setCurrentIndex(paper->count() - 1);
    }
    auto *portrait = new QRadioButton(tr(MessageId::Portrait), &dialog);
    portrait->setObjectName(QStringLiteral("portrait"));
    auto *landscape = new QRadioButton(tr(MessageId::Landscape), &dialog);
    landscape->setObjectName(QStringLiteral("landscape"));
    (layout.orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);
    auto *form = new QFormLayout;
    form->addRow(tr(MessageId::PrinterLabel), printers);
    form->addRow(tr(MessageId::PaperLabel), paper);
    form->addRow(tr(MessageId::Orientation), orientation);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *all = new QVBoxLayout(&dialog);
    all->addLayout(form);
    all->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    saved.printerName = printers->currentData().toString();
    layout.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(paper->currentData().toInt())));
    layout.setOrientation(landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    saved.pageLayout = layout;
    const PrintDeviceState state = current.deviceState();
    saved.colorMode = state.colorMode;
    saved.duplex = state.duplex;
    saved.copies = state.copies;
    saved.valid = true;
}
