#pragma once

#include "controls/DrawnControl.h"
#include "controls/PropertyTable.h"
#include "platform/gui/SystemColors.h"

#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <limits>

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
class NoteTextEdit : public DrawnControl
{
    Q_OBJECT
public:
    // A text from this size on keeps kLinesPerBlock lines in one block of the
    // editor, for speed; outside nothing shows it.
    static constexpr qsizetype kGroupFrom = 512 * 1024;
    static constexpr int kLinesPerBlock = 16;

    explicit NoteTextEdit(QWidget *parent = nullptr);
    ~NoteTextEdit() override;

    // ---- properties
    QString text() const;
    // The text as the editor holds it, with LF line ends: no conversion, for a quick copy.
    QString plainText() const { return internalText(); }
    // The text as the editor holds it, a bare copy: LineEnds::fromEditor makes it the plain text.
    QString heldText() const;
    void setText(const QString &text);
    QString value() const { return text(); }
    void setValue(const QString &text) { setText(text); }
    bool captionAbove() const { return m_captionAbove; }
    void setCaptionAbove(bool above);
    float captionWidth() const { return m_captionWidth; }
    void setCaptionWidth(float twips);
    qint64 captionBackColor() const { return m_captionBackColor; }
    void setCaptionBackColor(qint64 colour);
    qint64 captionForeColor() const { return m_captionForeColor; }
    void setCaptionForeColor(qint64 colour);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);
    int scrollBars() const { return m_scrollBars; }
    void setScrollBars(int bars);
    QString allowedValues() const { return m_allowedValues; }
    void setAllowedValues(const QString &allowed);
    QString disallowedChars() const { return m_disallowedChars; }
    QString controlId() const { return m_controlId; }
    void setControlId(const QString &id);
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    int borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    qint64 foreColor() const { return m_foreColor; }
    void setForeColor(qint64 colour);
    bool causesValidation() const { return m_causesValidation; }
    void setCausesValidation(bool causes);
    bool locked() const;
    void setLocked(bool locked);
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);
    bool fontBold() const { return controlFont().bold(); }
    void setFontBold(bool on);
    bool fontItalic() const { return controlFont().italic(); }
    void setFontItalic(bool on);
    bool fontStrikethru() const { return controlFont().strikeOut(); }
    void setFontStrikethru(bool on);
    bool fontUnderline() const { return controlFont().underline(); }
    void setFontUnderline(bool on);
    QString fontName() const { return controlFont().family(); }
    void setFontName(const QString &name);
    float fontSize() const { return static_cast<float>(controlFont().pointSizeF()); }
    void setFontSize(float points);
    // Positions and lengths count a line break as two characters, as Text does.
    int selStart() const;
    void setSelStart(int start);
    int selLength() const;
    void setSelLength(int length);
    QString selText() const;
    void setSelText(const QString &text);
    QString passwordChar() const { return m_passwordChar; }
    void setPasswordChar(const QString &character);
    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool on);
    bool enabled() const { return isEnabled(); }
    void enable(bool enabled);
    bool hideSelection() const { return true; }
    bool dataChanged() const;
    void setDataChanged(bool changed);
    bool multiLine() const { return m_activeIsMulti; }
    void setMultiLine(bool multi);

    // ---- methods of the control
    // A control of the class named by ProgId ("Qt." + class name) added to
    // this control (or to container); null and LastError set on failure.
    QWidget *addControl(const QString &progId, const QString &name, QWidget *container = nullptr);
    QWidget *addStandardControl(int kind, QWidget *container = nullptr);
    int getControlsCount() const;
    // The error of the last failed AddControl: number and description.
    int lastErrorNumber() const { return m_lastErrorNumber; }
    QString lastErrorDescription() const { return m_lastErrorDescription; }

    // ---- text operations
    // What a long load tells as it goes (bytes read of the file's size); false
    // from it cancels the load, which then leaves the text as it was.
    using LoadProgress = std::function<bool(qint64 done, qint64 total)>;
    // A file that is no regular file fails with EISDIR, one larger than mostBytes with EFBIG,
    // a cancelled load with ECANCELED.
    [[nodiscard]] bool loadFile(const QString &fileName, qint64 mostBytes = std::numeric_limits<qint64>::max(),
                                const LoadProgress &progress = {});
    // 0, or the negated error number (-76 path not found, -70 permission denied, -61 disk full, -75 other).
    [[nodiscard]] int saveTextFile(const QString &filename, const QString &text = QString());
    // The system's errno behind the last LoadFile or SaveTextFile that failed, so a
    // message can name the real reason (read-only file system, disk full, ...).
    int lastSystemError() const { return m_lastSystemError; }
    bool undo();
    void cutTextIntoClipboard();
    void copyTextIntoClipboard();
    void pasteTextFromClipboard();
    void clearText();
    void selectAllText();
    void sortText();
    void optimizeText();
    int searchText(const QString &searchExpression, int startPosition);
    int rowsCount() const;
    int getActualRow() const;
    int getActualColumn() const;

    // Sorts ascending by exact character codes; empty lines are not expected here.
    static void sortLines(QStringList &lines);

    // ---- printing
    // What printing saved of the printer, and the margins it printed with.
    struct PrintSettingsRecord
    {
        int settingA = 0;  // the orientation
        int scaleMode = 1;
        float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
        QString fontName;
        double fontSize = 0;
        bool fontItalic = false, fontUnderline = false, fontStrikethru = false, fontBold = false;
        int fontCharset = 0;
        int fontWeight = 0;
        int colorMode = 2;
        quint32 foreColor = 0;
        int settingB = 0;  // the duplex mode
        bool printPageNumber = false;
    };
    // Prints the whole text between the margins (converted in place to twips
    // when unit is 1440 or 567), header in the first line of every page,
    // page labels from the second page on when asked. False for an empty text,
    // which leaves the printer untouched.
    bool printText(Printer &printer, float &marginLeft, float &marginTop, float &marginRight, float &marginBottom,
                   int unit, const QString &header, bool printPageNumber = false);
    bool isPrinting() const { return m_printer != nullptr; }
    const PrintSettingsRecord &printSettings() const { return m_printSettings; }
    float printerOffsetX() const { return m_printerOffsetX; }
    float printerOffsetY() const { return m_printerOffsetY; }

    // ---- layout and design
    void arrangeControls();
    void updateScrollBars();
    void readProperties(const PropertyBag &bag);
    // Every saved property: key, designed default, getter and setter.
    static const PropertyTable<NoteTextEdit> &properties();
    void writeProperties(PropertyBag &bag) const;

    // The constituent parts, for the host's focus handling and for tests.
    QWidget *activeEdit() const;
    QLabel *captionLabel() const { return m_captionLabel; }
    QPlainTextEdit *multilineEdit() const { return m_multilineEdit; }
    QLineEdit *normalEdit() const { return m_normalEdit; }

signals:
    void change();
    void buttonClick();
    void getDataMember(QString &dataMember, QObject *&data);

protected:
    // A drag carries the selection (or the whole text) from the edit field.
    void fillDragData(QMimeData *dragged) override;
    QWidget *dragSource() override { return activeEdit(); }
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
    // Each block's count, from the text the whole document was just set to.
    void countSeparatorsOf(const QString &internal);
    int lineBreaksBefore(int internalPosition) const;
    void onTextChanged();
    bool filterKeyPress(QKeyEvent *event);
    bool forwardMouse(QWidget *part, QMouseEvent *event);
    bool selectLineOnTripleClick(QMouseEvent *event);
    bool forwardDrag(QWidget *part, QEvent *event);
    struct Fields;
    void commonChanged(Common which) override;
    void putText(const QString &text);
    void changeFont(const std::function<void(QFont &)> &part);
    void applyAlignment();
    void applyColours();
    void applyFrame();
    void applyScrollPolicy();
    void applyWrapAndDirection();
    QString internalText() const;
    int toExternal(int internalPosition) const;
    int toInternal(int externalPosition) const;
    void setInternalSelection(int start, int end);
    void replaceSelectionOrAll(bool whole, const QString &externalText);
    void savePrinterSettings(Printer &printer);
    void measurePrinterOffsets(Printer &printer);
    void setPrintOrigin(Printer &printer, float marginLeft, float marginTop);
    void applyPrintFont(Printer &printer, const QFont &font, quint32 colour);
    void restorePrinterSettings();

    QPlainTextEdit *m_multilineEdit = nullptr;
    bool m_lineSeparators = false;  // the editor may hold line separators
    const QString *m_textGoingIn = nullptr;  // the whole text being set into the editor, while it goes in
    QElapsedTimer m_doubleClick;    // since the last double-click in the editor
    QPointF m_doubleClickAt;
    QLineEdit *m_normalEdit = nullptr;
    QLabel *m_captionLabel = nullptr;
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
    int m_borderStyle = 1;
    qint64 m_foreColor = SystemColors::kWindowText;
    qint64 m_captionBackColor = SystemColors::kButtonFace;
    qint64 m_captionForeColor = SystemColors::kButtonText;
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
