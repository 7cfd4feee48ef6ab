#pragma once

#include <QString>

// What tells one running program from every other: the machine's name, the
// id of the machine's current boot, the process id and the moment the
// process started (in clock ticks since boot). A pid alone is not enough:
// after a crash the same number may belong to another program started later.
struct ProcessIdentity
{
    QString host;
    QString boot;       // empty when unknown
    qint64 pid = 0;
    quint64 started = 0;  // 0 when unknown

    enum class State {
        Unknown,  // another machine, or nothing recorded: only the mark's age can tell
        Gone,     // this machine, and the process no longer runs (or the machine was rebooted since)
        Running,  // this machine, and the same process still runs
    };

    static ProcessIdentity current();
    // The process pid of this machine as it runs now (started 0 when it does not run).
    static ProcessIdentity of(qint64 pid);
    bool isSet() const { return !host.isEmpty() && pid > 0; }
    // One line of text, "pid started boot host" ("-" for an unknown boot); fromText
    // reads it back and gives an unset identity for anything else.
    QString toText() const;
    static ProcessIdentity fromText(const QString &text);
    // What this machine can tell about the process, evidence first: another
    // machine's process is Unknown; a different boot, a pid that does not run,
    // or one that started at another moment is Gone.
    State state() const;

    bool operator==(const ProcessIdentity &) const = default;
};
