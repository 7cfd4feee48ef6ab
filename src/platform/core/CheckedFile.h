#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// A file from the user's folders, opened for reading only when it is what it
// claims to be: a regular file (a link to one included) of at most a given
// size. A FIFO, a device, a socket or a folder (or a link to one) is never
// read, and the open never blocks, so no such file can hang the program or
// fill its memory. The descriptor is closed with the object.
class CheckedFile
{
public:
    enum class State {
        Open,        // a regular file of an allowed size, ready to read
        Missing,     // nothing there (or a link to nothing)
        NotAFile,    // a folder, FIFO, device or socket
        TooLarge,    // larger than allowed
        Unreadable,  // there, but it cannot be opened or read (error() says why)
    };

    CheckedFile(const QString &path, qint64 mostBytes);
    ~CheckedFile();
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    // The file's size when it is a regular file, else -1.
    qint64 size() const { return m_size; }
    // The errno of a failed open or read.
    int error() const { return m_error; }
    QString path() const { return m_path; }

    // The whole file. False (and Unreadable or TooLarge) when a read fails or
    // the file grew past the limit meanwhile; false too when stop is set.
    [[nodiscard]] bool readAll(QByteArray *bytes, const std::atomic<bool> *stop = nullptr);
    // Hands the open descriptor over to a caller that closes it (a QFile); -1 when not open.
    [[nodiscard]] int releaseDescriptor();

    // Reads a whole file in one go: the bytes, or empty with state() telling why.
    struct Contents
    {
        State state = State::Missing;
        QByteArray bytes;
        qint64 size = -1;
        int error = 0;
        bool ok() const { return state == State::Open; }
    };
    [[nodiscard]] static Contents read(const QString &path, qint64 mostBytes, const std::atomic<bool> *stop = nullptr);

private:
    QString m_path;
    int m_fd = -1;
    State m_state = State::Missing;
    qint64 m_size = -1;
    qint64 m_most = 0;
    int m_error = 0;
};
