#pragma once

#include <QByteArray>
#include <QString>

// Text files of ours are UTF-8; files from older systems are single-byte
// Windows-1252. Anything that is not valid UTF-8 is read as Windows-1252.
namespace TextCodec {

QString decodeLocalText(const QByteArray &bytes);
QString decodeWindows1252(const QByteArray &bytes);
QByteArray encodeLocalText(const QString &text);

// A text file's bytes: a byte-order mark (UTF-8, UTF-16 LE or BE) says how
// they are encoded and is dropped; without one, UTF-8 when valid, else
// Windows-1252.
QString decodeTextFile(const QByteArray &bytes);

}
