/*
 * Keeps statement parameters as an ordered list with one entry per name, and rewrites `:name` SQL
 * into numbered placeholders. parseNamedParams walks the text once, from left to right, and copies
 * quoted runs, comments and dollar bodies whole, so a colon inside them is not examined. It hands
 * out names in lower case; Params compares without case, so value() finds them however the caller
 * spelled them in set().
 */
#include "core/Params.h"

namespace qir {

Params::Params(std::initializer_list<std::pair<QString, Value>> init) {
    // Going through set() means a name repeated in the list, even in another case, keeps its first
    // place and takes the last value.
    for (const auto& p : init) set(p.first, p.second);
}

int Params::indexOf(const QString& name) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Params& Params::set(const QString& name, const Value& v) {
    const int i = indexOf(name);
    if (i >= 0)
        m_items[i].second = v;
    else
        m_items.emplace_back(name, v);
    return *this;
}

bool Params::contains(const QString& name) const { return indexOf(name) >= 0; }

Value Params::value(const QString& name) const {
    const int i = indexOf(name);
    return i >= 0 ? m_items[i].second : Value();
}

void Params::remove(const QString& name) {
    const int i = indexOf(name);
    if (i >= 0) m_items.erase(m_items.begin() + i);
}

namespace {
inline bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
inline bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }
// Index just past the quoted run that starts at `start` (a doubled quote
// stands for itself; with `escapes` a backslash escapes the next character).
int endOfQuoted(const QString& sql, int start, bool escapes) {
    // `start` must be the index of the opening quote, since the character there decides which
    // quote ends the run.
    const QChar q = sql[start];
    const int n = sql.size();
    int j = start + 1;
    while (j < n) {
        if (escapes && sql[j] == '\\') {
            j += 2;
            continue;
        }
        if (sql[j] == q) {
            if (j + 1 < n && sql[j + 1] == q) {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    // Without a closing quote the run reaches the end of the text. The cap is also needed when a
    // backslash is the last character, as the step of two then leaves j at n + 1.
    return std::min(j + 1, n);
}
} // namespace

ParsedSql parseNamedParams(const QString& sql) {
    ParsedSql out;
    QString res;
    res.reserve(sql.size() + 16);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // single-quoted text ('' and, for E'', backslash escapes) and quoted identifiers ("")
        if (c == '\'' || c == '"') {
            // The E must stand alone to switch escapes on: in `date'x'` the e follows a t, so a
            // backslash there is plain text.
            const bool escapes =
                c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !isIdentChar(sql[i - 2]));
            const int j = endOfQuoted(sql, i, escapes);
            res += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') { // line comment
            int j = sql.indexOf('\n', i);
            if (j < 0) j = n;
            res += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') { // block comment (nests)
            int depth = 1, j = i + 2;
            while (j < n && depth > 0) {
                if (sql[j] == '/' && j + 1 < n && sql[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else if (sql[j] == '*' && j + 1 < n && sql[j + 1] == '/') {
                    --depth;
                    j += 2;
                } else
                    ++j;
            }
            res += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // A tag cannot begin with a digit, so an existing `$1` fails the test below and is copied
        // as ordinary text. A body without its closing tag runs to the end.
        if (c == '$' && (i == 0 || !isIdentChar(sql[i - 1]))) { // dollar quoting
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_') && !(j == i + 1 && sql[j].isDigit())) ++j;
            if (j < n && sql[j] == '$') {
                const QString tag = sql.mid(i, j - i + 1);
                int end = sql.indexOf(tag, j + 1);
                end = end < 0 ? n : end + tag.size();
                res += sql.mid(i, end - i);
                i = end;
                continue;
            }
        }
        if (c == ':') {
            // Both colons are consumed together; otherwise the second one in `x::int` would start
            // a parameter called int.
            if (i + 1 < n && sql[i + 1] == ':') {
                res += QStringLiteral("::");
                i += 2;
                continue;
            } // cast
            if (i + 1 < n && sql[i + 1] == '=') {
                res += QStringLiteral(":=");
                i += 2;
                continue;
            }
            // A colon right after an identifier, number, `]` or `)` is kept, which leaves an array
            // slice such as `a[1:n]` intact.
            const bool prevIdent = i > 0 && (isIdentChar(sql[i - 1]) || sql[i - 1] == ']' || sql[i - 1] == ')');
            if (!prevIdent && i + 1 < n && (isIdentStart(sql[i + 1]) || sql[i + 1].isDigit())) {
                int j = i + 1;
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_')) ++j;
                const QString name = sql.mid(i + 1, j - i - 1).toLower();
                // Names are stored from 0 and placeholders count from 1: `:a + :B + :A` becomes
                // `$1 + $2 + $1` with the names a, b.
                int idx = out.names.indexOf(name);
                if (idx < 0) {
                    out.names << name;
                    idx = int(out.names.size()) - 1;
                }
                res += '$' + QString::number(idx + 1);
                i = j;
                continue;
            }
        }
        res += c;
        ++i;
    }
    out.sql = res.toUtf8();
    return out;
}

} // namespace qir
