// Layout text of a grid: sections of "key=value" lines.
//
//   [Grid]                 Format=QIR-GRID-LAYOUT, Version=2, options
//   [Column.N]             one per column, in display order
//   [Filter.N]             one per filter condition
//   [FooterSummary.N]      one per footer summary
//   [GroupSummary.N]       one per group summary
//
// Values escape "\" as "\\", line breaks as "\n" and "\r".
//
// Layouts of the first releases were plain text too, with one section per
// column named "[Col:<name>]" (keys Index, Width, Visible True/False,
// Sort None/Ascending/Descending, Group, Caption) and no filter or summaries;
// convertOlderLayout turns them into the current form.
#include "core/grid/GridView.h"
#include <QMap>
#include <stdexcept>

namespace qir::grid {
namespace {

// Saves a grid's columns, filter and summaries as text and reads them back. saveLayout() writes
// from the members. restoreLayout() splits the text with parseSections(), builds everything in
// local variables and only then replaces the members, so text rejected while parsing leaves the
// grid as it was. convertOlderLayout() changes no grid: its result must be passed to
// restoreLayout() to take effect. The format mark and the type, sort and kind names are part of
// stored layouts, so changing a spelling makes older text unreadable or read differently.
const char* kFormat = "QIR-GRID-LAYOUT";

// Works in one pass, so the backslashes it adds are not escaped again. Line breaks must go,
// because parseSections() cuts the text at each newline before it looks at values.
QString esc(const QString& s) {
    QString o;
    o.reserve(s.size());
    for (QChar c : s) {
        if (c == u'\\')
            o += QStringLiteral("\\\\");
        else if (c == u'\n')
            o += QStringLiteral("\\n");
        else if (c == u'\r')
            o += QStringLiteral("\\r");
        else
            o += c;
    }
    return o;
}

// Takes a backslash and the character after it as one unit: two backslashes and an "n" give a
// backslash and an "n", not a line break. An unknown escape gives the character itself, and a lone
// backslash at the end is kept.
QString unesc(const QString& s) {
    QString o;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            QChar n = s[++i];
            o += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
        } else {
            o += s[i];
        }
    }
    return o;
}

struct Section {
    QString name;
    QMap<QString, QString> kv; // keys lower case
    // The default serves only a missing key; "Caption=" gives an empty caption.
    QString get(const char* k, const QString& def = {}) const {
        return kv.value(QString::fromLatin1(k).toLower(), def);
    }
    int getInt(const char* k, int def) const {
        bool ok = false;
        // A missing or empty key fails to convert just like "12px", so all of them give the
        // default.
        int v = get(k).toInt(&ok);
        return ok ? v : def;
    }
    bool getBool(const char* k, bool def) const {
        QString v = get(k).trimmed().toLower();
        // Here an empty value also gives the default, but any other word outside the three below,
        // such as "no", is false.
        if (v.isEmpty()) return def;
        return v == u"1" || v == u"true" || v == u"yes";
    }
};

QList<Section> parseSections(const QString& text) {
    QList<Section> out;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Drops the carriage return of a Windows line end. One that belongs to a value is not
        // lost, since esc() wrote it as "\r".
        if (line.endsWith(u'\r')) line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) continue;
        if (t.startsWith(u'[')) {
            if (!t.endsWith(u']')) throw std::runtime_error("Layout: malformed section header");
            // Unlike keys, section names keep their case, and restoreLayout() compares them
            // exactly.
            out << Section{t.mid(1, t.size() - 2).trimmed(), {}};
            continue;
        }
        // Splits the untrimmed line at the first '=', so the value keeps its spaces and further
        // '=' signs: "Op=>=" gives ">=" and "Op==" gives "=".
        int eq = line.indexOf(u'=');
        if (eq < 0 || out.isEmpty()) throw std::runtime_error("Layout: line outside a section or without '='");
        // Unescaping comes after the split into lines, so restored line breaks cannot cut a value.
        // A key repeated in a section keeps its last value.
        out.last().kv.insert(line.left(eq).trimmed().toLower(), unesc(line.mid(eq + 1)));
    }
    return out;
}

QString typeName(FieldType t) {
    switch (t) {
        case FieldType::Text:
            return "text";
        case FieldType::Int:
            return "int";
        case FieldType::BigInt:
            return "bigint";
        case FieldType::Decimal:
            return "decimal";
        case FieldType::Double:
            return "double";
        case FieldType::Bool:
            return "bool";
        case FieldType::Date:
            return "date";
        case FieldType::Timestamp:
            return "timestamp";
        case FieldType::Time:
            return "time";
        case FieldType::Bytes:
            return "bytes";
        default:
            return "unknown";
    }
}

// The match is exact, and any other name, "unknown" included, reads as Text. Such a filter value
// stays as written, and GridFilter::compile() may still convert it to the column's type.
FieldType typeFromName(const QString& n) {
    for (FieldType t : {FieldType::Text, FieldType::Int, FieldType::BigInt, FieldType::Decimal, FieldType::Double,
                        FieldType::Bool, FieldType::Date, FieldType::Timestamp, FieldType::Time, FieldType::Bytes})
        if (typeName(t) == n) return t;
    return FieldType::Text;
}

QString sortName(SortDir d) { return d == SortDir::Asc ? "asc" : d == SortDir::Desc ? "desc" : "none"; }
// Takes the long words of the first layouts as well, so convertOlderLayout() can use it; anything
// unrecognised means no sorting.
SortDir sortFromName(const QString& n) {
    QString l = n.trimmed().toLower();
    if (l == u"asc" || l == u"ascending") return SortDir::Asc;
    if (l == u"desc" || l == u"descending") return SortDir::Desc;
    return SortDir::None;
}

QString kindName(ColumnKind k) {
    switch (k) {
        case ColumnKind::Text:
            return "text";
        case ColumnKind::Check:
            return "check";
        case ColumnKind::Memo:
            return "memo";
        case ColumnKind::DropDown:
            return "dropdown";
        case ColumnKind::Button:
            return "button";
        default:
            return "auto";
    }
}
// Auto is missing from the list on purpose: "auto" ends in the fallback, as does a kind this
// program does not know.
ColumnKind kindFromName(const QString& n) {
    for (ColumnKind k :
         {ColumnKind::Text, ColumnKind::Check, ColumnKind::Memo, ColumnKind::DropDown, ColumnKind::Button})
        if (kindName(k) == n) return k;
    return ColumnKind::Auto;
}

} // namespace

QByteArray GridView::saveLayout() const {
    QString o;
    auto kv = [&o](const char* k, const QString& v) { o += QString::fromLatin1(k) + u'=' + esc(v) + u'\n'; };
    o += "[Grid]\n";
    kv("Format", kFormat);
    kv("Version", "2");
    kv("GroupFootersAlwaysVisible", m_groupFooters ? "1" : "0");
    kv("HideGroupedColumns", m_hideGrouped ? "1" : "0");
    kv("FilterActive", m_filter.isActive() ? "1" : "0");
    kv("FilterCaseInsensitive", m_filter.caseInsensitive() ? "1" : "0");
    for (int i = 0; i < int(m_cols.size()); ++i) {
        const GridColumn& c = m_cols[i];
        o += QStringLiteral("[Column.%1]\n").arg(i);
        kv("Name", c.name);
        kv("Field", c.fieldName);
        kv("Caption", c.caption);
        kv("Width", QString::number(c.width));
        kv("Visible", c.visible ? "1" : "0");
        kv("ReadOnly", c.readOnly ? "1" : "0");
        kv("Format", c.displayFormat);
        kv("Kind", kindName(c.kind));
        kv("Sort", sortName(c.sortDir));
        kv("SortIndex", QString::number(c.sortIndex));
        // The group index is the column's place in m_groupCols, not the column's own groupIndex.
        // With m_groupCols {3, 1}, column 3 gets 0, column 1 gets 1 and the others -1.
        auto it = std::find(m_groupCols.begin(), m_groupCols.end(), i);
        kv("GroupIndex", QString::number(it == m_groupCols.end() ? -1 : int(it - m_groupCols.begin())));
    }
    int n = 0;
    // Conditions are written even when the filter is off; FilterActive tells the two states apart.
    // Their ids are not saved.
    for (const auto& f : m_filter.conditions()) {
        o += QStringLiteral("[Filter.%1]\n").arg(n++);
        kv("Field", f.field);
        kv("Op", filterOpName(f.op));
        // Null needs its own flag, because its empty Value line would otherwise read back as an
        // empty text.
        kv("Null", f.value.isNull() ? "1" : "0");
        kv("Type", typeName(f.value.isNull() ? FieldType::Text : f.value.type()));
        kv("Value", f.value.isNull() ? QString() : f.value.asString());
        kv("Text", f.displayText);
    }
    n = 0;
    for (const auto& s : m_footerSums) {
        o += QStringLiteral("[FooterSummary.%1]\n").arg(n++);
        kv("Field", s.field);
        kv("Kind", summaryKindName(s.kind));
        kv("Format", s.format);
    }
    n = 0;
    for (const auto& s : m_groupSums) {
        o += QStringLiteral("[GroupSummary.%1]\n").arg(n++);
        kv("Field", s.field);
        kv("Kind", summaryKindName(s.kind));
        kv("Format", s.format);
    }
    return o.toUtf8();
}

void GridView::restoreLayout(const QByteArray& layout) {
    const QList<Section> secs = parseSections(QString::fromUtf8(layout));
    // [Grid] must be the first section, since the options are read from secs[0] and the loop below
    // starts after it.
    if (secs.isEmpty() || secs[0].name != u"Grid" || secs[0].get("Format") != QLatin1String(kFormat))
        throw std::runtime_error("Layout: not a grid layout");
    // A missing or unreadable version counts as 0 and is accepted.
    if (secs[0].getInt("Version", 0) > 2) throw std::runtime_error("Layout: newer version than this program reads");

    // Parse everything before touching the grid.
    std::vector<GridColumn> cols;
    std::vector<std::pair<int, int>> groupOrder; // (group index, column)
    GridFilter filter;
    QList<SummaryItem> footer, group;
    // Sections with other names are passed over. The column sections replace the grid's whole
    // list, so a column the layout does not name is gone afterwards.
    for (const Section& s : secs.mid(1)) {
        if (s.name.startsWith(u"Column.")) {
            const QString name = s.get("Name");
            if (name.isEmpty()) throw std::runtime_error("Layout: column without a name");
            GridColumn c;
            int existing = columnIndex(name);
            // Starts from the grid's own column of that name, so settings the layout does not
            // carry survive.
            if (existing >= 0) c = m_cols[existing];
            c.name = name;
            c.fieldName = s.get("Field", c.fieldName.isEmpty() ? name : c.fieldName);
            c.caption = s.get("Caption", c.caption.isEmpty() ? name : c.caption);
            c.width = s.getInt("Width", c.width);
            c.visible = s.getBool("Visible", true);
            c.readOnly = s.getBool("ReadOnly", c.readOnly);
            c.displayFormat = s.get("Format", c.displayFormat);
            // An existing column keeps the kind it has in the grid; the stored one serves only
            // columns the grid does not have.
            if (existing < 0) c.kind = kindFromName(s.get("Kind"));
            c.sortDir = sortFromName(s.get("Sort"));
            // An unsorted column gets -1 whatever SortIndex says, so no stale sort place remains.
            c.sortIndex = c.sortDir == SortDir::None ? -1 : s.getInt("SortIndex", 0);
            c.groupIndex = s.getInt("GroupIndex", -1);
            // cols.size() is the position this column is about to take, so this must run before
            // the push_back.
            if (c.groupIndex >= 0) groupOrder.push_back({c.groupIndex, int(cols.size())});
            cols.push_back(c);
        } else if (s.name.startsWith(u"Filter.")) {
            FilterOp op;
            if (!filterOpFromName(s.get("Op"), op)) throw std::runtime_error("Layout: unknown filter operator");
            Value v;
            // With Null set, `v` stays a default Value, which is null.
            if (!s.getBool("Null", false)) {
                FieldType t = typeFromName(s.get("Type"));
                if (t == FieldType::Text)
                    v = Value(s.get("Value"));
                else {
                    try {
                        v = Value::fromText(s.get("Value"), t);
                    } catch (const std::exception&) {
                        // A typed value that does not convert rejects the whole layout, whereas
                        // compile() would fall back to comparing text.
                        throw std::runtime_error("Layout: filter value does not convert");
                    }
                }
            }
            filter.add(s.get("Field"), op, v, s.get("Text"));
        } else if (s.name.startsWith(u"FooterSummary.") || s.name.startsWith(u"GroupSummary.")) {
            SummaryKind k;
            if (!summaryKindFromName(s.get("Kind"), k)) throw std::runtime_error("Layout: unknown summary kind");
            SummaryItem it{s.get("Field"), k, s.get("Format")};
            (s.name.startsWith(u"Footer") ? footer : group) << it;
        }
    }
    // Apply.
    m_cols = std::move(cols);
    // Sorting the pairs gives the group order and closes gaps: (2, column 0) and (0, column 4)
    // become m_groupCols {4, 0}. Equal group indexes fall back to column order.
    std::sort(groupOrder.begin(), groupOrder.end());
    m_groupCols.clear();
    for (auto& [gi, ci] : groupOrder) m_groupCols.push_back(ci);
    // the layout's conditions numbered after the ones this grid gave before,
    // so that an owner holding an older condition's id never finds a new one
    m_filter.clear();
    m_filter.setActive(true);
    for (const FilterCondition& c : filter.conditions()) m_filter.add(c.field, c.op, c.value, c.displayText);
    // Must follow the adds, because add() switches the filter on and would undo a stored "off".
    m_filter.setActive(secs[0].getBool("FilterActive", true));
    m_filter.setCaseInsensitive(secs[0].getBool("FilterCaseInsensitive", true));
    m_filterRowIds.clear();
    m_footerSums = footer;
    m_groupSums = group;
    // A layout without these keys, such as one from convertOlderLayout(), leaves group footers as
    // they are but turns HideGroupedColumns on.
    m_groupFooters = secs[0].getBool("GroupFootersAlwaysVisible", m_groupFooters);
    m_hideGrouped = secs[0].getBool("HideGroupedColumns", true);
    resolveFields();
    rebuild();
    // The signals come last, so a listener reading the grid sees the new columns, filter and rows
    // together.
    emit columnsChanged();
    emit filterChanged();
}

QByteArray GridView::convertOlderLayout(const QString& text) {
    const QList<Section> secs = parseSections(text);
    struct Old {
        int index;
        GridColumn c;
    };
    std::vector<Old> cols;
    for (const Section& s : secs) {
        // Only "Col:" sections count; a layout already in the current form has "Column." sections
        // and is refused below as having no columns.
        if (!s.name.startsWith(u"Col:")) continue;
        Old o;
        o.c.name = s.name.mid(4).trimmed();
        if (o.c.name.isEmpty()) throw std::runtime_error("Layout: column without a name");
        o.c.fieldName = o.c.name;
        o.c.caption = s.get("Caption", o.c.name);
        // Without an Index, a column takes the number of columns read so far: the third section
        // gets 2.
        o.index = s.getInt("Index", int(cols.size()));
        o.c.width = s.getInt("Width", 80);
        o.c.visible = s.getBool("Visible", true);
        o.c.sortDir = sortFromName(s.get("Sort"));
        // The 0 only marks the column as sorted; the number written out comes from sortIdx.
        o.c.sortIndex = o.c.sortDir == SortDir::None ? -1 : 0;
        o.c.groupIndex = s.getInt("Group", -1);
        cols.push_back(o);
    }
    if (cols.empty()) throw std::runtime_error("Layout: no columns in the older layout");
    // Stable, so columns with the same Index keep their order in the text.
    std::stable_sort(cols.begin(), cols.end(), [](const Old& a, const Old& b) { return a.index < b.index; });
    QString o = QStringLiteral("[Grid]\nFormat=%1\nVersion=2\n").arg(QLatin1String(kFormat));
    // The first layouts hold no order among sorted columns, so these are numbered in display
    // order: Ascending, None, Descending give 0, -1, 1.
    int sortIdx = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        const GridColumn& c = cols[i].c;
        o += QStringLiteral("[Column.%1]\nName=%2\nField=%3\nCaption=%4\nWidth=%5\nVisible=%6\nSort=%7\nSortIndex=%"
                            "8\nGroupIndex=%9\n")
                 .arg(i)
                 .arg(esc(c.name), esc(c.fieldName), esc(c.caption))
                 .arg(c.width)
                 .arg(c.visible ? 1 : 0)
                 .arg(sortName(c.sortDir))
                 .arg(c.sortDir == SortDir::None ? -1 : sortIdx++)
                 .arg(c.groupIndex);
    }
    return o.toUtf8();
}

} // namespace qir::grid
