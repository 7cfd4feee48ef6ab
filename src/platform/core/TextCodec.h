#pragma once

#include <QByteArray>
#include <QString>

// Text files of ours are UTF-8; files from older systems are single-byte
// Windows-1252. Anything that is not valid UTF-8 is read as Windows-1252.
namespace TextCodec {

QString decodeLocalText(const QByteArray &bytes);
QString decodeWindows1252(const QByteArray &bytes);
QByteArray encodeLocalText(const QString &text);

}

class QIODevice;

namespace TextCodec {
// Reads a text file piece by piece, so that a big file never lies in memory
// twice. A byte-order mark (UTF-8, UTF-16 LE or BE) says how the bytes are
// encoded and is dropped; without one, UTF-8 when the whole file is valid UTF-8,
// else Windows-1252. Deciding that reads the file once before the pieces come.
class TextFileReader
{
public:
    static constexpr qint64 kPieceBytes = 1 << 20;

    // The device is open for reading and can seek.
    explicit TextFileReader(QIODevice &device);
    ~TextFileReader();
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;

    // The next piece of text; false at the end or after a read error.
    [[nodiscard]] bool next(QString &piece);
    // A read error happened (before the pieces or between them).
    bool failed() const { return m_failed; }
    // False for what is no text: NUL bytes (outside UTF-16), or control
    // characters and bytes that no encoding read here gives a character.
    bool isText() const { return m_text; }

private:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };
    bool readPiece(QByteArray &bytes);

    QIODevice &m_device;
    Encoding m_encoding = Encoding::Utf8;
    struct Decoder;
    Decoder *m_decoder = nullptr;
    bool m_failed = false;
    bool m_text = true;
};
}
