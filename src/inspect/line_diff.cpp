#include "inspect/line_diff.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace strovex {
namespace {

// Lines with their breaks, so that a change of line end or a missing last
// break is a change too.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        lines << text.mid(start, i + 1 - start);
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

enum class Op { Keep, Remove, Add };

// The shortest edit script (Myers): the trace keeps, per step d, the
// furthest points of the diagonals -d..d, so memory grows with the square of
// the number of changed lines. Past kMaxTrace entries the middle is given as
// all removed then all added: still a correct diff, only not the shortest.
constexpr qsizetype kMaxTrace = 16 * 1024 * 1024;

std::vector<Op> editScript(const QStringList &a, const QStringList &b)
{
    const qsizetype n = a.size(), m = b.size();
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && a[n - 1 - suffix] == b[m - 1 - suffix])
        ++suffix;
    const qsizetype an = n - prefix - suffix, bm = m - prefix - suffix;
    auto at = [&](qsizetype x, qsizetype y) { return a[prefix + x] == b[prefix + y]; };

    std::vector<Op> middle;
    const qsizetype max = an + bm;
    std::vector<std::vector<qsizetype>> trace; // trace[d][k + d]: furthest x on diagonal k after d edits
    std::vector<qsizetype> v(std::size_t(2 * max + 3), 0);
    const qsizetype offset = max + 1;
    qsizetype traced = 0;
    bool found = false;
    qsizetype d = 0;
    for (; d <= max && !found; ++d) {
        if (traced + 2 * d + 1 > kMaxTrace)
            break;
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                      : v[offset + k - 1] + 1;
            qsizetype y = x - k;
            while (x < an && y < bm && at(x, y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= an && y >= bm)
                found = true;
        }
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        traced += 2 * d + 1;
    }
    if (found) {
        // Walk back from the end through the steps taken.
        qsizetype x = an, y = bm;
        for (qsizetype step = qsizetype(trace.size()) - 1; step > 0; --step) {
            const std::vector<qsizetype> &prev = trace[std::size_t(step - 1)];
            const qsizetype k = x - y;
            auto furthest = [&](qsizetype diagonal) { return prev[std::size_t(diagonal + step - 1)]; };
            const bool down = k == -step || (k != step && furthest(k - 1) < furthest(k + 1));
            const qsizetype prevK = down ? k + 1 : k - 1;
            const qsizetype prevX = furthest(prevK);
            const qsizetype prevY = prevX - prevK;
            while (x > prevX && y > prevY) {
                middle.push_back(Op::Keep);
                --x;
                --y;
            }
            middle.push_back(down ? Op::Add : Op::Remove);
            x = prevX;
            y = prevY;
        }
        while (x > 0 && y > 0) {
            middle.push_back(Op::Keep);
            --x;
            --y;
        }
        std::reverse(middle.begin(), middle.end());
    } else {
        middle.assign(std::size_t(an), Op::Remove);
        middle.insert(middle.end(), std::size_t(bm), Op::Add);
    }
    std::vector<Op> script(std::size_t(prefix), Op::Keep);
    script.insert(script.end(), middle.begin(), middle.end());
    script.insert(script.end(), std::size_t(suffix), Op::Keep);
    return script;
}

QString shownLine(QChar mark, const QString &line)
{
    QString text = mark + line;
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    else
        return text + QStringLiteral("\n\\ No newline at end of file\n");
    return text + u'\n';
}

// "a,b" of a hunk header: an empty range names the line before it.
QString range(qsizetype first, qsizetype count)
{
    return QStringLiteral("%1,%2").arg(count == 0 ? first : first + 1).arg(count);
}

} // namespace

QString unifiedLineDiff(const QString &left, const QString &right, int context)
{
    const QStringList a = splitLines(left), b = splitLines(right);
    const std::vector<Op> script = editScript(a, b);
    const qsizetype ops = qsizetype(script.size());
    context = std::max(context, 0);

    QString out;
    qsizetype i = 0;
    qsizetype x = 0, y = 0; // lines of a and b before script[i]
    while (i < ops) {
        if (script[std::size_t(i)] == Op::Keep) {
            ++i;
            ++x;
            ++y;
            continue;
        }
        // A hunk: from `context` kept lines before this change to `context`
        // after the last change that lies within 2 * context kept lines.
        const qsizetype lead = std::min<qsizetype>(context, std::min(x, y));
        qsizetype start = i - lead;
        qsizetype end = i;
        qsizetype kept = 0;
        for (qsizetype j = i; j < ops; ++j) {
            if (script[std::size_t(j)] == Op::Keep) {
                if (++kept > 2 * context)
                    break;
            } else {
                kept = 0;
                end = j + 1;
            }
        }
        end = std::min(ops, end + context);
        const qsizetype ax = x - lead, by = y - lead;
        qsizetype ac = 0, bc = 0;
        QString body;
        qsizetype px = ax, py = by;
        for (qsizetype j = start; j < end; ++j) {
            switch (script[std::size_t(j)]) {
            case Op::Keep:
                body += shownLine(u' ', a[px++]);
                ++py;
                ++ac;
                ++bc;
                break;
            case Op::Remove:
                body += shownLine(u'-', a[px++]);
                ++ac;
                break;
            case Op::Add:
                body += shownLine(u'+', b[py++]);
                ++bc;
                break;
            }
        }
        out += QStringLiteral("@@ -%1 +%2 @@\n").arg(range(ax, ac), range(by, bc)) + body;
        i = end;
        x = px;
        y = py;
    }
    return out;
}

} // namespace strovex
