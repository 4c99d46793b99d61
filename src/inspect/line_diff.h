#pragma once
// A unified line diff of two texts, for the scripts of two labels.

#include <QString>

namespace strovex {

// The hunks of a unified diff of `left` against `right`, each "@@ -a,b +c,d @@"
// and its lines (" " kept, "-" only left, "+" only right), with `context`
// unchanged lines around each change; a line without a line break after it
// is followed by "\ No newline at end of file". Lines are split at CR LF, a
// lone CR or a lone LF, and a line's break counts as part of it. Every output
// line ends with "\n"; empty for equal texts.
QString unifiedLineDiff(const QString &left, const QString &right, int context = 3);

} // namespace strovex
