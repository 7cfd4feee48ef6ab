#pragma once

#include "NoteView.h"

#include <functional>

// The note the main window holds for the database code: record identity,
// caption, change flag and the two text controls' contents and fonts.
// Writes its note through the given function when another record is set
// while it has changes.
class NoteBuffer : public NoteView
{
public:
    using WriteNote = std::function<bool(int number)>;
    explicit NoteBuffer(WriteNote writeNote);

    QString RecordSetID() const override { return m_recordSetId; }
    void SetRecordSetID(const QString &id) override;
    bool DataHasChanged() const override { return m_changed; }
    void SetDataHasChanged(bool changed) override { m_changed = changed; }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString &caption) override { m_caption = caption; }
    // Not a window: there is no pointer to show.
    void SetBusyPointer(bool) override {}
    NoteTextState TxtInfo(int index) const override;
    void SetTxtInfo(int index, const NoteTextState &state) override;

private:
    WriteNote m_writeNote;
    QString m_recordSetId;
    QString m_caption;
    bool m_changed = false;
    NoteTextState m_text[2];
};
