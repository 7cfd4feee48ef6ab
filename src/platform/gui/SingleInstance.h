#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// One running instance per key. The first instance listens on a Unix socket
// in the abstract namespace (it vanishes with the process, so nothing stale is
// left behind); a later one finds the name taken and asks the first to come
// forward. Plain sockets: no network library is loaded for it.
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

    // Connects to the instance of key; a socket descriptor, or -1 when none listens.
    static int connectTo(const QString &key);

signals:
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    bool askRunningInstance();
    void acceptPeer();

    QString m_key;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
};
