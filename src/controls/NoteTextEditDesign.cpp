// The text control's design and the controls added to it at run time.

#include "controls/EventCodes.h"
#include "controls/NoteTextEdit.h"
#include "controls/PropertyBag.h"
#include "controls/PropertyTable.h"
#include "platform/gui/SystemColors.h"
#include "platform/gui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeView>

#include <functional>
#include <map>

// A single-line control is switched back to multi-line first, so the table's setters start from
// that mode. After the read, the derived state is applied again, with wrap and direction first, as
// in the constructor.
void NoteTextEdit::readProperties(const PropertyBag &bag)
{
    if (!m_activeIsMulti)
        setMultiLine(true);
    readPropertyTable(*this, properties(), bag);
    applyWrapAndDirection();
    applyColours();
    applyFrame();
    arrangeControls();
    updateScrollBars();
}

void NoteTextEdit::writeProperties(PropertyBag &bag) const
{
    // Writes exactly the keys that readProperties reads, through the same table.
    writePropertyTable(*this, properties(), bag);
}

int NoteTextEdit::getControlsCount() const
{
    // Counts the widget children other than the three built-in parts, which covers the controls
    // added without a container; non-widget children are skipped.
    int count = 0;
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w != m_multilineEdit && w != m_normalEdit && w != m_captionLabel)
            ++count;
    }
    return count;
}
