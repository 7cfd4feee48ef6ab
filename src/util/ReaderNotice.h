#pragma once

#include <QWidget>

// What screen readers are told without asking (a note saved, Find's count):
// each text said is a notification that appears, which readers speak at once.
// It takes no room and draws nothing; sighted users see the change itself.
class ReaderNotice : public QWidget
{
    Q_OBJECT
public:
    explicit ReaderNotice(QWidget *parent);

    void say(const QString &text);
    // The text said last, for readers that look again.
    QString text() const { return accessibleName(); }
};
