#include "util/ReaderNotice.h"

#include <QAccessibleWidget>

namespace {
QAccessibleInterface *noticeFactory(const QString &, QObject *object)
{
    if (auto *notice = qobject_cast<ReaderNotice *>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}
}

ReaderNotice::ReaderNotice(QWidget *parent) : QWidget(parent)
{
    [[maybe_unused]] static const bool kInstalled = [] {
        QAccessible::installFactory(noticeFactory);
        return true;
    }();
    setObjectName(QStringLiteral("ReaderNotice"));
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
}

void ReaderNotice::say(const QString &text)
{
    setAccessibleName(text);
    // Readers speak a notification when it appears; a change of name or description alone
    // reaches them here without its text.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
