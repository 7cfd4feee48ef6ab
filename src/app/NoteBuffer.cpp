/*
 * Keeps one note's identity, caption, change flag and two text states in memory.
 */
#include "NoteBuffer.h"

NoteBuffer::NoteBuffer(WriteNote writeNote) : m_writeNote(std::move(writeNote)) {}

void NoteBuffer::SetRecordSetID(const QString &id)
{
    if (id != m_recordSetId) {
        if (m_changed && !m_recordSetId.isEmpty() && m_writeNote)
            m_writeNote(m_recordSetId.toInt());
        m_changed = false;
    }
    m_recordSetId = id;
}

NoteTextState NoteBuffer::TxtInfo(int index) const
{
    // Index 0 picks the first state; every other index, negatives included, picks the second.
    return m_text[index == 0 ? 0 : 1];
}

void NoteBuffer::SetTxtInfo(int index, const NoteTextState &state)
{
    m_text[index == 0 ? 0 : 1] = state;
}
