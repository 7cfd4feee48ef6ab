// The text control's design and the controls added to it at run time.

#include "TextCtrl.h"
#include "PropertyBag.h"
#include "SystemColors.h"
#include "Twips.h"
#include "modControlEvents.h"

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
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <functional>
#include <map>

void TextCtrl::ReadProperties(const PropertyBag &bag)
{
    if (!m_activeIsMulti)
        SetMultiLine(true);
    const QSignalBlocker quiet(this);
    m_controlId = bag.ReadProperty(QStringLiteral("ControlID"), QString()).toString();
    m_captionAbove = bag.ReadProperty(QStringLiteral("CaptionAbove"), false).toBool();
    m_wordWrap = bag.ReadProperty(QStringLiteral("WordWrap"), false).toBool();
    m_scrollBars = bag.ReadProperty(QStringLiteral("Scrollbars"), 3).toInt();
    m_lblCaption->setText(bag.ReadProperty(QStringLiteral("Caption"), QString()).toString());
    m_captionWidth = bag.ReadProperty(QStringLiteral("CaptionWidth"), 0.0f).toFloat();
    SetText(bag.ReadProperty(QStringLiteral("Text"), QString()).toString());
    m_causesValidation = bag.ReadProperty(QStringLiteral("CausesValidation"), true).toBool();
    SetAlignment(bag.ReadProperty(QStringLiteral("Alignment"), 0).toInt());
    m_appearance = bag.ReadProperty(QStringLiteral("Appearance"), 1).toInt();
    m_backColor = bag.ReadProperty(QStringLiteral("BackColor"), qint64(0x80000005)).toLongLong();
    m_borderStyle = bag.ReadProperty(QStringLiteral("BorderStyle"), 1).toInt();
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    const QVariant font = bag.ReadProperty(QStringLiteral("Font"), ambient);
    m_txtMultiline->setFont(font.value<QFont>());
    m_lblCaption->setFont(font.value<QFont>());
    m_foreColor = bag.ReadProperty(QStringLiteral("ForeColor"), qint64(0x80000008)).toLongLong();
    m_txtMultiline->setReadOnly(bag.ReadProperty(QStringLiteral("Locked"), false).toBool());
    SetMaxLength(bag.ReadProperty(QStringLiteral("MaxLength"), 0).toInt());
    loadPointer(bag.ReadProperty(QStringLiteral("MousePointer"), 0).toInt(),
                bag.ReadProperty(QStringLiteral("MouseIcon"), QPixmap()).value<QPixmap>());
    m_rightToLeft = bag.ReadProperty(QStringLiteral("RightToLeft"), false).toBool();
    applyWrapAndDirection();
    applyColours();
    applyFrame();
    ArrangeControls();
    UpdateScrollBars();
}

void TextCtrl::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("CaptionAbove"), m_captionAbove);
    bag.WriteProperty(QStringLiteral("WordWrap"), m_wordWrap);
    bag.WriteProperty(QStringLiteral("Scrollbars"), m_scrollBars);
    bag.WriteProperty(QStringLiteral("Text"), Text());
    bag.WriteProperty(QStringLiteral("ControlID"), m_controlId, QString());
    bag.WriteProperty(QStringLiteral("Caption"), Caption());
    bag.WriteProperty(QStringLiteral("CaptionWidth"), m_captionWidth);
    bag.WriteProperty(QStringLiteral("CausesValidation"), m_causesValidation);
    bag.WriteProperty(QStringLiteral("HideSelection"), HideSelection());
    bag.WriteProperty(QStringLiteral("Alignment"), m_alignment);
    bag.WriteProperty(QStringLiteral("Appearance"), m_appearance);
    bag.WriteProperty(QStringLiteral("BackColor"), m_backColor);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_borderStyle);
    bag.WriteProperty(QStringLiteral("Font"), Font());
    bag.WriteProperty(QStringLiteral("ForeColor"), m_foreColor);
    bag.WriteProperty(QStringLiteral("Locked"), Locked());
    bag.WriteProperty(QStringLiteral("MaxLength"), m_maxLength);
    bag.WriteProperty(QStringLiteral("MouseIcon"), MouseIcon());
    bag.WriteProperty(QStringLiteral("MousePointer"), MousePointer());
    bag.WriteProperty(QStringLiteral("RightToLeft"), m_rightToLeft, false);
}

int TextCtrl::GetControlsCount() const
{
    int count = 0;
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w != m_txtMultiline && w != m_txtNormal && w != m_lblCaption)
            ++count;
    }
    return count;
}
