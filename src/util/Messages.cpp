#include "util/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void Messages::show(const QString &text, bool isError) const
{
    if (m_responder) {
        m_responder(text, isError ? kCritical : kInformation);
        return;
    }
    QMessageBox box(isError ? QMessageBox::Critical : QMessageBox::Information, QApplication::applicationName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

int Messages::ask(const QString &text, const QStringList &choices, int defaultChoice) const
{
    if (m_responder)
        return m_responder(text, kQuestion);
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.value(defaultChoice, buttons.first())));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen >= 0 ? static_cast<int>(chosen) : static_cast<int>(choices.size()) - 1;
}
