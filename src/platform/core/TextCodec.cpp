/*
 * Decodes bytes as UTF-8 or Windows-1252, and reads files piece by piece once their encoding is
 * decided. decodeLocalText tries a UTF-8 decode and falls back to the table-driven Windows-1252
 * decode on any error. TextFileReader's constructor looks for a byte-order mark. Without one, it
 * reads the whole device once to judge UTF-8 validity and whether the bytes look like text, then
 * seeks back. After that, next() reads and decodes one piece per call. For UTF-8 and UTF-16 the
 * decoder keeps state between calls, so characters split across pieces survive.
 */
#include "platform/core/TextCodec.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>

namespace TextCodec {

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the five undefined bytes, kept as C1 controls.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
}

QString decodeWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0x80..0x9F map through the table; every other byte, and the table's zero entries,
        // become the character of the same code, so 0xE9 gives U+00E9.
        if (b >= 0x80 && b <= 0x9F && kHighControls[b - 0x80] != 0)
            out.append(QChar(kHighControls[b - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(b)));
    }
    return out;
}

QString decodeLocalText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

QByteArray encodeLocalText(const QString &text)
{
    return text.toUtf8();
}

namespace {
// True when the bytes end inside a UTF-8 sequence: a whole-file decode calls that an error.
bool endsInsideSequence(const QByteArray &tail)
{
    // Walks back over at most four trailing bytes to the lead byte. For a tail ending E2 82, the
    // lead E2 has length 3 at back 2, so the answer is true.
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, tail.size()); ++back) {
        const auto b = static_cast<unsigned char>(tail.at(tail.size() - back));
        if ((b & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back;
    }
    // An empty tail, or four continuation bytes in a row, gives false.
    return false;
}
}

struct TextFileReader::Decoder
{
    QStringDecoder decoder;
};

TextFileReader::TextFileReader(QIODevice &device) : m_device(device)
{
    // peek does not move the position, so the reads below start at byte 0.
    const QByteArray start = device.peek(3);
    qint64 skip = 0;
    if (start.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")) {
        m_encoding = start.startsWith("\xFF\xFE") ? Encoding::Utf16LE : Encoding::Utf16BE;
        skip = 2;
    } else {
        // Valid UTF-8 throughout, or the whole file is Windows-1252.
        QStringDecoder check(QStringDecoder::Utf8);
        QByteArray bytes, last;
        bool controls = false;  // C0 controls other than tab, line and page breaks, or bytes 1252 leaves empty
        bool unassigned = false;
        // The same decoder is fed every piece, so a sequence split between two pieces is not an
        // error.
        while (readPiece(bytes) && !bytes.isEmpty()) {
            const QString decoded = check.decode(bytes);  // decoding happens on conversion
            static_cast<void>(decoded);
            // The decoder may hold an unfinished sequence at the end of the file instead of
            // flagging it, so the last bytes are kept for endsInsideSequence.
            last = bytes.right(4);
            for (const char c : std::as_const(bytes)) {
                const auto b = static_cast<unsigned char>(c);
                // A NUL byte ends the scan at once: a file with a NUL and no UTF-16 mark is never
                // text, and the device is not seeked back.
                if (b == 0) {
                    m_text = false;
                    return;
                }
                // ESC is allowed along with tab, line feed, carriage return and form feed.
                if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1B)
                    controls = true;
                else if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
                    unassigned = true;
            }
        }
        // A read error stops before any encoding is chosen; failed() reports it.
        if (m_failed)
            return;
        // Invalid UTF-8 with neither flag set is Windows-1252 text, and with either flag it is no
        // text. Valid UTF-8 is rejected only for controls, because the five unassigned byte values
        // are ordinary continuation bytes in UTF-8.
        if (check.hasError() || endsInsideSequence(last)) {
            m_encoding = Encoding::Windows1252;
            // Not UTF-8, and not Windows-1252 either: a picture, a program, an archive.
            if (controls || unassigned)
                m_text = false;
        } else if (controls) {
            m_text = false;
        }
        if (!m_text)
            return;
    }
    // Moves to just past the mark (or to 0) so next() starts at the first text byte; a failed seek
    // counts as a read error.
    if (!device.seek(skip)) {
        m_failed = true;
        return;
    }
    // Windows-1252 decodes each byte alone and needs no state across pieces, so it gets no
    // decoder.
    if (m_encoding != Encoding::Windows1252)
        m_decoder = new Decoder{QStringDecoder(m_encoding == Encoding::Utf8      ? QStringDecoder::Utf8
                                               : m_encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE
                                                                                 : QStringDecoder::Utf16BE)};
}

TextFileReader::~TextFileReader()
{
    delete m_decoder;
}

bool TextFileReader::readPiece(QByteArray &bytes)
{
    bytes = m_device.read(kPieceBytes);
    // An empty read before the end is an error; an empty read at the end just ends the text.
    if (bytes.isEmpty() && !m_device.atEnd())
        m_failed = true;
    return !m_failed;
}

bool TextFileReader::next(QString &piece)
{
    piece.clear();
    QByteArray bytes;
    if (m_failed || !readPiece(bytes) || bytes.isEmpty())
        return false;
    piece = m_decoder ? m_decoder->decoder.decode(bytes) : decodeWindows1252(bytes);
    return true;
}

}
