#pragma once

#include <QString>

// The line end notes keep inside the notes file and the text control, as
// files written by earlier versions hold it; files on disk are written with LF.
inline const QString kCrLf = QStringLiteral("\r\n");
