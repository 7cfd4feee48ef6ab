#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running instance per key. The first instance listens on a local socket
// in the abstract namespace (it vanishes with the process, so nothing stale is
// left behind); a later one finds it taken and asks the first to come forward.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process became the instance; false when another runs
    // (which has then been asked to show itself).
    bool claim();

    // One instance per user and data folder: a second copy pointed at other
    // data (another XDG_DATA_HOME) is a different instance.
    static QString keyFor(const QString &applicationTitle, const QString &dataFolder);

signals:
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    bool askRunningInstance();

    QString m_key;
    QLocalServer *m_server = nullptr;
};
