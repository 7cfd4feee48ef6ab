/*
 * Shows the program's messages and questions, either through a responder or through modal boxes. A
 * responder gets the text, with any items appended as CR LF lines, and a style number. Without
 * items a stock QMessageBox is used. With items, askWithList builds its own dialog with a list
 * under the text, sized to its content within nine tenths of the screen. ask returns the index of
 * the button pressed, or the last choice when the box is closed without one.
 */
#include "util/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// With no items the text comes back unchanged; otherwise each item follows on its own CR LF line.
// For example, "Done" with {"a","b"} gives "Done\r\na\r\nb".
QString withItems(const QString &text, const QStringList &items)
{
    return items.isEmpty() ? text : text + QStringLiteral("\r\n") + items.join(QStringLiteral("\r\n"));
}

// A message box with a list under its text, never taller or wider than the screen.
int askWithList(QMessageBox::Icon icon, const QString &text, const QStringList &items, const QStringList &choices,
                int defaultChoice)
{
    // The dialog is parented to whichever window is active, which may be none. The screen used for
    // sizing below follows the same choice.
    QWidget *parent = QApplication::activeWindow();
    QDialog box(parent);
    box.setWindowTitle(QApplication::applicationName());
    auto *layout = new QVBoxLayout(&box);
    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(&box);
    // Only Critical and Question get their own picture. Every other icon, Warning included, shows
    // the information picture.
    const QStyle::StandardPixmap pixmap = icon == QMessageBox::Critical   ? QStyle::SP_MessageBoxCritical
                                          : icon == QMessageBox::Question ? QStyle::SP_MessageBoxQuestion
                                                                          : QStyle::SP_MessageBoxInformation;
    const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    picture->setPixmap(box.style()->standardIcon(pixmap, nullptr, &box).pixmap(side, side));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    auto *label = new QLabel(text, &box);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    top->addWidget(label, 1);
    layout->addLayout(top);
    auto *list = new QListWidget(&box);
    list->addItems(items);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setWordWrap(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list has no title of its own, so the first line of the text names it for screen readers.
    // setBuddy below ties the label to the list.
    list->setAccessibleName(text.section(QLatin1Char('\n'), 0, 0));
    label->setBuddy(list);
    layout->addWidget(list, 1);
    auto *buttons = new QDialogButtonBox(&box);
    QList<QPushButton *> pressed;
    // Starts as the last choice, so Escape or closing the window, which reject without a click,
    // return it. With no choices that is -1.
    int chosen = static_cast<int>(choices.size()) - 1;
    for (int i = 0; i < choices.size(); ++i) {
        QPushButton *b = buttons->addButton(choices.at(i), QDialogButtonBox::ActionRole);
        // The lambda captures the box and chosen by reference. Both outlive it, because exec below
        // runs the whole dialog before they leave scope.
        QObject::connect(b, &QPushButton::clicked, &box, [&box, &chosen, i] {
            chosen = i;
            box.accept();
        });
        pressed.append(b);
    }
    // With no choices a single Ok button is added. It sends accepted, which the next connect turns
    // into accept, and chosen stays -1.
    if (choices.isEmpty())
        pressed.append(buttons->addButton(QDialogButtonBox::Ok));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    // An out-of-range defaultChoice falls back to the first button. pressed always holds at least
    // one button here: the choices, or the added Ok.
    if (QPushButton *b = pressed.value(defaultChoice, pressed.value(0))) {
        b->setDefault(true);
        b->setFocus();
    }
    layout->addWidget(buttons);
    // As many lines as there are, up to what the screen leaves; the rest scrolls.
    const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen();
    // With no screen at all, a 1024 by 768 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // At most 12 rows and at least 3 set the list's height. For example, 20 items with 18-pixel
    // rows ask for 12 × 18 = 216 pixels plus twice the frame.
    const int rows = static_cast<int>(std::min<qsizetype>(items.size(), 12));
    list->setMinimumHeight(list->sizeHintForRow(0) * std::max(rows, 3) + 2 * list->frameWidth());
    // Wide enough for the longest line where the screen allows; longer ones are elided in the middle.
    int widest = 0;
    for (const QString &item : items)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(item));
    // The widest item plus frame, scroll bar, layout margins and 24 pixels of slack.
    const int wanted = widest + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width()
                       + layout->contentsMargins().left() + layout->contentsMargins().right() + 24;
    box.setMaximumSize(area.size() * 9 / 10);
    // The width is at least 480, widened to wanted or the dialog's own hint, and capped at nine
    // tenths of the screen. For example, on a 1920-wide area with wanted at 2500, the box gets
    // 1728.
    box.resize(std::min(area.width() * 9 / 10, std::max({480, wanted, box.sizeHint().width()})),
               std::min(area.height() * 9 / 10, box.sizeHint().height()));
    box.exec();  // Escape, or a close, rejects: the last choice
    return chosen;
}
}

// A responder gets the items merged into the text and the style kCritical or kInformation; its
// return value is ignored here.
void Messages::show(const QString &text, bool isError, const QStringList &items) const
{
    if (m_responder) {
        m_responder(withItems(text, items), isError ? kCritical : kInformation);
        return;
    }
    if (!items.isEmpty()) {
        // No choices are passed, so askWithList shows a single Ok.
        askWithList(isError ? QMessageBox::Critical : QMessageBox::Information, text, items, {}, 0);
        return;
    }
    QMessageBox box(isError ? QMessageBox::Critical : QMessageBox::Information, QApplication::applicationName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

int Messages::ask(const QString &text, const QStringList &choices, int defaultChoice, const QStringList &items) const
{
    // The responder's return is taken as the answer as it is, without being checked against the
    // number of choices.
    if (m_responder)
        return m_responder(withItems(text, items), kQuestion);
    if (!items.isEmpty())
        return askWithList(QMessageBox::Question, text, items, choices, defaultChoice);
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    if (!buttons.isEmpty()) {
        // An out-of-range defaultChoice gives the first button as default. Escape picks the last
        // button.
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.value(defaultChoice, buttons.first())));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    // clickedButton is none of ours when the box is closed another way. The last choice is then
    // returned, or -1 when there were no choices.
    return chosen >= 0 ? static_cast<int>(chosen) : static_cast<int>(choices.size()) - 1;
}
