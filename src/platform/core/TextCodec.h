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
