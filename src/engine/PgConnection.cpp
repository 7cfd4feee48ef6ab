#include "engine/PgConnection.h"

#include "engine/DbTypes.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include "engine/PgCalls.h"

#include <libintl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <numeric>
#include <random>
#include <vector>

namespace {

// The SQLSTATE of a refused connection: libpq hands no result for it, but its
// verbose message carries the code after the severity ("FATAL:  28P01: ...")
// whatever language the server or libpq speaks.
QString stateOfRefusal(const QString &message)
{
    static const QRegularExpression kStateCode(QStringLiteral(":  ([0-9A-Z]{5}): "));
    const QRegularExpressionMatch found = kStateCode.match(message);
    return found.hasMatch() ? found.captured(1) : QString();
}

// The refusal as a user reads it: without the code and the server's source line the verbose form adds.
QString withoutCodes(QString message)
{
    static const QRegularExpression kStateCode(QStringLiteral("(:  )[0-9A-Z]{5}: "));
    static const QRegularExpression kSourceLine(QStringLiteral("\\n?[^\\n:]+:  \\S+, \\S+:\\d+(?=\\n|$)"));
    message.replace(kStateCode, QStringLiteral("\\1"));
    message.remove(kSourceLine);
    return message.trimmed();
}

// Whether the descriptor that ends a connect early has been written to.
bool stopped(int stopFd)
{
    pollfd watched{stopFd, POLLIN, 0};
    return stopFd >= 0 && ::poll(&watched, 1, 0) > 0;
}

// Runs libpq's connecting steps with a deadline of our own: nothing here
// waits longer than the limit, whatever the network does, nor after stopFd
// became readable.
bool finishConnecting(PGconn *connection, int seconds, int stopFd)
{
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd watched[2] = {{PQsocket(connection), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
                             {stopFd, POLLIN, 0}};
        const qint64 left = deadline.remainingTime();
        if (watched[0].fd < 0 || left <= 0)
            return false;
        const int ready = ::poll(watched, stopFd >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0 && watched[1].revents)
            return false;
        if (ready > 0)
            state = PQconnectPoll(connection);
    }
    return state == PGRES_POLLING_OK;
}

// Runs a started connection's steps under seconds; *connected says whether it got through.
PGconn *finishWithin(PGconn *raw, int seconds, int stopFd, bool *connected)
{
    *connected = false;
    if (!raw)
        return nullptr;
    // The server's warnings (a shutdown coming) are not for the terminal; what fails is reported where it fails.
    PQsetNoticeProcessor(raw, [](void *, const char *) {}, nullptr);
    // Verbose while connecting, so that a refusal says its SQLSTATE.
    PQsetErrorVerbosity(raw, PQERRORS_VERBOSE);
    *connected = PQstatus(raw) != CONNECTION_BAD && finishConnecting(raw, seconds, stopFd);
    return raw;
}

// What a refused or failed connect says, in libpq's words without codes; a host given up on by our own deadline
// is named the way libpq names the others.
QString refusalText(PGconn *raw, const QByteArray &host, const QByteArray &port)
{
    QString message = withoutCodes(QString::fromUtf8(PQerrorMessage(raw)));
    // libpq's "failed:" with nothing after it: our deadline ended the try.
    if (message.endsWith(QLatin1Char(':')))
        return message + QStringLiteral(" timeout expired");
    if (!message.isEmpty())
        return message;
    if (host.isEmpty())
        return QStringLiteral("timeout expired");
    return QStringLiteral("connection to server at \"%1\"%2 failed: timeout expired")
        .arg(QString::fromUtf8(host), port.isEmpty() ? QString() : QStringLiteral(", port ") + QString::fromUtf8(port));
}

// One of libpq's messages as a pattern, in English and in the language libpq speaks (its own catalogue):
// a refusal that happened on our side of the connection carries no code to tell it by.
bool saysLibpq(const QString &message, const char *english)
{
    static const QByteArray domain = "libpq5-" + QByteArray::number(PQlibVersion() / 10000);
    for (const char *said : {english, static_cast<const char *>(::dgettext(domain.constData(), english))}) {
        static const QRegularExpression kArgument(QStringLiteral("%[sd]"));
        QStringList parts = QString::fromUtf8(said).section(QLatin1Char('\n'), 0, 0).split(kArgument);
        for (QString &part : parts)
            part = QRegularExpression::escape(part);
        const QString pattern = parts.join(QLatin1String(".*"));
        if (QRegularExpression(pattern).match(message).hasMatch())
            return true;
    }
    return false;
}

// Refusals of TLS: the server's certificate cannot be verified (OpenSSL's words, never translated, or libpq's
// for a name it does not carry and for a root certificate that is missing), or the server offers no TLS.
DbOutcome tlsRefusal(const QString &message)
{
    if (message.contains(QLatin1String("certificate verify failed"))
        || saysLibpq(message, "server certificate for \"%s\" does not match host name \"%s\"\n")
        || saysLibpq(message, "server certificate for \"%s\" (and %d other name) does not match host name \"%s\"\n")
        || saysLibpq(message, "server certificate for \"%s\" (and %d other names) does not match host name \"%s\"\n")
        || saysLibpq(message, "could not get server's host name from server certificate\n")
        || saysLibpq(message, "root certificate file \"%s\" does not exist\n"
                              "Either provide the file or change sslmode to disable server certificate verification.\n")
        || message.contains(QLatin1String("root certificate file")))
        return DbOutcome::ServerNotTrusted;
    if (saysLibpq(message, "server does not support SSL, but SSL was required\n"))
        return DbOutcome::ServerWithoutTls;
    return DbOutcome::Ok;
}

// A failed connect as the engine's outcome: 28P01 a wrong password; 28000 no such role, or the server's rules
// let it not in; 3D000 no such database; a refusal of TLS; anything else, the server was not reached.
DbOutcome refusalOutcome(PGconn *raw)
{
    const QString message = QString::fromUtf8(PQerrorMessage(raw));
    if (const DbOutcome tls = tlsRefusal(message); tls != DbOutcome::Ok)
        return tls;
    const QString state = stateOfRefusal(message);
    if (PQconnectionNeedsPassword(raw) || state == QLatin1String("28P01") || state == QLatin1String("28000"))
        return DbOutcome::ServerLoginRefused;
    if (state == QLatin1String("3D000"))
        return DbOutcome::ServerNoDatabase;
    return DbOutcome::ServerUnreachable;
}

// Of the hosts' failures, the one that tells the user most: a server that answered and refused says more than
// one that could not be reached.
int tellingRank(DbOutcome outcome)
{
    switch (outcome) {
    case DbOutcome::ServerNotTrusted:
    case DbOutcome::ServerWithoutTls:
        return 3;
    case DbOutcome::ServerLoginRefused:
        return 2;
    case DbOutcome::ServerNoDatabase:
        return 1;
    default:
        return 0;
    }
}

// libpq's load_balance_hosts, taken out of the name: a libpq that does not know it refuses the whole name, and
// one that does would shuffle only within the one host each try below is given. Empty when the name has none.
QByteArray takeLoadBalancing(QByteArray &name)
{
    static const QRegularExpression kInUri(QStringLiteral("([?&])load_balance_hosts=([^&]*)(&?)"));
    static const QRegularExpression kInWords(QStringLiteral("(^|\\s)load_balance_hosts\\s*=\\s*('([^'\\\\]|\\\\.)*'|\\S+)"));
    QString text = QString::fromUtf8(name);
    const bool uri = text.trimmed().startsWith(QLatin1String("postgres"));
    const QRegularExpressionMatch found = (uri ? kInUri : kInWords).match(text);
    if (!found.hasMatch())
        return {};
    QString value = found.captured(2);
    if (uri) {
        // "?a=1&b=2" keeps its "?" when the word was the first, and no "&" is left dangling.
        text.replace(found.capturedStart(), found.capturedLength(),
                     found.captured(3).isEmpty() ? QString() : found.captured(1));
        if (text.endsWith(QLatin1Char('?')))
            text.chop(1);
    } else {
        text.remove(found.capturedStart(), found.capturedLength());
        if (value.startsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
    }
    name = text.toUtf8();
    return value.toUtf8();
}

// libpq's connect_timeout is per host, but its steps run here under a deadline of our own, which would cover
// every host of a name together: a first host that never answers used up the others' time. With several hosts
// (in the name or its service), each is tried alone under a deadline of its own, in libpq's order or, with
// load_balance_hosts=random, in an order drawn afresh for each connect. What each host said is kept in said, and
// the outcome that tells most in outcome.
PGconn *connectEachHost(const char *const *keywords, const char *const *values, int seconds, int stopFd,
                        bool *connected, QString *said, DbOutcome *outcome)
{
    std::vector<const char *> givenKeys, givenValues;
    QByteArray balancing;
    QByteArray name;
    for (int i = 0; keywords[i]; ++i) {
        givenKeys.push_back(keywords[i]);
        givenValues.push_back(values[i]);
        if (qstrcmp(keywords[i], "dbname") == 0) {
            name = values[i];
            balancing = takeLoadBalancing(name);
            givenValues.back() = name.constData();
        }
    }
    givenKeys.push_back(nullptr);
    givenValues.push_back(nullptr);
    PGconn *raw = PQconnectStartParams(givenKeys.data(), givenValues.data(), 1);
    PQconninfoOption *used = raw ? PQconninfo(raw) : nullptr;
    QList<QByteArray> names, settings;
    QList<QByteArray> hosts, addresses, ports;
    bool libpqBalances = false;
    for (PQconninfoOption *o = used; o && o->keyword; ++o) {
        const QByteArray keyword(o->keyword);
        if (keyword == "load_balance_hosts") {
            // Known to this libpq (a service or PGLOADBALANCEHOSTS may set it): the name's own word wins.
            libpqBalances = true;
            if (balancing.isEmpty() && o->val)
                balancing = o->val;
            continue;
        }
        if (!o->val)
            continue;
        if (keyword == "host")
            hosts = QByteArray(o->val).split(',');
        else if (keyword == "hostaddr")
            addresses = QByteArray(o->val).split(',');
        else if (keyword == "port")
            ports = QByteArray(o->val).split(',');
        else {
            names << keyword;
            settings << QByteArray(o->val);
        }
    }
    if (used)
        PQconninfoFree(used);
    if (!balancing.isEmpty() && balancing != "disable" && balancing != "random") {
        *said = QStringLiteral("invalid load_balance_hosts value: \"%1\"").arg(QString::fromUtf8(balancing));
        return raw;
    }
    const qsizetype count = std::max(hosts.size(), addresses.size());
    if (count <= 1) {
        raw = finishWithin(raw, seconds, stopFd, connected);
        if (raw && !*connected) {
            *said = refusalText(raw, {}, {});
            *outcome = refusalOutcome(raw);
        }
        return raw;
    }
    PQfinish(raw);
    raw = nullptr;
    if (libpqBalances && !balancing.isEmpty()) {
        // Each host's own addresses are shuffled by libpq the way it documents.
        names << QByteArrayLiteral("load_balance_hosts");
        settings << balancing;
    }
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (balancing == "random")
        std::shuffle(order.begin(), order.end(), std::mt19937(std::random_device()()));
    QStringList eachSaid;
    int mostTelling = -1;
    for (size_t tried = 0; tried < order.size() && !*connected && !stopped(stopFd); ++tried) {
        const qsizetype i = order[tried];
        PQfinish(raw);
        QList<QByteArray> keys = names, vals = settings;
        const auto one = [&](const char *keyword, const QList<QByteArray> &list) {
            if (list.isEmpty())
                return QByteArray();
            keys << keyword;
            vals << (list.size() == 1 ? list.first() : list.value(i));
            return vals.last();
        };
        const QByteArray host = one("host", hosts);
        const QByteArray address = one("hostaddr", addresses);
        const QByteArray port = one("port", ports);
        std::vector<const char *> k, v;
        for (qsizetype j = 0; j < keys.size(); ++j) {
            k.push_back(keys.at(j).constData());
            v.push_back(vals.at(j).constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        raw = finishWithin(PQconnectStartParams(k.data(), v.data(), 0), seconds, stopFd, connected);
        if (!raw || *connected)
            continue;
        eachSaid << refusalText(raw, host.isEmpty() ? address : host, port);
        const DbOutcome hostOutcome = refusalOutcome(raw);
        if (tellingRank(hostOutcome) > mostTelling) {
            mostTelling = tellingRank(hostOutcome);
            *outcome = hostOutcome;
        }
    }
    *said = eachSaid.join(QLatin1Char('\n'));
    return raw;
}

DbError serverError(DbOutcome outcome, const QString &server, const QString &detail)
{
    DbError error = DbError::make(outcome, server);
    if (!detail.isEmpty())
        error.description += QLatin1Char(' ') + detail;
    error.serverSaid = detail;
    return error;
}

PgConnection::Place placeReached(PGconn *connection, const QString &target)
{
    const QString database = QString::fromUtf8(PQdb(connection));
    if (database.isEmpty())
        return {.host = target.section(QLatin1Char('@'), -1)};  // never the part a password may be in
    QString host = QString::fromUtf8(PQhost(connection));
    if (host.startsWith(QLatin1Char('/')))
        host.clear();
    return {.database = database, .host = host};
}

QString englishName(const PgConnection::Place &place)
{
    const QString host = place.host.isEmpty() ? QStringLiteral("this computer") : place.host;
    if (!place.database.isEmpty())
        return place.database + QStringLiteral(" on ") + host;
    return place.service.isEmpty() ? host : QStringLiteral("service ") + place.service;
}

}

// ---------------------------------------------------------------- PgResult

void PgResult::Clear::operator()(pg_result *result) const
{
    PQclear(result);
}

PgResult::PgResult(pg_result *result) : m_result(result) {}

bool PgResult::ok() const
{
    const ExecStatusType status = m_result ? PQresultStatus(m_result.get()) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int PgResult::rows() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int PgResult::columns() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

int PgResult::column(const QString &name) const
{
    // Quoted, so the name's case counts as it does in the table.
    return m_result ? PQfnumber(m_result.get(), (QLatin1Char('"') + name + QLatin1Char('"')).toUtf8().constData()) : -1;
}

bool PgResult::isNull(int row, int column) const
{
    return !m_result || row >= rows() || column < 0 || column >= columns() || PQgetisnull(m_result.get(), row, column);
}

QString PgResult::text(int row, int column) const
{
    if (isNull(row, column))
        return QString();
    return QString::fromUtf8(PQgetvalue(m_result.get(), row, column), PQgetlength(m_result.get(), row, column));
}

qint64 PgResult::integer(int row, int column) const
{
    return isNull(row, column) ? 0 : QByteArray(PQgetvalue(m_result.get(), row, column)).toLongLong();
}

QVariant PgResult::value(int row, int column, int type) const
{
    if (isNull(row, column))
        return QVariant();
    const QByteArray raw(PQgetvalue(m_result.get(), row, column), PQgetlength(m_result.get(), row, column));
    switch (type) {
    case Db::Boolean:
        return raw == "t" || raw == "true";
    case Db::Integer:
    case Db::Long:
        return raw.toInt();
    case Db::Single:
        return raw.toFloat();
    case Db::Double:
        return raw.toDouble();
    default:
        return QString::fromUtf8(raw);
    }
}

QString PgResult::sqlState() const
{
    return m_result ? QString::fromLatin1(PQresultErrorField(m_result.get(), PG_DIAG_SQLSTATE)) : QString();
}

QString PgResult::message() const
{
    return m_result ? QString::fromUtf8(PQresultErrorMessage(m_result.get())).trimmed() : QString();
}

// ---------------------------------------------------------------- PgConnection

bool PgConnection::namesServer(const QString &name)
{
    const QString n = name.trimmed();
    if (n.startsWith(QLatin1String("postgresql://")) || n.startsWith(QLatin1String("postgres://")))
        return true;
    // key=value words; a file's name with '=' in it has no word before it that libpq knows.
    // Looked at by hand: every start asks, and a pattern would load its compiler for it.
    static constexpr QLatin1StringView kConnectionWords[] = {
        QLatin1StringView("service"), QLatin1StringView("hostaddr"), QLatin1StringView("host"),
        QLatin1StringView("dbname"),  QLatin1StringView("port"),     QLatin1StringView("user")};
    for (const QLatin1StringView word : kConnectionWords) {
        if (!n.startsWith(word))
            continue;
        const QStringView rest = QStringView(n).mid(word.size()).trimmed();
        // n ends in no space, so something follows the '=' when more than it is left.
        if (rest.startsWith(QLatin1Char('=')) && rest.size() > 1)
            return true;
    }
    return false;
}

PgConnection::Place PgConnection::placeOf(const QString &target)
{
    PQconninfoOption *options = PQconninfoParse(target.trimmed().toUtf8().constData(), nullptr);
    if (!options)
        return {.host = target.section(QLatin1Char('@'), -1)};
    Place place;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString value = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "dbname") == 0)
            place.database = value;
        else if (qstrcmp(o->keyword, "host") == 0)
            place.host = value;
        else if (qstrcmp(o->keyword, "service") == 0)
            place.service = value;
    }
    PQconninfoFree(options);
    if (place.host.startsWith(QLatin1Char('/')))
        place.host.clear();
    return place;
}

QString PgConnection::describe(const QString &target)
{
    return englishName(placeOf(target));
}

QString PgConnection::withoutPassword(const QString &target)
{
    PQconninfoOption *options = PQconninfoParse(target.trimmed().toUtf8().constData(), nullptr);
    if (!options)
        return target.section(QLatin1Char('@'), -1);
    QStringList words;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val || qstrcmp(o->keyword, "password") == 0)
            continue;
        QString value = QString::fromUtf8(o->val);
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        words << QString::fromUtf8(o->keyword) + QStringLiteral("='") + value + QLatin1Char('\'');
    }
    PQconninfoFree(options);
    return words.join(QLatin1Char(' '));
}

PgConnection::PgConnection(pg_conn *connection) : m_connection(connection) {}

PgConnection::~PgConnection()
{
    PQfinish(m_connection);
}

std::unique_ptr<PgConnection> PgConnection::open(const QString &target, DbError *error)
{
    return open(target, Limits(), error);
}

std::unique_ptr<PgConnection> PgConnection::open(const QString &target, const Limits &limits, DbError *error)
{
    return open(target, limits, -1, error);
}

std::unique_ptr<PgConnection> PgConnection::open(const QString &target, const Limits &limits, int stopFd, DbError *error)
{
    if (!pgLibrary().loaded) {
        // Without its client library no server can be reached: say which part is missing.
        DbError::report(error, serverError(DbOutcome::ServerUnreachable, describe(target), pgLibrary().loadError));
        return nullptr;
    }
    // Ours first, the target last: what the user's target (or service) says wins.
    const QByteArray connectTimeout = QByteArray::number(limits.connectSeconds);
    const QByteArray options = QByteArrayLiteral("-c statement_timeout=") + QByteArray::number(limits.statementMilliseconds)
                               + QByteArrayLiteral(" -c lock_timeout=") + QByteArray::number(limits.lockMilliseconds())
                               + QByteArrayLiteral(" -c idle_in_transaction_session_timeout=60000");
    // A network that went quiet is noticed within 3 + 2 * 2 s of silence. Data the server has not taken
    // (unacknowledged, or waiting on its full socket while it is busy) ends the connection after 8 s, or
    // the statement limit when longer: tied to a short limit, a long statement sent to a busy server broke it.
    const QByteArray userTimeout = QByteArray::number(std::max(limits.statementMilliseconds, 8000));
    const QByteArray dbname = target.trimmed().toUtf8();
    const char *const keywords[] = {"connect_timeout", "keepalives",       "keepalives_idle", "keepalives_interval",
                                    "keepalives_count", "tcp_user_timeout", "options",         "client_encoding",
                                    "fallback_application_name", "dbname", nullptr};
    const char *const values[] = {connectTimeout.constData(), "1", "3", "2", "2", userTimeout.constData(),
                                  options.constData(), "UTF8", "quillbox", dbname.constData(), nullptr};
    bool connected = false;
    QString said;
    DbOutcome outcome = DbOutcome::ServerUnreachable;
    PGconn *raw = connectEachHost(keywords, values, limits.connectSeconds, stopFd, &connected, &said, &outcome);
    std::unique_ptr<PgConnection> connection(new PgConnection(raw));
    if (!raw) {
        DbError::report(error, DbOutcome::ServerUnreachable, target.section(QLatin1Char('@'), -1));
        return nullptr;
    }
    connection->m_place = placeReached(raw, target);
    connection->m_displayName = englishName(connection->m_place);
    if (!connected || PQstatus(raw) != CONNECTION_OK) {
        DbError::report(error, serverError(outcome, connection->m_displayName, said.isEmpty() ? refusalText(raw, {}, {}) : said));
        return nullptr;
    }
    PQsetErrorVerbosity(raw, PQERRORS_DEFAULT);
    // Statements are sent and answered under a deadline of our own: nothing waits on a server gone silent.
    if (PQsetnonblocking(raw, 1) != 0) {
        DbError::report(error, serverError(DbOutcome::ServerUnreachable, connection->m_displayName,
                                           QString::fromUtf8(PQerrorMessage(raw)).trimmed()));
        return nullptr;
    }
    connection->m_answerMilliseconds = limits.answerMilliseconds();
    connection->m_limits = limits;
    connection->m_stopFd = stopFd;
    if (PQserverVersion(raw) < limits.oldestServer) {
        const int version = PQserverVersion(raw);
        DbError::report(error, serverError(DbOutcome::ServerTooOld, connection->m_displayName,
                                           QStringLiteral("(%1.%2)").arg(version / 10000).arg(version % 10000)));
        return nullptr;
    }
    return connection;
}

int PgConnection::backendPid() const
{
    return PQbackendPID(m_connection);
}

bool PgConnection::isUsable() const
{
    return !m_broken && PQstatus(m_connection) == CONNECTION_OK;
}

bool PgConnection::stillUsable()
{
    // The server's end closed (a restart, a session ended by an administrator):
    // nothing sent on this connection would be answered any more.
    pollfd watched{socket(), POLLRDHUP, 0};
    if (isUsable() && ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
        m_broken = true;
    return isUsable();
}

DbError PgConnection::connectionLost() const
{
    return serverError(DbOutcome::ServerUnreachable, m_displayName, QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
}

DbError PgConnection::errorFrom(const PgResult &result) const
{
    if (!isUsable())
        return connectionLost();
    const QString state = result.sqlState();
    const QString message = result.message();
    if (state == QLatin1String("42501") || state == QLatin1String("25006")) {
        DbError error = DbError::make(DbOutcome::ReadOnly);
        error.systemError = EACCES;
        return error;
    }
    if (state == QLatin1String("57014"))
        return serverError(DbOutcome::ServerTimeout, m_displayName, message);
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return DbError::make(DbOutcome::FileLocked, m_displayName);
    if (state == QLatin1String("42P01"))
        return DbError::make(DbOutcome::NotFound, message);
    if (state == QLatin1String("23505"))
        return DbError::make(DbOutcome::DuplicateKey);
    if (state == QLatin1String("22001"))
        return DbError::make(DbOutcome::ValueTooLong);
    if (state == QLatin1String("22003"))
        return DbError::make(DbOutcome::NumberTooLarge);
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return serverError(DbOutcome::ServerUnreachable, m_displayName, message);
    return serverError(DbOutcome::ServerRefusedRequest, m_displayName, message);
}

PgResult PgConnection::exec(const QString &sql, const QVariantList &parameters, DbError *error, qint64 answerBytes)
{
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    texts.reserve(parameters.size());
    for (const QVariant &p : parameters) {
        if (!p.isValid() || p.isNull()) {
            values.push_back(nullptr);
            continue;
        }
        switch (p.typeId()) {
        case QMetaType::Bool:
            texts.push_back(p.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            texts.push_back(QByteArray::number(p.toDouble(), 'g', 17));
            break;
        default:
            texts.push_back(p.toString().toUtf8());
            break;
        }
        values.push_back(texts.back().constData());
    }
    // A statement carrying a big value (or known to answer with one) is given time for it on the server and here
    // alike (the server's limit also covers sending the answer); within a transaction
    // for that transaction only, otherwise for this statement, and the session's own limit is set back after it.
    qint64 carried = answerBytes;
    for (const QByteArray &text : texts)
        carried += text.size();
    const int statementLimit = m_limits.statementMillisecondsFor(carried);
    const bool longer = statementLimit > m_limits.statementMilliseconds;
    const bool setBack = longer && !inTransaction();
    if (longer && !run(QStringLiteral("SELECT set_config('statement_timeout', $1, $2)"),
                       {QString::number(statementLimit), !setBack}, error))
        return PgResult();
    QDeadlineTimer deadline(m_answerMilliseconds + (statementLimit - m_limits.statementMilliseconds));
    ++m_statements;
    PgResult result;
    const bool sent = !m_broken && PQsendQueryParams(m_connection, sql.toUtf8().constData(), static_cast<int>(values.size()),
                                                     nullptr, values.data(), nullptr, nullptr, 0);
    bool answered = true;
    // The first result is the statement's; the rest (none for one statement) only ends the answer.
    while (sent && (answered = waitForAnswer(deadline))) {
        pg_result *next = PQgetResult(m_connection);
        if (!next)
            break;
        if (result.isValid())
            PQclear(next);
        else
            result = PgResult(next);
    }
    if (!answered && isUsable()) {
        // Nothing came back in time: the connection is given up, with whatever it still owes.
        m_broken = true;
        m_timedOut = true;
        DbError::report(error, serverError(DbOutcome::ServerUnreachable, m_displayName,
                                           QStringLiteral("(no answer within %1 s)").arg(m_answerMilliseconds / 1000.0)));
        return PgResult();
    }
    if (!sent && isUsable()) {
        // Refused before it went out (libpq's own check of the statement).
        DbError::report(error, serverError(DbOutcome::ServerRefusedRequest, m_displayName,
                                           QString::fromUtf8(PQerrorMessage(m_connection)).trimmed()));
        if (setBack)
            static_cast<void>(run(QStringLiteral("RESET statement_timeout")));
        return PgResult();
    }
    // Every error the server reports has a state; one without came from a connection that broke.
    if (!result.ok() && result.sqlState().isEmpty())
        m_broken = true;
    if (!result.ok())
        DbError::report(error, errorFrom(result));
    if (setBack && isUsable())
        static_cast<void>(run(QStringLiteral("RESET statement_timeout")));
    return result;
}

bool PgConnection::waitForAnswer(QDeadlineTimer &deadline)
{
    for (;;) {
        const int unsent = PQflush(m_connection);
        if (unsent < 0)
            return true;  // broken: PQgetResult tells how
        if (unsent == 0 && !PQisBusy(m_connection))
            return true;
        if (deadline.hasExpired())
            return false;
        // While a long statement is still being sent, the server's answers are read as well.
        pollfd watched[2] = {{PQsocket(m_connection), static_cast<short>(POLLIN | (unsent > 0 ? POLLOUT : 0)), 0},
                             {m_stopFd, POLLIN, 0}};
        const int ready = ::poll(watched, m_stopFd >= 0 ? 2 : 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready > 0 && watched[1].revents)
            return false;  // ended from outside: given up as a statement never answered is
        if (ready > 0 && (watched[0].revents & ~POLLOUT)) {
            // A big answer arriving over a slow link is given time as it comes, as a big statement is.
            int arrived = 0;
            if (::ioctl(watched[0].fd, FIONREAD, &arrived) == 0 && arrived > 0)
                deadline += qint64(arrived) * m_limits.millisecondsPerMegabyte / PgConnection::Limits::kMegabyte;
            if (!PQconsumeInput(m_connection))
                return true;
        }
    }
}

bool PgConnection::run(const QString &sql, const QVariantList &parameters, DbError *error)
{
    return exec(sql, parameters, error).ok();
}

bool PgConnection::begin(DbError *error)
{
    return run(QStringLiteral("BEGIN"), {}, error);
}

bool PgConnection::commit(DbError *error)
{
    return run(QStringLiteral("COMMIT"), {}, error);
}

void PgConnection::rollback()
{
    if (inTransaction())
        static_cast<void>(run(QStringLiteral("ROLLBACK")));
}

bool PgConnection::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_connection);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PgConnection::listen(const QString &channel, DbError *error)
{
    const char *quoted = nullptr;
    const QByteArray name = channel.toUtf8();
    char *escaped = PQescapeIdentifier(m_connection, name.constData(), static_cast<size_t>(name.size()));
    quoted = escaped;
    const bool done = quoted && run(QStringLiteral("LISTEN ") + QString::fromUtf8(quoted), {}, error);
    PQfreemem(escaped);
    return done;
}

int PgConnection::socket() const
{
    return PQsocket(m_connection);
}

QList<PgConnection::Notice> PgConnection::takeNotices()
{
    QList<Notice> notices;
    if (!PQconsumeInput(m_connection)) {
        m_broken = true;  // the server or the network went away
        return notices;
    }
    while (PGnotify *raw = PQnotifies(m_connection)) {
        notices.append({QString::fromUtf8(raw->relname), QString::fromUtf8(raw->extra), raw->be_pid});
        PQfreemem(raw);
    }
    return notices;
}

QList<PgConnection::Notice> PgConnection::waitForNotices(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    QList<Notice> notices = takeNotices();
    while (notices.isEmpty() && !deadline.hasExpired() && isUsable()) {
        pollfd watched{socket(), POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            break;
        notices = takeNotices();
    }
    return notices;
}
