#pragma once

#include <QString>

// One of the note window's two text controls, as the database code sees it.
struct NoteTextState
{
    QString Text;
    QString Tag;
    QString FontName = QStringLiteral("MS Sans Serif");
    double FontSize = 8.25;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    qint64 BackColor = 0x80000005;
    qint64 ForeColor = 0x80000008;
};

// The note window as the database code sees it.
class NoteView
{
public:
    virtual ~NoteView() = default;

    virtual QString RecordSetID() const = 0;
    // Setting another record first writes the shown note when it has changes.
    virtual void SetRecordSetID(const QString &id) = 0;
    virtual bool DataHasChanged() const = 0;
    // Shut-down clears it once the note is stored (or kept safe elsewhere).
    virtual void SetDataHasChanged(bool changed) = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString &caption) = 0;
    virtual void SetBusyPointer(bool busy) = 0;
    // Index 0 is the short text, 1 the body.
    virtual NoteTextState TxtInfo(int index) const = 0;
    virtual void SetTxtInfo(int index, const NoteTextState &state) = 0;
};
