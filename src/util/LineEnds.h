#pragma once

#include <QString>

// The line end notes keep inside the notes file and the text control, as
// files written by earlier versions hold it; files on disk are written with LF.
inline const QString kCrLf = QStringLiteral("\r\n");

namespace LineEnds {
// CR LF and a lone CR become LF. One pass over the text, and none at all
// for a text without a CR (it is returned shared, not copied).
[[nodiscard]] QString toLf(const QString &text);
// An LF not already after a CR becomes CR LF; a lone CR stays. One pass, and
// the text shared when it has no LF.
[[nodiscard]] QString toCrLf(const QString &text);
// A text editor's text as it holds it (paragraph and line separators, frame
// marks, no-break spaces) as its plain text says it: LF line ends and plain
// blanks. Taking the held text out is a bare copy; this pass can then run
// away from the window's thread.
[[nodiscard]] QString fromEditor(QString held);
// The same with CR LF line ends, as toCrLf(fromEditor(held)) gives it, in one pass.
[[nodiscard]] QString fromEditorWithCrLf(const QString &held);
}
