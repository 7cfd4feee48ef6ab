#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

// A PostgreSQL cluster of its own for tests: initdb into a fresh folder under
// /tmp, a server on a Unix socket in that folder and a free localhost port,
// stopped and removed again when the object goes. Run as root (here and in
// CI), the cluster belongs to an unprivileged user, since initdb refuses root.
class ThrowAwayServer
{
public:
    // The password of the cluster's superuser over TCP; the socket trusts it.
    static constexpr const char *kAdmin = "quillbox_admin";
    static constexpr const char *kAdminPassword = "throw-away";

    // A certificate and its key (PEM files) the server offers TLS with over TCP.
    struct Tls
    {
        QString certificateFile;
        QString keyFile;
    };

    // With openssl, into folder: a root certificate (rootFile) and a certificate for hostName it signed,
    // with the certificate's key (server); false with why set when openssl fails.
    static bool makeCertificates(const QString &folder, const QString &hostName, QString *rootFile, Tls *server,
                                 QString *why);

    // Null with why set when the server cannot be made or does not come up
    // within its deadline. With tls given, TCP clients may ask for TLS.
    static std::unique_ptr<ThrowAwayServer> start(QString *why, const Tls &tls = {});
    ~ThrowAwayServer();
    ThrowAwayServer(const ThrowAwayServer &) = delete;
    ThrowAwayServer &operator=(const ThrowAwayServer &) = delete;

    QString socketFolder() const { return m_folder; }
    int port() const { return m_port; }
    // A libpq connection string to database over the socket, as role.
    QString target(const QString &database, const QString &role = QString::fromLatin1(kAdmin)) const;
    // The same over TCP on localhost, where passwords are asked for.
    QString tcpTarget(const QString &database, const QString &role, const QString &password) const;

    // Runs SQL as the superuser in database; false with why set when it fails.
    bool admin(const QString &sql, const QString &database = QStringLiteral("postgres"), QString *why = nullptr) const;
    // A fresh, empty database under a name of its own.
    QString freshDatabase();

    // Stops the server the way a crash or a pulled plug does (pg_ctl stop -m immediate),
    // and starts it again on the same port.
    bool stopImmediately(QString *why = nullptr);
    // settings ("-c name=value" words) come after the server's own and win: a server its administrator
    // started otherwise (" -c ssl=off").
    bool startAgain(QString *why = nullptr, const QString &settings = QString());
    bool isRunning() const { return m_running; }
    // Stops (SIGSTOP) and continues every process of the server: it hangs, as a
    // network that went silent looks, rather than refusing.
    bool freeze(QString *why = nullptr);
    void thaw();

    // The whole test program shares one server; failing to start it fails
    // the test in CI (CI is set) and skips it elsewhere, with the reason.
    static ThrowAwayServer *shared(QString *why);

private:
    ThrowAwayServer() = default;
    bool pgCtl(const QStringList &arguments, QString *why) const;
    bool runTool(const QString &tool, const QStringList &arguments, QString *why) const;
    bool takeTls(const Tls &tls, QString *why);
    // A process of its own that stops the cluster and removes its folder once this program is gone,
    // however it ends (a crash, kill -9): it waits for the end of a pipe only this program holds.
    void startWatchdog();

    QString m_binFolder;
    QString m_folder;
    QString m_runAs;  // the unprivileged user (uid) the cluster belongs to; empty: ourselves
    QString m_runAsGroup;
    QString m_settings;  // extra -c settings the server always starts with
    int m_port = 0;
    int m_databases = 0;
    QList<int> m_frozen;
    bool m_running = false;
    int m_watchdogPipe = -1;  // its write end, never handed to a child
};

// The server stopped (ThrowAwayServer::freeze) while this lives. Never left hanging: thawed after
// longestMs whatever the test does, so a call that does not come back is released and fails the test.
class FrozenServer
{
public:
    FrozenServer(ThrowAwayServer &server, int longestMs);
    ~FrozenServer();
    FrozenServer(const FrozenServer &) = delete;
    FrozenServer &operator=(const FrozenServer &) = delete;
    bool isFrozen() const { return m_frozen; }
    const QString &why() const { return m_why; }
    // Answering again from here on.
    void thaw();

private:
    ThrowAwayServer &m_server;
    QString m_why;
    bool m_frozen = false;
    std::atomic<bool> m_done{false};
    std::thread m_watchdog;
};

// Gives the test the shared server, or ends it: a failure in CI, a skip elsewhere.
#define QB_REQUIRE_SERVER(server)                                                                              \
    ThrowAwayServer *server = nullptr;                                                                         \
    do {                                                                                                       \
        QString why_;                                                                                          \
        server = ThrowAwayServer::shared(&why_);                                                               \
        if (!server) {                                                                                         \
            if (!qEnvironmentVariableIsEmpty("CI"))                                                            \
                FAIL() << "the test server did not start: " << why_.toStdString();                            \
            GTEST_SKIP() << "no PostgreSQL server for this test: " << why_.toStdString();                      \
        }                                                                                                      \
    } while (false)

// Each test on a fresh, empty database of the shared server; Base is the fixture it adds the server to.
template <class Base = ::testing::Test>
class OnFreshServerDatabase : public Base
{
protected:
    ThrowAwayServer *m_server = nullptr;
    QString m_serverDatabase;  // its name on the server
    QString m_target;          // a connection string to it

    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        QB_REQUIRE_SERVER(server);
        m_server = server;
        m_serverDatabase = server->freshDatabase();
        ASSERT_FALSE(m_serverDatabase.isEmpty());
        m_target = server->target(m_serverDatabase);
    }
};
