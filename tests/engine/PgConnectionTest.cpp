#include "engine/DbTypes.h"
#include "engine/PgConnecting.h"
#include "engine/PgConnection.h"
#include "tests/support/Finally.h"
#include "tests/support/OutcomeNames.h"
#include "tests/support/SlowRelay.h"
#include "tests/support/ThrowAwayServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(PgConnectionNames, ServerNamesAreToldFromFileNames)
{
    const struct
    {
        const char *name;
        bool server;
    } cases[] = {
        {"postgresql://notes.example/office", true},
        {"postgres://alice@notes.example:5433/office?sslmode=verify-full", true},
        {"service=office", true},
        {"host=notes.example dbname=office", true},
        {"hostaddr=10.0.0.7", true},
        {"port = 5433", true},
        {"user=\talice", true},
        {"host=", false},
        {"dbname =   ", false},
        {"hosting=old.MDB", false},
        {"Host=notes.example", false},
        {"/home/alice/quillbox.MDB", false},
        {"notes=old.MDB", false},
        {"quillbox.MDB", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PgConnection::namesServer(QString::fromUtf8(c.name)), c.server);
    }
}

TEST(PgConnectionNames, AServerIsDescribedByItsDatabaseAndHostAndNeverItsPassword)
{
    const struct
    {
        const char *target;
        const char *described;
    } cases[] = {
        {"postgresql://alice:secret@notes.example:5433/office?sslmode=verify-full", "office on notes.example"},
        {"host=notes.example dbname=office password=secret", "office on notes.example"},
        {"host=/run/postgresql dbname=office", "office on this computer"},
        {"service=office", "service office"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(PgConnection::describe(QString::fromUtf8(c.target)), QString::fromUtf8(c.described));
    }
}

TEST(PgConnectionServer, ValuesGoAndComeBackAsTheFieldsHoldThem)
{
    QB_REQUIRE_SERVER(server);
    DbError error;
    auto connection = PgConnection::open(server->target(QStringLiteral("postgres")), &error);
    ASSERT_TRUE(connection) << error.description.toStdString();
    const QString text = QStringLiteral("Grüße \u20ac 'quoted' \"double\" \\ back");
    PgResult result = connection->exec(QStringLiteral("SELECT $1::boolean, $2::smallint, $3::integer, $4::real, "
                                                      "$5::double precision, $6::text, $7::text"),
                                       {true, 12, -2147483647, 8.25, 0.1, text, QVariant()}, &error);
    ASSERT_TRUE(result.ok()) << error.description.toStdString();
    EXPECT_EQ(result.value(0, 0, Db::Boolean), QVariant(true));
    EXPECT_EQ(result.value(0, 1, Db::Integer), QVariant(12));
    EXPECT_EQ(result.value(0, 2, Db::Long), QVariant(-2147483647));
    EXPECT_FLOAT_EQ(result.value(0, 3, Db::Single).toFloat(), 8.25f);
    EXPECT_EQ(result.value(0, 4, Db::Double).toDouble(), 0.1);
    EXPECT_EQ(result.value(0, 5, Db::Memo).toString(), text);
    EXPECT_FALSE(result.value(0, 6, Db::Text).isValid());
}

// No password from the user's own files may stand in for the one under test; both are put back after it.
class WithoutUsersPasswords
{
public:
    WithoutUsersPasswords() : m_password(qgetenv("PGPASSWORD")), m_passwordFile(qgetenv("PGPASSFILE"))
    {
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", "/nonexistent/pgpass");
    }
    ~WithoutUsersPasswords()
    {
        putBack("PGPASSWORD", m_password);
        putBack("PGPASSFILE", m_passwordFile);
    }
    WithoutUsersPasswords(const WithoutUsersPasswords &) = delete;
    WithoutUsersPasswords &operator=(const WithoutUsersPasswords &) = delete;

private:
    static void putBack(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray m_password;
    QByteArray m_passwordFile;
};

// Each way a connection fails gives its own outcome and a description that names the server.
TEST(PgConnectionServer, EachFailureToConnectIsToldApartAndNamesTheServer)
{
    QB_REQUIRE_SERVER(server);
    ASSERT_TRUE(server->admin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'bob') "
                                             "THEN CREATE ROLE bob LOGIN PASSWORD 'right'; END IF; END$$")));
    const WithoutUsersPasswords noneOfTheUsers;
    const QString fresh = server->freshDatabase();
    ASSERT_FALSE(fresh.isEmpty());
    const int nobodyListens = server->port() == 1 ? 2 : 1;
    const struct
    {
        const char *name;
        QString target;
        PgConnection::Limits limits;
        DbOutcome outcome;
        QString named;
    } cases[] = {
        {"refused", QStringLiteral("host=127.0.0.1 port=%1 dbname=office").arg(nobodyListens), {}, DbOutcome::ServerUnreachable,
         QStringLiteral("office")},
        {"wrong password", server->tcpTarget(fresh, QStringLiteral("bob"), QStringLiteral("wrong")), {},
         DbOutcome::ServerLoginRefused, fresh},
        {"no password anywhere", QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=bob").arg(server->port()).arg(fresh),
         {}, DbOutcome::ServerLoginRefused, fresh},
        {"no such role", server->target(fresh, QStringLiteral("nobody_by_that_name")), {}, DbOutcome::ServerLoginRefused, fresh},
        {"missing database", server->tcpTarget(QStringLiteral("no_such_notes"), QStringLiteral("bob"), QStringLiteral("right")),
         {}, DbOutcome::ServerNoDatabase, QStringLiteral("no_such_notes")},
        {"too old a server", server->target(fresh), {5, 8000, 9990000}, DbOutcome::ServerTooOld, fresh},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DbError error;
        EXPECT_FALSE(PgConnection::open(c.target, c.limits, &error));
        EXPECT_EQ(error.outcome, c.outcome) << error.description.toStdString();
        EXPECT_TRUE(error.description.contains(c.named)) << error.description.toStdString();
        EXPECT_FALSE(error.description.contains(QStringLiteral("wrong")));
        // The code and the server's source line that told the failure apart are not the user's to read.
        EXPECT_FALSE(error.description.contains(QRegularExpression(QStringLiteral(":  [0-9A-Z]{5}: |\\.c:\\d"))))
            << error.description.toStdString();
    }
    DbError error;
    EXPECT_TRUE(PgConnection::open(server->tcpTarget(fresh, QStringLiteral("bob"), QStringLiteral("right")), &error))
        << error.description.toStdString();
}

// A server of its own offering TLS with a certificate for "localhost" only, signed by a root the test made;
// verify-full goes in only where that root vouches for the name it asked for.
TEST(PgConnectionServer, TlsConnectsOnlyToTheNameTheRootVouchesForAndEachRefusalSaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("ours")) && QDir(folder.path()).mkpath(QStringLiteral("other")));
    QString root, otherRoot, why;
    ThrowAwayServer::Tls tls, otherTls;
    ASSERT_TRUE(ThrowAwayServer::makeCertificates(folder.filePath(QStringLiteral("ours")), QStringLiteral("localhost"), &root,
                                                  &tls, &why))
        << why.toStdString();
    ASSERT_TRUE(ThrowAwayServer::makeCertificates(folder.filePath(QStringLiteral("other")), QStringLiteral("localhost"),
                                                  &otherRoot, &otherTls, &why))
        << why.toStdString();
    const std::unique_ptr<ThrowAwayServer> server = ThrowAwayServer::start(&why, tls);
    if (!server) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            FAIL() << "the test server did not start: " << why.toStdString();
        GTEST_SKIP() << "no PostgreSQL server for this test: " << why.toStdString();
    }
    // Only the root certificate the row names may vouch for the server.
    qputenv("PGSSLROOTCERT", "/nonexistent/root.crt");
    qunsetenv("PGSSLMODE");
    const auto over = [&](const QString &host, const QString &rootFile) {
        return QStringLiteral("host=%1 port=%2 dbname=postgres user=%3 password=%4 sslmode=verify-full sslrootcert='%5'")
            .arg(host)
            .arg(server->port())
            .arg(QString::fromLatin1(ThrowAwayServer::kAdmin), QString::fromLatin1(ThrowAwayServer::kAdminPassword), rootFile);
    };
    // The shared server offers no TLS at all.
    QB_REQUIRE_SERVER(clear);
    const auto inTheClear = [&](const char *mode) {
        return QStringLiteral("host=localhost port=%1 dbname=postgres user=%2 password=%3 sslmode=%4 sslrootcert='%5'")
            .arg(clear->port())
            .arg(QString::fromLatin1(ThrowAwayServer::kAdmin), QString::fromLatin1(ThrowAwayServer::kAdminPassword),
                 QString::fromLatin1(mode), root);
    };
    const struct
    {
        const char *name;
        QString target;
        DbOutcome outcome;
        const char *told;  // what the refusal says beside the server's name
    } cases[] = {
        {"the name on the certificate, its root given", over(QStringLiteral("localhost"), root), DbOutcome::Ok, ""},
        {"an address the certificate does not carry", over(QStringLiteral("127.0.0.1"), root), DbOutcome::ServerNotTrusted,
         "does not match"},
        {"another root than the one that signed it", over(QStringLiteral("localhost"), otherRoot), DbOutcome::ServerNotTrusted,
         "certificate verify failed"},
        {"no root certificate at all", over(QStringLiteral("localhost"), folder.filePath(QStringLiteral("missing.crt"))),
         DbOutcome::ServerNotTrusted, "root certificate file"},
        {"verify-full to a server without TLS", inTheClear("verify-full"), DbOutcome::ServerWithoutTls, "does not support SSL"},
        {"require to a server without TLS", inTheClear("require"), DbOutcome::ServerWithoutTls, "does not support SSL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DbError error;
        const auto connection = PgConnection::open(c.target, &error);
        if (c.outcome != DbOutcome::Ok) {
            EXPECT_FALSE(connection);
            EXPECT_EQ(error.outcome, c.outcome) << error.description.toStdString();
            EXPECT_TRUE(error.description.contains(QStringLiteral("postgres on "))) << error.description.toStdString();
            EXPECT_TRUE(error.description.contains(QLatin1String(c.told))) << error.description.toStdString();
            EXPECT_FALSE(error.description.contains(QLatin1String(ThrowAwayServer::kAdminPassword)));
            continue;
        }
        ASSERT_TRUE(connection) << error.description.toStdString();
        // The session itself, as the server sees it, runs over TLS.
        const PgResult tlsInUse = connection->exec(QStringLiteral("SELECT ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()"),
                                                   {}, &error);
        ASSERT_TRUE(tlsInUse.ok()) << error.description.toStdString();
        ASSERT_EQ(tlsInUse.rows(), 1);
        EXPECT_EQ(tlsInUse.value(0, 0, Db::Boolean), QVariant(true));
    }
}

TEST(PgConnectionServer, AStatementThatRunsTooLongEndsWithATimeout)
{
    QB_REQUIRE_SERVER(server);
    DbError error;
    auto connection = PgConnection::open(server->target(QStringLiteral("postgres")), {5, 200, 120000}, &error);
    ASSERT_TRUE(connection) << error.description.toStdString();
    EXPECT_FALSE(connection->run(QStringLiteral("SELECT pg_sleep(30)"), {}, &error));
    EXPECT_EQ(error.outcome, DbOutcome::ServerTimeout) << error.description.toStdString();
    EXPECT_TRUE(connection->isUsable());
}

// Over TCP, with a password: a server that stops reading for a moment shorter than the answer's bound (a busy
// machine) keeps the connection, even while a long statement is still being sent into a full socket.
TEST(PgConnectionServer, OverTcpAPauseShorterThanTheAnswersBoundKeepsTheConnection)
{
    QB_REQUIRE_SERVER(server);
    ASSERT_TRUE(server->admin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'bob') "
                                             "THEN CREATE ROLE bob LOGIN PASSWORD 'right'; END IF; END$$")));
    const WithoutUsersPasswords noneOfTheUsers;
    PgConnection::Limits limits;
    limits.statementMilliseconds = 1000;
    DbError error;
    auto connection = PgConnection::open(server->tcpTarget(QStringLiteral("postgres"), QStringLiteral("bob"),
                                                           QStringLiteral("right")),
                                         limits, &error);
    ASSERT_TRUE(connection) << error.description.toStdString();
    const pid_t backend = connection->backendPid();
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    std::thread resume([backend] {
        QThread::msleep(1500);
        ::kill(backend, SIGCONT);
    });
    const QString big(8 * 1024 * 1024, QLatin1Char('x'));
    const PgResult length = connection->exec(QStringLiteral("SELECT length($1::text)"), {big}, &error);
    resume.join();
    ASSERT_TRUE(length.ok()) << error.description.toStdString();
    EXPECT_EQ(length.integer(0, 0), big.size());
    EXPECT_TRUE(connection->isUsable());
}

// With several hosts each gets a connect deadline of its own: a first host that takes the connection and
// never answers leaves the next one its time.
TEST(PgConnectionServer, AFirstHostThatNeverAnswersLeavesTheNextItsTime)
{
    QB_REQUIRE_SERVER(server);
    // A port that takes connections and never answers: listened on, never accepted.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    Finally closeIt([silent] { ::close(silent); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
    PgConnection::Limits limits;
    limits.connectSeconds = 2;
    const QString target = QStringLiteral("host=127.0.0.1,%1 port=%2,%3 dbname=postgres user=%4")
                               .arg(server->socketFolder())
                               .arg(ntohs(address.sin_port))
                               .arg(server->port())
                               .arg(QString::fromLatin1(ThrowAwayServer::kAdmin));
    QElapsedTimer took;
    took.start();
    DbError error;
    const auto connection = PgConnection::open(target, limits, &error);
    ASSERT_TRUE(connection) << error.description.toStdString();
    EXPECT_LT(took.elapsed(), 2 * limits.connectSeconds * 1000 + 1000);
    EXPECT_EQ(connection->displayName(), QStringLiteral("postgres on this computer"));
    EXPECT_TRUE(connection->run(QStringLiteral("SELECT 1")));
}

// A port on localhost that takes connections and never answers: listened on, never accepted.
class SilentPort
{
public:
    SilentPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_socket, 4) == 0 && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;
    int port() const { return m_port; }
    // Whether a connection waits to be accepted, within milliseconds.
    bool knockedOn(int milliseconds) const
    {
        pollfd watched{m_socket, POLLIN, 0};
        return ::poll(&watched, 1, milliseconds) == 1;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

// With several hosts and none letting the program in, each host's reason is told with the host named, and the
// outcome is the one that tells most: a server that refused the login says more than one that never answered.
TEST(PgConnectionServer, WhenNoHostLetsUsInEachHostsReasonIsTold)
{
    QB_REQUIRE_SERVER(server);
    ASSERT_TRUE(server->admin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'bob') "
                                             "THEN CREATE ROLE bob LOGIN PASSWORD 'right'; END IF; END$$")));
    const WithoutUsersPasswords noneOfTheUsers;
    const SilentPort dead;
    ASSERT_GT(dead.port(), 0);
    const int refusing = server->port() == 1 ? 2 : 1;
    PgConnection::Limits limits;
    limits.connectSeconds = 1;
    const struct
    {
        const char *name;
        int ports[2];
        DbOutcome outcome;
        const char *told[2];
    } cases[] = {
        {"a dead host, then a refusing one", {dead.port(), refusing}, DbOutcome::ServerUnreachable,
         {"timeout expired", "Connection refused"}},
        {"a refusing host, then a dead one", {refusing, dead.port()}, DbOutcome::ServerUnreachable,
         {"Connection refused", "timeout expired"}},
        {"a dead host, then one that refuses the login", {dead.port(), server->port()}, DbOutcome::ServerLoginRefused,
         {"timeout expired", "password authentication failed"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = QStringLiteral("host=127.0.0.1,127.0.0.1 port=%1,%2 dbname=postgres user=bob password=wrong")
                                   .arg(c.ports[0])
                                   .arg(c.ports[1]);
        DbError error;
        EXPECT_FALSE(PgConnection::open(target, limits, &error));
        EXPECT_EQ(error.outcome, c.outcome) << error.description.toStdString();
        const QStringList lines = error.serverSaid.split(QLatin1Char('\n'));
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            // Each host's reason on a line of its own that names the host, in the order they were tried.
            const qsizetype at = lines.indexOf(QRegularExpression(
                QStringLiteral(".*\"127\\.0\\.0\\.1\", port %1 failed: .*%2.*").arg(c.ports[i]).arg(QLatin1String(c.told[i]))));
            EXPECT_GE(at, 0) << error.serverSaid.toStdString();
            if (i == 1 && at >= 0) {
                EXPECT_GT(at, lines.indexOf(QRegularExpression(QStringLiteral(".*port %1 failed.*").arg(c.ports[0]))));
            }
        }
        EXPECT_FALSE(error.description.contains(QStringLiteral("wrong")));
    }
}

// load_balance_hosts=random draws the hosts' order afresh for each connect, as libpq documents; without it the
// first host that lets the program in is always the one reached.
TEST(PgConnectionServer, RandomLoadBalancingReachesEveryHostAndTheFirstOtherwise)
{
    QB_REQUIRE_SERVER(server);
    const QString user = QString::fromLatin1(ThrowAwayServer::kAdmin), password = QString::fromLatin1(ThrowAwayServer::kAdminPassword);
    const QString words = QStringLiteral("host=127.0.0.1,localhost port=%1 dbname=postgres user=%2 password=%3")
                              .arg(server->port())
                              .arg(user, password);
    const QString uri = QStringLiteral("postgresql://%1:%2@127.0.0.1:%3,localhost:%3/postgres").arg(user, password).arg(server->port());
    const struct
    {
        const char *name;
        QString target;
        bool everyHost;
    } cases[] = {
        {"key=value words, random", words + QStringLiteral(" load_balance_hosts=random"), true},
        {"key=value words, quoted", QStringLiteral("load_balance_hosts = 'random' ") + words, true},
        {"a URI, random", uri + QStringLiteral("?load_balance_hosts=random&connect_timeout=5"), true},
        {"a URI, random last", uri + QStringLiteral("?connect_timeout=5&load_balance_hosts=random"), true},
        {"key=value words, in order", words + QStringLiteral(" load_balance_hosts=disable"), false},
        {"a URI, in order", uri, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSet<QString> reached;
        for (int i = 0; i < 24; ++i) {
            DbError error;
            const auto connection = PgConnection::open(c.target, &error);
            ASSERT_TRUE(connection) << error.description.toStdString();
            reached.insert(connection->place().host);
        }
        // 24 draws of two hosts all alike by chance: once in some eight million runs.
        const QSet<QString> expected = c.everyHost ? QSet<QString>{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}
                                                   : QSet<QString>{QStringLiteral("127.0.0.1")};
        EXPECT_EQ(reached, expected);
    }
}

// A connection begun ahead on its own thread is the one an open of the same target under the same
// limits takes, once, with what its first step did on that thread.
TEST(PgConnectingServer, AConnectionBegunAheadIsTakenOnceByAnOpenOfTheSameServer)
{
    QB_REQUIRE_SERVER(server);
    const QString target = server->target(QStringLiteral("postgres"));
    const PgConnection::Limits limits;
    PgConnecting connecting(target, limits, [](PgConnection &connection, DbError *error) {
        return connection.listen(QStringLiteral("quillbox ahead"), error);
    });
    PgConnection::Limits shorter;
    shorter.connectSeconds = 1;
    EXPECT_TRUE(connecting.serves(target, limits));
    EXPECT_FALSE(connecting.serves(target, shorter));
    EXPECT_FALSE(connecting.serves(server->target(QStringLiteral("template1")), limits));

    DbError error;
    std::unique_ptr<PgConnection> connection = connecting.take(&error);
    ASSERT_TRUE(connection) << error.description.toStdString();
    EXPECT_TRUE(connecting.taken());
    EXPECT_FALSE(connecting.serves(target, limits));
    // Its first step ran: it hears the channel it listened to.
    auto writer = PgConnection::open(target, &error);
    ASSERT_TRUE(writer) << error.description.toStdString();
    ASSERT_TRUE(writer->run(QStringLiteral("NOTIFY \"quillbox ahead\""), {}, &error));
    EXPECT_EQ(connection->waitForNotices(5000).size(), 1);

    DbError again;
    EXPECT_FALSE(connecting.take(&again));
    EXPECT_EQ(again.outcome, DbOutcome::ObjectClosed);
}

// What fails ahead fails as an open would, naming the server; a first step that fails drops the connection.
TEST(PgConnectingServer, AFailureAheadIsTheOpensFailure)
{
    QB_REQUIRE_SERVER(server);
    const SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    PgConnection::Limits limits;
    limits.connectSeconds = 1;
    const struct
    {
        const char *name;
        QString target;
        PgConnecting::Prepare prepare;
        DbOutcome outcome;
        QString named;
    } cases[] = {
        {"a server that never answers", QStringLiteral("postgresql://127.0.0.1:%1/office").arg(silent.port()), {},
         DbOutcome::ServerUnreachable, QStringLiteral("office on 127.0.0.1")},
        {"a missing database", server->target(QStringLiteral("no_such_notes")), {}, DbOutcome::ServerNoDatabase,
         QStringLiteral("no_such_notes")},
        {"a first step that fails", server->target(QStringLiteral("postgres")),
         [](PgConnection &connection, DbError *error) { return connection.run(QStringLiteral("SELECT nonsense"), {}, error); },
         DbOutcome::ServerRefusedRequest, QStringLiteral("postgres")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PgConnecting connecting(c.target, limits, c.prepare);
        DbError error;
        EXPECT_FALSE(connecting.take(&error));
        EXPECT_EQ(error.outcome, c.outcome) << error.description.toStdString();
        EXPECT_TRUE(error.description.contains(c.named)) << error.description.toStdString();
    }
}

// A program that ends while its connection is still waiting on a server that never answers does not
// wait for the connect's deadline: the thread is told to stop and is joined at once.
TEST(PgConnectingServer, EndingItWhileTheServerNeverAnswersWaitsNotForTheConnect)
{
    const SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    PgConnection::Limits limits;
    limits.connectSeconds = 60;
    QElapsedTimer ended;
    {
        PgConnecting connecting(QStringLiteral("postgresql://127.0.0.1:%1/office").arg(silent.port()), limits);
        // The connect is under way once the port has it waiting.
        ASSERT_TRUE(silent.knockedOn(10000));
        ended.start();
    }
    EXPECT_LT(ended.elapsed(), 10000);
}

// The same when it is connected and its first step waits on a statement the server takes long over.
TEST(PgConnectingServer, EndingItWhileItsFirstStepWaitsOnTheServerWaitsNotForTheAnswer)
{
    QB_REQUIRE_SERVER(server);
    PgConnection::Limits limits;
    limits.statementMilliseconds = 60000;
    std::promise<void> connected;
    std::future<void> stepping = connected.get_future();
    QElapsedTimer ended;
    {
        PgConnecting connecting(server->target(QStringLiteral("postgres")), limits,
                                [&connected](PgConnection &connection, DbError *error) {
                                    connected.set_value();
                                    return connection.run(QStringLiteral("SELECT pg_sleep(50)"), {}, error);
                                });
        ASSERT_EQ(stepping.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        ended.start();
    }
    EXPECT_LT(ended.elapsed(), 10000);
}

// A big value over a slow link takes longer than a statement may: the statement that carries it is given
// time by its size, on the server and here alike, and the session's own limit holds again after it.
TEST(PgConnectionServer, ABigValueOverASlowLinkIsGivenTimeByItsSize)
{
    QB_REQUIRE_SERVER(server);
    const SlowRelay link(server->port(), 2 * 1024 * 1024);
    ASSERT_GT(link.port(), 0);
    PgConnection::Limits limits;
    limits.statementMilliseconds = 1000;
    DbError error;
    auto connection = PgConnection::open(QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=%2 password=%3")
                                             .arg(link.port())
                                             .arg(QString::fromLatin1(ThrowAwayServer::kAdmin),
                                                  QString::fromLatin1(ThrowAwayServer::kAdminPassword)),
                                         limits, &error);
    ASSERT_TRUE(connection) << error.description.toStdString();
    // 6 MB at 2 MB/s: three times the statement's limit on the way alone.
    const QString big(6 * 1024 * 1024, QLatin1Char('x'));
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        if (inTransaction) {
            ASSERT_TRUE(connection->begin(&error)) << error.description.toStdString();
        }
        const PgResult length = connection->exec(QStringLiteral("SELECT length($1::text)"), {big}, &error);
        ASSERT_TRUE(length.ok()) << error.description.toStdString();
        EXPECT_EQ(length.integer(0, 0), big.size());
        if (inTransaction) {
            ASSERT_TRUE(connection->commit(&error)) << error.description.toStdString();
        }
        const PgResult limit = connection->exec(QStringLiteral("SHOW statement_timeout"), {}, &error);
        ASSERT_TRUE(limit.ok()) << error.description.toStdString();
        EXPECT_EQ(limit.text(0, 0), QStringLiteral("1s"));
    }
    // A statement with nothing big in it still ends at the limit.
    EXPECT_FALSE(connection->run(QStringLiteral("SELECT pg_sleep(3)"), {}, &error));
    EXPECT_EQ(error.outcome, DbOutcome::ServerTimeout) << error.description.toStdString();
}

// A notice goes out when the writing transaction commits, and never before.
TEST(PgConnectionServer, ANoticeArrivesOnceItsTransactionCommits)
{
    QB_REQUIRE_SERVER(server);
    DbError error;
    auto listener = PgConnection::open(server->target(QStringLiteral("postgres")), &error);
    auto writer = PgConnection::open(server->target(QStringLiteral("postgres")), &error);
    ASSERT_TRUE(listener && writer) << error.description.toStdString();
    ASSERT_TRUE(listener->listen(QStringLiteral("quillbox notes"), &error)) << error.description.toStdString();
    ASSERT_TRUE(writer->begin(&error));
    ASSERT_TRUE(writer->run(QStringLiteral("SELECT pg_notify($1, $2)"), {QStringLiteral("quillbox notes"), QStringLiteral("7")},
                            &error))
        << error.description.toStdString();
    EXPECT_TRUE(listener->waitForNotices(200).isEmpty());
    ASSERT_TRUE(writer->commit(&error));
    const QList<PgConnection::Notice> notices = listener->waitForNotices(1000);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].channel, QStringLiteral("quillbox notes"));
    EXPECT_EQ(notices[0].payload, QStringLiteral("7"));
    EXPECT_EQ(notices[0].fromPid, writer->backendPid());
}

TEST(PgConnectionServer, AServerStoppedMidSessionIsToldAsUnreachable)
{
    QB_REQUIRE_SERVER(server);
    DbError error;
    auto connection = PgConnection::open(server->target(QStringLiteral("postgres")), &error);
    ASSERT_TRUE(connection) << error.description.toStdString();
    QString why;
    ASSERT_TRUE(server->stopImmediately(&why)) << why.toStdString();
    Finally restart([&] { EXPECT_TRUE(server->startAgain(&why)) << why.toStdString(); });
    EXPECT_FALSE(connection->run(QStringLiteral("SELECT 1"), {}, &error));
    EXPECT_EQ(error.outcome, DbOutcome::ServerUnreachable) << error.description.toStdString();
    EXPECT_FALSE(connection->isUsable());
    EXPECT_TRUE(error.description.contains(QStringLiteral("postgres"))) << error.description.toStdString();
}

// A program that started a throw-away server and was killed outright (a benchmark that crashed) leaves no
// cluster running and no folder behind.
TEST(ThrowAwayServerCleanUp, AKilledProgramsServerIsStoppedAndItsFolderRemoved)
{
    QProcess holder;
    holder.start(QStringLiteral(SERVER_HOLDER), {});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QDeadlineTimer started(90000);
    while (!holder.canReadLine() && holder.state() == QProcess::Running && !started.hasExpired())
        holder.waitForReadyRead(500);
    const QString folder = QString::fromLocal8Bit(holder.readLine()).trimmed();
    if (folder.isEmpty()) {
        const QString why = QString::fromLocal8Bit(holder.readAllStandardError());
        holder.kill();
        holder.waitForFinished(10000);
        if (!qEnvironmentVariableIsEmpty("CI"))
            FAIL() << "the test server did not start: " << why.toStdString();
        GTEST_SKIP() << "no PostgreSQL server for this test: " << why.toStdString();
    }
    QFile pidFile(folder + QStringLiteral("/data/postmaster.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t postmaster = pidFile.readLine().trimmed().toInt();
    ASSERT_GT(postmaster, 0);
    ASSERT_EQ(::kill(postmaster, 0), 0);

    ASSERT_EQ(::kill(static_cast<pid_t>(holder.processId()), SIGKILL), 0);
    ASSERT_TRUE(holder.waitForFinished(10000));
    QDeadlineTimer gone(30000);
    while ((::kill(postmaster, 0) == 0 || QFileInfo::exists(folder)) && !gone.hasExpired())
        QThread::msleep(50);
    EXPECT_NE(::kill(postmaster, 0), 0) << "the postmaster " << postmaster << " still runs";
    EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
}

}
