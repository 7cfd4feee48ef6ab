#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include "ControlBase.h"
#include "PropertyTable.h"

#include <QElapsedTimer>
#include <QWidget>

class Printer;
class PropertyBag;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;

// The composite edit control of the note window: a multi-line and a
// single-line edit field, one of them in use (ActiveEdit), with a caption
// label beside or above it. It filters typed and pasted characters against
// AllowedValues, forwards the edit field's events with their parameters by
// reference, and hands its text out and takes it in with CR LF line breaks.
// Lengths are twips; colours are colour values (0x800000nn a system colour).
class TextCtrl : public ControlBase
{
    Q_OBJECT
public:
    // A text from this size on keeps kLinesPerBlock lines in one block of the
    // editor, for speed; outside nothing shows it.
    static constexpr qsizetype kGroupFrom = 512 * 1024;
    static constexpr int kLinesPerBlock = 16;

    explicit TextCtrl(QWidget *parent = nullptr);
    ~TextCtrl() override;

    // ---- properties
    QString Text() const;
    // The text as the editor holds it, with LF line ends: no conversion, for a quick copy.
    QString PlainText() const { return internalText(); }
    void SetText(const QString &text);
    QString Value() const { return Text(); }
    void SetValue(const QString &text) { SetText(text); }
    QString Caption() const;
    void SetCaption(const QString &caption);
    bool CaptionAbove() const { return m_captionAbove; }
    void SetCaptionAbove(bool above);
    float CaptionWidth() const { return m_captionWidth; }
    void SetCaptionWidth(float twips);
    qint64 CaptionBackColor() const { return m_captionBackColor; }
    void SetCaptionBackColor(qint64 colour);
    qint64 CaptionForeColor() const { return m_captionForeColor; }
    void SetCaptionForeColor(qint64 colour);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);
    int ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(int bars);
    QString AllowedValues() const { return m_allowedValues; }
    void SetAllowedValues(const QString &allowed);
    QString DisallowedChars() const { return m_disallowedChars; }
    QString ControlID() const { return m_controlId; }
    void SetControlID(const QString &id);
    int Alignment() const { return m_alignment; }
    void SetAlignment(int alignment);
    int Appearance() const { return m_appearance; }
    void SetAppearance(int appearance);
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style);
    qint64 BackColor() const { return m_backColor; }
    void SetBackColor(qint64 colour);
    qint64 ForeColor() const { return m_foreColor; }
    void SetForeColor(qint64 colour);
    bool CausesValidation() const { return m_causesValidation; }
    void SetCausesValidation(bool causes);
    bool Locked() const;
    void SetLocked(bool locked);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    QFont Font() const;
    void SetFont(const QFont &font);
    bool FontBold() const { return Font().bold(); }
    void SetFontBold(bool on);
    bool FontItalic() const { return Font().italic(); }
    void SetFontItalic(bool on);
    bool FontStrikethru() const { return Font().strikeOut(); }
    void SetFontStrikethru(bool on);
    bool FontUnderline() const { return Font().underline(); }
    void SetFontUnderline(bool on);
    QString FontName() const { return Font().family(); }
    void SetFontName(const QString &name);
    float FontSize() const { return static_cast<float>(Font().pointSizeF()); }
    void SetFontSize(float points);
    // Positions and lengths count a line break as two characters, as Text does.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    void SetSelText(const QString &text);
    QString PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(const QString &character);
    bool RightToLeft() const { return m_rightToLeft; }
    void SetRightToLeft(bool on);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);
    bool HideSelection() const { return true; }
    // The edit field in use, standing in for its window handle.
    QWidget *hWnd() const { return ActiveEdit(); }
    bool DataChanged() const;
    void SetDataChanged(bool changed);
    bool MultiLine() const { return m_activeIsMulti; }
    void SetMultiLine(bool multi);

    // ---- methods of the control
    // A control of the class named by ProgId ("Qt." + class name) added to
    // this control (or to objContainer); null and LastError set on failure.
    QWidget *AddControl(const QString &progId, const QString &name, QWidget *objContainer = nullptr);
    QWidget *AddStandardControl(int eType, QWidget *objContainer = nullptr);
    int GetControlsCount() const;
    // The error of the last failed AddControl: number and description.
    int LastErrorNumber() const { return m_lastErrorNumber; }
    QString LastErrorDescription() const { return m_lastErrorDescription; }

    // ---- text operations
    [[nodiscard]] bool LoadFile(const QString &sFilename);
    // 0, or the negated error number (-76 path not found, -70 permission denied, -61 disk full, -75 other).
    [[nodiscard]] int SaveTextFile(const QString &Filename, const QString &text = QString());
    // The system's errno behind the last LoadFile or SaveTextFile that failed, so a
    // message can name the real reason (read-only file system, disk full, ...).
    int LastSystemError() const { return m_lastSystemError; }
    bool Undo();
    void CutTextIntoClipboard();
    void CopyTextIntoClipboard();
    void PasteTextFromClipboard();
    void ClearText();
    void SelectAllText();
    void SortText();
    void OptimizeText();
    int SearchText(const QString &SearchExpression, int StartPosition);
    int RowsCount() const;
    int GetActualRow() const;
    int GetActualColumn() const;

    // Sorts ascending by exact character codes; empty lines are not expected here.
    static void SortLines(QStringList &lines);

    // ---- printing
    // What printing saved of the printer, and the margins it printed with.
    struct PrintSettingsRecord
    {
        int SettingA = 0;  // the orientation
        int ScaleMode = 1;
        float MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
        QString FontName;
        double FontSize = 0;
        bool FontItalic = false, FontUnderline = false, FontStrikethru = false, FontBold = false;
        int FontCharset = 0;
        int FontWeight = 0;
        int ColorMode = 2;
        quint32 ForeColor = 0;
        int SettingB = 0;  // the duplex mode
        bool PrintPageNumber = false;
    };
    // Prints the whole text between the margins (converted in place to twips
    // when eValueUnit is 1440 or 567), Header in the first line of every page,
    // page labels from the second page on when asked. False for an empty text,
    // which leaves the printer untouched. The first form prints on the
    // printer the last setup chose (PrinterSettings::Saved).
    bool PrintText(float &MarginLeft, float &MarginTop, float &MarginRight, float &MarginBottom, int eValueUnit,
                   const QString &Header, bool PrintPageNumber = false);
    bool PrintText(Printer &printer, float &MarginLeft, float &MarginTop, float &MarginRight, float &MarginBottom,
                   int eValueUnit, const QString &Header, bool PrintPageNumber = false);
    bool IsPrinting() const { return m_printer != nullptr; }
    const PrintSettingsRecord &PrintSettings() const { return m_printSettings; }
    float PrinterOffsetX() const { return m_printerOffsetX; }
    float PrinterOffsetY() const { return m_printerOffsetY; }

    // ---- layout and design
    void ArrangeControls();
    void UpdateScrollBars();
    void ReadProperties(const PropertyBag &bag);
    // Every saved property: key, designed default, getter and setter.
    static const PropertyTable<TextCtrl> &Properties();
    void WriteProperties(PropertyBag &bag) const;

    // The constituent parts, for the host's focus handling and for tests.
    QWidget *ActiveEdit() const;
    QLabel *CaptionLabel() const { return m_lblCaption; }
    QPlainTextEdit *MultilineEdit() const { return m_txtMultiline; }
    QLineEdit *NormalEdit() const { return m_txtNormal; }

signals:
    void Change();
    void ButtonClick();
    void GetDataMember(QString &DataMember, QObject *&Data);

protected:
    // A drag carries the selection (or the whole text) from the edit field.
    void fillDragData(QMimeData *dragged) override;
    QWidget *dragSource() override { return ActiveEdit(); }
    bool takesDropsItself() const override { return false; }
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Line ends inside the editor: CR LF and lone CRs become LF.
    static QString toInternalText(const QString &text);
    // Turns LFs into line separators but every kLinesPerBlock-th; run carries
    // the lines since the last LF from one piece of a text to the next.
    static void groupLines(QString &internal, int &run);
    void countSeparators(int position, int added);
    int lineBreaksBefore(int internalPosition) const;
    void onTextChanged();
    bool filterKeyPress(QKeyEvent *event);
    bool forwardMouse(QWidget *part, QMouseEvent *event);
    bool selectLineOnTripleClick(QMouseEvent *event);
    bool forwardDrag(QWidget *part, QEvent *event);
    void applyColours();
    void applyFrame();
    void applyScrollPolicy();
    void applyWrapAndDirection();
    QString internalText() const;
    int toExternal(int internalPosition) const;
    int toInternal(int externalPosition) const;
    void setInternalSelection(int start, int end);
    void replaceSelectionOrAll(bool whole, const QString &externalText);
    void SavePrinterSettings(Printer &printer);
    void MeasurePrinterOffsets(Printer &printer);
    void SetPrintOrigin(Printer &printer, float marginLeft, float marginTop);
    void ApplyPrintFont(Printer &printer, const QFont &font, quint32 colour);
    void RestorePrinterSettings();

    QPlainTextEdit *m_txtMultiline = nullptr;
    bool m_lineSeparators = false;  // the editor may hold line separators
    QElapsedTimer m_doubleClick;    // since the last double-click in the editor
    QPointF m_doubleClickAt;
    QLineEdit *m_txtNormal = nullptr;
    QLabel *m_lblCaption = nullptr;
    QPointer<QPushButton> m_ctlDynamicalCommandButton;
    bool m_activeIsMulti = true;
    int m_scrollBars = 3;
    bool m_captionAbove = false;
    bool m_wordWrap = false;
    float m_captionWidth = 0;
    QString m_controlId;
    QString m_allowedValues;
    QString m_disallowedChars;
    bool m_rightToLeft = false;
    bool m_commandButtonAdded = false;
    bool m_inChangeFilter = false;
    int m_alignment = 0;
    int m_appearance = 1;
    int m_borderStyle = 1;
    qint64 m_backColor = 0x80000005;
    qint64 m_foreColor = 0x80000008;
    qint64 m_captionBackColor = 0x8000000F;
    qint64 m_captionForeColor = 0x80000012;
    bool m_causesValidation = true;
    int m_maxLength = 0;
    QString m_passwordChar;
    Printer *m_printer = nullptr;  // while a document is open
    PrintSettingsRecord m_printSettings;
    float m_printerOffsetX = 0;
    float m_printerOffsetY = 0;
    int m_lastSystemError = 0;
    int m_lastErrorNumber = 0;
    QString m_lastErrorDescription;
};
