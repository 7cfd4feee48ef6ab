#pragma once

#include "util/MessageId.h"
#include <QString>

#include <functional>

class QWidget;
class PrintModule;
struct PrinterSettings;

// The file, colour, font and printer dialogs behind plain functions whose
// arguments and results are the ones older callers expect. Colours are
// 0x00BBGGRR; font sizes are points.

// Filter: description and pattern pairs, each followed by "|" or a NUL
// character ("Text (*.txt)|*.txt|All Files (*.*)|*.*|"). FilterIndex counts
// from 1 (0 counts as 1) and comes back as the chosen filter's. Folder comes
// back ending in "/", FileName without a folder. On cancel Cancelled is set
// and FileName and Folder keep their values.
void showOpenDialog(QString &fileName, QString &folder, const QString &filter, const QString &defaultExt,
                    const QString &title, int &filterIndex, bool &cancelled);
// The same for saving; the name is kept as the user typed it.
void showSaveDialog(QString &fileName, QString &folder, const QString &filter, const QString &defaultExt,
                    const QString &title, int &filterIndex, bool &cancelled);

// True when the user chose a colour, which then replaces Colour.
// Title: the dialog's caption; empty keeps Qt's own.
bool showColorDialog(QWidget *owner, qint64 &colour, const QString &title = QString());

// True when the user chose a font; the values come back as a font
// description gives them (size from the height at the screen's DPI, weight
// 100..900, Bold for weight 500 and more, Charset as decimal text). Flags 0
// counts as 259. A cancel leaves every value as it was.
bool showFontDialog(QWidget *owner, QString &fontName, float &fontSize, bool &bold, bool &italic, bool &underline,
                    bool &strikethrough, QString &charset, int &weight, qint64 &colour, int &flags);

// Chooses the printer, paper and orientation; the choice is kept for the next setup and
// for printing. module lists the printers; text gives the dialog's texts in the active language.
void showPrinterSetup(QWidget *owner, const PrintModule &module, PrinterSettings &settings,
                      const std::function<QString(MessageId)> &text = {});

// The font description's arithmetic: the height (negative) of a size at a
// DPI, rounded, and the size of a height, not rounded.
int logFontHeight(double points, int dpi);
double fontSizeFromHeight(int height, int dpi);
// The weight a request asks for: 700 bold, 300 otherwise.
int requestedWeight(bool bold);

// The filter as the file dialog lists it, and the path split into folder and name.
QStringList fileDialogFilters(const QString &filter);
void splitPath(const QString &path, QString &folder, QString &fileName);
