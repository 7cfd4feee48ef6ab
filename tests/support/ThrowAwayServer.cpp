/*
 * Builds a private PostgreSQL cluster in a fresh folder under /tmp and starts it on a free
 * loopback port, with its Unix socket in the same folder. start runs initdb, optionally installs a
 * certificate, and launches a shell watchdog that cleans up if this process dies. It then tries up
 * to three ports. When run as root, every cluster tool runs through setpriv as the unprivileged
 * uid and gid kept in m_runAs and m_runAsGroup. freeze and thaw pause and resume the server's
 * processes with signals, and FrozenServer bounds how long they stay paused.
 */
#include "tests/support/ThrowAwayServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QVersionNumber>

#include <libpq-fe.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace {

// pg_ctl waits this long for a start or stop, and runTool allows ten seconds more for any tool, 70
// in all.
constexpr int kStartSeconds = 60;

// The newest server installed the Debian way, else whatever PATH has.
QString serverBinFolder()
{
    if (const QByteArray chosen = qgetenv("QUILLBOX_PG_BINDIR"); !chosen.isEmpty())
        return QString::fromLocal8Bit(chosen);
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString &name : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber version = QVersionNumber::fromString(name);
        const QString bin = versions.filePath(name + QStringLiteral("/bin"));
        // A folder name that is not a version parses as a null version, which is never greater
        // than the null starting value. Among version folders that hold initdb the highest wins,
        // 16 over 15.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

// Binding port zero lets the kernel pick a free port, which is read back and released. Another
// program can take it before the server binds it, hence the repeated attempts in start. Returns 0
// on failure.
int freeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Quotes for a libpq connection string: backslashes and single quotes get a backslash, so /tmp/a'b
// becomes '/tmp/a\'b'.
QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

std::unique_ptr<ThrowAwayServer> &sharedServer()
{
    static std::unique_ptr<ThrowAwayServer> server;
    return server;
}

}

std::unique_ptr<ThrowAwayServer> ThrowAwayServer::start(QString *why, const Tls &tls)
{
    // Each early return destroys this partly built server, and once m_folder is set its destructor
    // removes the folder.
    std::unique_ptr<ThrowAwayServer> server(new ThrowAwayServer);
    server->m_binFolder = serverBinFolder();
    if (server->m_binFolder.isEmpty()) {
        *why = QStringLiteral("no initdb under /usr/lib/postgresql (install postgresql)");
        return nullptr;
    }
    // Under /tmp itself: short enough for a socket's path, and reachable by the cluster's user.
    QByteArray folder = QByteArrayLiteral("/tmp/quillbox-pg-XXXXXX");
    if (!::mkdtemp(folder.data())) {
        *why = QStringLiteral("no folder for the cluster");
        return nullptr;
    }
    server->m_folder = QString::fromLocal8Bit(folder);
    // The server will not run as root, so as root the folder goes to the user named in the
    // environment, or to nobody.
    if (::geteuid() == 0) {
        const QByteArray user = qEnvironmentVariableIsEmpty("QUILLBOX_PG_USER") ? QByteArrayLiteral("nobody")
                                                                                : qgetenv("QUILLBOX_PG_USER");
        const passwd *entry = ::getpwnam(user.constData());
        if (!entry || ::chown(folder.constData(), entry->pw_uid, entry->pw_gid) != 0) {
            *why = QStringLiteral("no unprivileged user %1 to own the cluster").arg(QString::fromLocal8Bit(user));
            return nullptr;
        }
        // By number: the user's group need not share its name (nobody's is nogroup).
        server->m_runAs = QString::number(entry->pw_uid);
        server->m_runAsGroup = QString::number(entry->pw_gid);
    }
    const QString passwordFile = server->m_folder + QStringLiteral("/admin-password");
    QFile file(passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(kAdminPassword) < 0) {
        *why = QStringLiteral("cannot write %1").arg(passwordFile);
        return nullptr;
    }
    file.close();
    if (!server->m_runAs.isEmpty()) {
        if (::chown(QFile::encodeName(passwordFile).constData(), server->m_runAs.toUInt(), server->m_runAsGroup.toUInt()) != 0) {
            *why = QStringLiteral("cannot hand %1 to %2").arg(passwordFile, server->m_runAs);
            return nullptr;
        }
    }
    // Socket connections are trusted, which lets admin connect with no password. TCP connections
    // must pass SCRAM with a password.
    const QStringList init = {QStringLiteral("-D"), server->m_folder + QStringLiteral("/data"), QStringLiteral("-U"),
                              QString::fromLatin1(kAdmin), QStringLiteral("--pwfile=") + passwordFile,
                              QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                              QStringLiteral("--no-sync")};
    if (!server->runTool(QStringLiteral("initdb"), init, why))
        return nullptr;
    if (!tls.certificateFile.isEmpty() && !server->takeTls(tls, why))
        return nullptr;
    // Started before the server, so a cluster that comes up is already covered if this process
    // dies during start.
    server->startWatchdog();
    // Up to three fresh ports; a zero port skips that attempt. why keeps the message of the last
    // failed start.
    for (int attempt = 0; attempt < 3 && !server->m_running; ++attempt) {
        server->m_port = freeLocalPort();
        if (server->m_port > 0)
            server->startAgain(why);
    }
    if (!server->m_running)
        return nullptr;
    return server;
}

ThrowAwayServer::~ThrowAwayServer()
{
    // Paused processes are resumed first, since a stopped server could not act on the stop
    // request.
    thaw();
    if (m_running)
        pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")}, nullptr);
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    // Nothing left for the watchdog: it finds the folder gone and ends.
    if (m_watchdogPipe >= 0)
        ::close(m_watchdogPipe);
}

// The child shell reads the pipe's read end, and this process keeps the write end, close-on-exec
// so exec'd children drop it. When this process ends in any way, cat sees end of file. The shell
// then stops the cluster immediately if its data folder is still there, and removes the folder.
void ThrowAwayServer::startWatchdog()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    // Single-quotes a value for sh, turning each ' into '\'' so a'b becomes 'a'\''b'.
    const auto inShell = [](QString value) {
        return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
    };
    const QString stop = QStringLiteral("%1/pg_ctl -D %2/data stop -m immediate").arg(inShell(m_binFolder), inShell(m_folder));
    // As root, the watchdog's pg_ctl must also run as the cluster's user, since pg_ctl will not
    // run as root.
    const QString asCluster = m_runAs.isEmpty() ? QString()
                                                : QStringLiteral("setpriv --reuid=%1 --regid=%2 --clear-groups ")
                                                      .arg(m_runAs, m_runAsGroup);
    // Reads until every writer is gone: this program's end, whichever way it came.
    const QByteArray script = QStringLiteral("cat >/dev/null; [ -d %1/data ] && %2%3 >/dev/null 2>&1; rm -rf %1")
                                  .arg(inShell(m_folder), asCluster, stop)
                                  .toLocal8Bit();
    const pid_t child = ::fork();
    if (child == 0) {
        // A session of its own: a Ctrl-C or a kill of this program's group does not end it before its work.
        ::setsid();
        ::dup2(ends[0], STDIN_FILENO);
        const int nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::execl("/bin/sh", "sh", "-c", script.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    // A failed fork leaves no watchdog and m_watchdogPipe at -1; the server still starts, but
    // without this cleanup.
    if (child < 0) {
        ::close(ends[1]);
        return;
    }
    m_watchdogPipe = ends[1];
}

// Makes a root certificate and a server certificate signed by it for hostName, each valid two
// days, using openssl in folder. rootFile gets the root for clients to trust, and server gets the
// pair to pass to start.
bool ThrowAwayServer::makeCertificates(const QString &folder, const QString &hostName, QString *rootFile, Tls *server,
                                       QString *why)
{
    const QDir in(folder);
    const QString rootKey = in.filePath(QStringLiteral("root.key")), root = in.filePath(QStringLiteral("root.crt"));
    const QString request = in.filePath(QStringLiteral("server.csr")), names = in.filePath(QStringLiteral("names.ext"));
    const QString key = in.filePath(QStringLiteral("server.key")), certificate = in.filePath(QStringLiteral("server.crt"));
    QFile extensions(names);
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write(QStringLiteral("subjectAltName=DNS:%1\n").arg(hostName).toUtf8()) < 0) {
        *why = QStringLiteral("cannot write %1").arg(names);
        return false;
    }
    extensions.close();
    // Elliptic-curve keys: made at once, where RSA keys take a while.
    const QStringList newKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order is needed: the root is made first, then the server's key and request, then the
    // root signs the request with the subjectAltName file. -CAcreateserial writes a serial file
    // beside the root.
    const QList<QStringList> steps = {
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey
            + QStringList{QStringLiteral("-keyout"), rootKey, QStringLiteral("-out"), root, QStringLiteral("-days"),
                          QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Quillbox test root")},
        QStringList{QStringLiteral("req")} + newKey
            + QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-out"), request, QStringLiteral("-subj"),
                          QStringLiteral("/CN=") + hostName},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"), root,
         QStringLiteral("-CAkey"), rootKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
         QStringLiteral("-extfile"), names, QStringLiteral("-out"), certificate},
    };
    for (const QStringList &step : steps) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.setWorkingDirectory(folder);
        openssl.start(QStringLiteral("openssl"), step);
        // Each step gets 30 seconds; a hung openssl is killed, and its merged output goes into
        // why.
        const bool finished = openssl.waitForFinished(30000);
        if (!finished || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
            if (!finished)
                openssl.kill();
            *why = QStringLiteral("openssl %1 failed: %2")
                       .arg(step.first(), openssl.errorString() + QLatin1Char(' ')
                                              + QString::fromLocal8Bit(openssl.readAll()).trimmed());
            return false;
        }
    }
    *rootFile = root;
    *server = {certificate, key};
    return true;
}

bool ThrowAwayServer::takeTls(const Tls &tls, QString *why)
{
    // Copied into the cluster's folder and handed to its user: the server refuses a key others may read,
    // and cannot reach into the test's own folder.
    const QString certificate = m_folder + QStringLiteral("/server.crt");
    const QString key = m_folder + QStringLiteral("/server.key");
    // QFile::copy does not overwrite, so a file already at the destination makes this fail.
    for (const auto &[from, to] : {std::pair{tls.certificateFile, certificate}, std::pair{tls.keyFile, key}}) {
        const bool copied = QFile::copy(from, to)
                            && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                            && (m_runAs.isEmpty()
                                || ::chown(QFile::encodeName(to).constData(), m_runAs.toUInt(), m_runAsGroup.toUInt()) == 0);
        if (!copied) {
            *why = QStringLiteral("cannot hand %1 to the server").arg(from);
            return false;
        }
    }
    // startAgain appends m_settings to the server options, so TLS takes effect from the next
    // start.
    m_settings = QStringLiteral(" -c ssl=on -c ssl_cert_file=%1 -c ssl_key_file=%2").arg(certificate, key);
    return true;
}

// Runs a program from m_binFolder in the cluster folder, through setpriv when m_runAs is set, and
// waits up to 70 seconds. why may be null, as in the destructor's stop.
bool ThrowAwayServer::runTool(const QString &tool, const QStringList &arguments, QString *why) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The cluster's own messages in English, whatever the test's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_folder);
    const QString program = m_binFolder + QLatin1Char('/') + tool;
    if (m_runAs.isEmpty()) {
        process.start(program, arguments);
    } else {
        process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=") + m_runAs,
                                                             QStringLiteral("--regid=") + m_runAsGroup,
                                                             QStringLiteral("--clear-groups"), program}
                                                     + arguments);
    }
    const bool finished = process.waitForFinished((kStartSeconds + 10) * 1000);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (!finished)
        process.kill();
    if (why)
        *why = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return false;
}

bool ThrowAwayServer::pgCtl(const QStringList &arguments, QString *why) const
{
    // -w makes pg_ctl wait until the start or stop completes, so success means the server really
    // is up or down.
    return runTool(QStringLiteral("pg_ctl"),
                   QStringList{QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-w"),
                               QStringLiteral("-t"), QString::number(kStartSeconds)}
                       + arguments,
                   why);
}

bool ThrowAwayServer::startAgain(QString *why, const QString &settings)
{
    // Example: port 5433 and folder /tmp/quillbox-pg-ab12cd give "-k /tmp/quillbox-pg-ab12cd -p
    // 5433 ...". The socket lands where target points, and fsync=off skips flushes for speed.
    const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(m_folder).arg(m_port)
                            + m_settings + settings;
    // m_running follows each outcome, so a failed restart after stopImmediately leaves the object
    // marked stopped.
    m_running = pgCtl({QStringLiteral("-l"), m_folder + QStringLiteral("/server.log"), QStringLiteral("-o"), options,
                       QStringLiteral("start")},
                      why);
    return m_running;
}

bool ThrowAwayServer::stopImmediately(QString *why)
{
    // Immediate mode ends the server without a clean shutdown, so the next start goes through
    // crash recovery.
    const bool stopped = pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")}, why);
    if (stopped)
        m_running = false;
    return stopped;
}

// Pauses the server without ending it, so clients meet a server that does not answer. Every pid
// paused goes into m_frozen for thaw.
bool ThrowAwayServer::freeze(QString *why)
{
    QFile pidFile(m_folder + QStringLiteral("/data/postmaster.pid"));
    // The first line of postmaster.pid holds the postmaster's pid; a missing file gives 0.
    const int postmaster = pidFile.open(QIODevice::ReadOnly) ? pidFile.readLine().trimmed().toInt() : 0;
    if (postmaster <= 0) {
        if (why)
            *why = QStringLiteral("no postmaster.pid");
        return false;
    }
    // The postmaster first, so that it starts nobody new, then each of its children: read after it stopped,
    // so none forked meanwhile escapes.
    if (::kill(postmaster, SIGSTOP) != 0) {
        if (why)
            *why = QStringLiteral("the postmaster could not be stopped");
        return false;
    }
    m_frozen.append(postmaster);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after its last ')'.
        const QByteArray line = stat.readAll();
        // Example: "123 (postgres: walwriter) S 456 ..." gives after = ["S", "456", ...], so at(1)
        // is the parent pid. Non-numeric /proc names give toInt 0 and were skipped above.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() <= 1 || after.at(1).toInt() != postmaster)
            continue;
        const int child = entry.toInt();
        // A child that ended meanwhile is no part of the server any more.
        if (::kill(child, SIGSTOP) == 0)
            m_frozen.append(child);
        else if (errno != ESRCH) {
            if (why)
                *why = QStringLiteral("process %1 could not be stopped").arg(child);
            // Every process paused so far is resumed, so nothing is left half frozen.
            thaw();
            return false;
        }
    }
    return true;
}

void ThrowAwayServer::thaw()
{
    for (const int pid : std::as_const(m_frozen))
        ::kill(pid, SIGCONT);
    // Clearing makes a second call do nothing, so FrozenServer's thread and the destructor can
    // both call it.
    m_frozen.clear();
}

QString ThrowAwayServer::target(const QString &database, const QString &role) const
{
    // A host that is a folder path makes libpq use the Unix socket inside it, where connections
    // are trusted and need no password.
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(quoted(m_folder)).arg(m_port).arg(quoted(database), quoted(role));
}

QString ThrowAwayServer::tcpTarget(const QString &database, const QString &role, const QString &password) const
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
        .arg(m_port)
        .arg(quoted(database), quoted(role), quoted(password));
}

bool ThrowAwayServer::admin(const QString &sql, const QString &database, QString *why) const
{
    PGconn *connection = PQconnectdb(target(database).toUtf8().constData());
    // Notices are dropped so that statements' warnings do not reach the test output.
    PQsetNoticeProcessor(connection, [](void *, const char *) {}, nullptr);
    bool done = PQstatus(connection) == CONNECTION_OK;
    // Kept in case the connect failed; after a query it becomes the result's error message
    // instead.
    QString message = QString::fromUtf8(PQerrorMessage(connection));
    if (done) {
        PGresult *result = PQexec(connection, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        message = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    }
    PQfinish(connection);
    if (!done && why)
        *why = message.trimmed();
    return done;
}

QString ThrowAwayServer::freshDatabase()
{
    // Names count up per server: notes_1, notes_2, and so on. An empty name means CREATE DATABASE
    // failed.
    const QString name = QStringLiteral("notes_%1").arg(++m_databases);
    return admin(QStringLiteral("CREATE DATABASE %1").arg(name)) ? name : QString();
}

// Starts one server on the first call and hands the same one to later calls. A failed start is
// remembered in failure, so later calls fail at once with that reason and try no new start.
ThrowAwayServer *ThrowAwayServer::shared(QString *why)
{
    static QString failure;
    if (!sharedServer() && failure.isEmpty()) {
        sharedServer() = start(&failure);
        if (sharedServer())
            // Stopped while the application still runs, before the process's statics go.
            qAddPostRoutine([] { sharedServer().reset(); });
        else if (failure.isEmpty())
            failure = QStringLiteral("unknown reason");
    }
    if (!sharedServer())
        *why = failure;
    return sharedServer().get();
}

FrozenServer::FrozenServer(ThrowAwayServer &server, int longestMs) : m_server(server)
{
    m_frozen = m_server.freeze(&m_why);
    if (!m_frozen)
        return;
    // The thread thaws the server after longestMs at most, or sooner once thaw sets m_done. It
    // checks every 20 ms.
    m_watchdog = std::thread([this, longestMs] {
        const QDeadlineTimer deadline(longestMs);
        while (!m_done && !deadline.hasExpired())
            QThread::msleep(20);
        m_server.thaw();
    });
}

FrozenServer::~FrozenServer()
{
    thaw();
}

void FrozenServer::thaw()
{
    // The thread always thaws the server before it ends, so joining it means the server runs
    // again. A second call finds nothing to join.
    m_done = true;
    if (m_watchdog.joinable())
        m_watchdog.join();
}
