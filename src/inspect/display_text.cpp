/*
 * Flattens text to one line by marking each line break, and escapes text for HTML.
 */
#include "inspect/display_text.h"

namespace strovex {

QString replaceLineBreaks(const QString &text, const QString &mark)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString result;
    result.reserve(text.size() + mark.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            // A CR followed by LF counts as one break: "a\r\nb" gets one mark, "a\r\rb" gets two.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += mark;
        } else {
            result += c;
        }
    }
    return result;
}

QString htmlEscaped(const QString &text)
{
    // toHtmlEscaped leaves ' as it is, so it is escaped here.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

} // namespace strovex
