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
    // (which has then been asked to show itself, and handed request).
    bool claim(const QString &request = QString());

    // One instance per user and data folder: a second copy pointed at other
    // data (another XDG_DATA_HOME) is a different instance.
    static QString keyFor(const QString &applicationTitle, const QString &dataFolder);

    // Connects to the instance of key; a socket descriptor, or -1 when none listens.
    static int connectTo(const QString &key);

signals:
    // Another start of the same user asked this instance to come to the
    // front, handing it request (what it was started with; may be empty).
    void activationRequested(const QString &request);

private:
    bool askRunningInstance();
    void acceptPeer();

    QString m_key;
    QString m_request;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
};
