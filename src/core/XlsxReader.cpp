/*
 * Turns worksheets and named cell ranges of Excel files into rows of text. The first bytes of a
 * file choose the route: a zip goes through minizip and QXmlStreamReader here, an OLE2 file
 * through FreeXL and xlsDefinedNames. Reading a range first resolves the name to a sheet and two
 * corners, then loads that whole sheet and cuts the block out of it. Nothing is kept between
 * calls, so each public read opens the file afresh. Unreadable files and unknown names end in a
 * UserError with Romanian text for the user.
 */
#include "core/XlsxReader.h"
#include "core/XlsNames.h"
#include "core/Dialogs.h"
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <minizip/unzip.h>

namespace qir::xlsx {

namespace {

// Owns the minizip handle of one .xlsx. The constructor does not throw when the file can't be
// opened, so callers test isOpen() first. Copying is deleted, as two owners would close the handle
// twice.
class Archive {
public:
    explicit Archive(const QString& path) : m_path(path), m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Archive() {
        if (m_zip) unzClose(m_zip);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    bool isOpen() const { return m_zip != nullptr; }
    // Besides answering, this makes the entry the archive's current one, which read() depends on.
    // The 1 asks for a case-sensitive match.
    bool has(const QString& entry) const {
        return m_zip && unzLocateFile(m_zip, entry.toUtf8().constData(), 1) == UNZ_OK;
    }
    // The entry's bytes; an error when it is missing or damaged.
    QByteArray read(const QString& entry) const {
        // The order matters: has() positions the archive on the entry that unzOpenCurrentFile then
        // opens.
        if (!has(entry) || unzOpenCurrentFile(m_zip) != UNZ_OK) fail();
        QByteArray out;
        char buf[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) out.append(buf, n);
        // minizip reports a checksum mismatch when the entry is closed after a full read, so the
        // result of closing decides whether the bytes may be returned.
        const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
        if (n < 0 || !crcOk) fail();
        return out;
    }
    [[noreturn]] void fail() const {
        throw UserError(QStringLiteral("Fisierul %1 nu este un fisier Excel (.xlsx) citibil").arg(m_path));
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
};

// "xl/worksheets/sheet1.xml" from a relationship target relative to xl/.
QString partPath(const QString& target) {
    // A leading slash means the target counts from the archive's root, so
    // "/xl/worksheets/sheet1.xml" just loses the slash.
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl");
    // The base is one folder deep, so a first "../" already reaches the root: "../custom/a.xml"
    // gives "custom/a.xml", while "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
    while (t.startsWith(QLatin1String("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base.isEmpty() ? t : base + QLatin1Char('/') + t;
}

// The text of a string item (<si> or <is>): its <t> and the <t> of its runs,
// without the phonetic runs (<rPh>).
QString stringItem(QXmlStreamReader& x) {
    // Expects the reader on the start tag of the item and leaves it on the matching end tag. The
    // name is copied because it has to outlast the reader's moves, and it lets the same loop serve
    // both kinds of item.
    const QString end = x.name().toString();
    QString s;
    // Depth inside phonetic runs. While it is above zero a <t> is passed over, so reading aids do
    // not mix with the text itself.
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                s += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return s;
}

// Whether a number format shows a date or a time: the built-in ones, and the
// custom codes with d, m, y, h or s outside quotes, escapes and [colour] parts.
bool isDateFormat(int id, const QString& code) {
    // These ids are dates by number alone, so they need no format code in the styles part.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
    bool quoted = false;
    // Walks the code until something decides. Quoted text is passed over, and a backslash,
    // underscore or asterisk takes the next character with it. So yyyy-mm-dd is a date at its
    // first y, while 0.00" days" is not, since its d is quoted.
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('[')) {
            // [h], [mm], [ss] are elapsed times; the rest ([Red], [$-409]) are not
            const int close = code.indexOf(QLatin1Char(']'), i);
            // Elapsed time is one letter repeated, which the count checks: "hh" holds two h in two
            // characters, while "red" holds one r in three. Without a closing bracket the rest of
            // the code is taken.
            const QString inner = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size() &&
                QStringLiteral("hms").contains(inner.at(0)))
                return true;
            // Stops on the bracket, and the loop's own step moves past it; an unclosed bracket
            // ends the scan.
            i = close < 0 ? code.size() : close;
        } else if (QStringLiteral("dmyhsDMYHS").contains(c))
            return true;
        else if (c == QLatin1Char(';'))
            break; // the first section decides
    }
    return false;
}

// The whole part of the serial counts days and the fraction is the time of day. For example,
// 45292.5 in the 1900 system gives 2024-01-01 12:00:00.
QString dateText(double serial, bool date1904) {
    const double days = std::floor(serial);
    // A fraction just under 1 can round to 86400 seconds, which QTime would wrap to midnight of
    // the same day. The limit of 86399 further down keeps it at 23:59:59.
    const qint64 secs = qint64(std::llround((serial - days) * 86400.0));
    QDate d;
    // Serial 0 is 1 January 1904 in this system. In the 1900 system the base shifts by a day
    // around the phantom date: 59 gives 1900-02-28 and 61 gives 1900-03-01.
    if (date1904)
        d = QDate(1904, 1, 1).addDays(qint64(days));
    else if (days >= 61)
        d = QDate(1899, 12, 30).addDays(qint64(days));
    else
        d = QDate(1899, 12, 31).addDays(qint64(days)); // before the sheet's phantom 29 February 1900
    const QDateTime dt(d, QTime(0, 0).addSecs(int(std::min<qint64>(secs, 86399))));
    // In the 1900 system a serial from 0 up to 1 carries no date, so 0.5 is shown as 12:00:00.
    if (days == 0 && !date1904) return dt.time().toString(QStringLiteral("HH:mm:ss"));
    return secs == 0 ? d.toString(QStringLiteral("yyyy-MM-dd")) : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "AB12" -> column 27 (0-based); -1 when the reference has no letters.
int columnOf(QStringView ref) {
    // Letters are digits from 1 to 26 in base 26, without a zero. For "AB12", A gives 1, B gives 1
    // * 26 + 2 = 28, the digit stops the loop, and 28 - 1 = 27.
    int col = 0, n = 0;
    for (QChar c : ref) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            col = col * 26 + (c.unicode() - 'A' + 1);
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            col = col * 26 + (c.unicode() - 'a' + 1);
        else
            break;
        ++n;
    }
    return n == 0 ? -1 : col - 1;
}

} // namespace

// Shared with the .xls side, so both formats show a number the same way. Fifteen significant
// digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3.
QString numberText(double v) {
    if (!std::isfinite(v)) return QString::number(v);
    QString s = QString::number(v, 'g', 15);
    // The 'g' form switches to an exponent for very large and very small values, which are
    // rewritten here. For 1.5e-7 the exponent is -7, so 14 + 7 = 21 decimals are printed and the
    // trailing zeros cut, giving 0.00000015. For 1e20 the count is held at 0 decimals.
    if (s.contains(QLatin1Char('e'))) {
        // plain notation: as many decimals as the 15 significant digits need
        const int exp10 = v == 0 ? 0 : int(std::floor(std::log10(std::fabs(v))));
        s = QString::number(v, 'f', std::max(0, 14 - exp10));
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            // The point goes only after the zeros, and both only when there is a point, so the
            // zeros of a whole number stay.
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
    }
    // Negative zero would otherwise keep its sign in the text.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

namespace {

// The workbook's defined names that name a cell range: name -> reference
// ("Lista!$A$1:$P$40"), in the workbook's order.
using DefinedNames = QList<QPair<QString, QString>>;

// A sheet of an .xlsx: the active one, or the one named `wanted`; the
// workbook's defined names into `names` when given (and only them when
// `namesOnly`).
Sheet readXlsxSheet(const QString& path, const QString& wanted = {}, DefinedNames* names = nullptr,
                    bool namesOnly = false) {
    // The parts are read in the order they depend on each other: the workbook names the sheets,
    // the relationships locate the part, the shared strings and styles explain the cells, and the
    // sheet itself comes last.
    Archive zip(path);
    if (!zip.isOpen() || !zip.has(QStringLiteral("xl/workbook.xml"))) zip.fail();

    // the workbook: its sheets in order, the active one, the date system
    struct SheetRef {
        // The rid is the key into the relationships, which give the sheet's path in the archive.
        QString name, rid;
    };
    QList<SheetRef> sheets;
    int active = 0;
    bool date1904 = false;
    {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement) continue;
            // The id of a sheet is asked for by namespace and not by prefix, so a file may bind
            // that namespace to a prefix other than r.
            const auto a = x.attributes();
            if (x.name() == QLatin1String("sheet"))
                sheets.push_back({a.value(QLatin1String("name")).toString(),
                                  a.value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/"
                                                        "relationships"),
                                          QLatin1String("id"))
                                      .toString()});
            else if (x.name() == QLatin1String("workbookView") && a.hasAttribute(QLatin1String("activeTab")))
                active = a.value(QLatin1String("activeTab")).toInt();
            else if (x.name() == QLatin1String("workbookPr")) {
                const auto v = a.value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("definedName") && names) {
                const QString name = a.value(QLatin1String("name")).toString();
                // Here a reference needs just a sheet part, shown by the exclamation mark. Whether
                // it is one block of cells is tested in readRange.
                const QString ref = x.readElementText().trimmed();
                // the workbook's own names (print areas, filters) are no lists
                if (!name.startsWith(QLatin1String("_xlnm.")) && ref.contains(QLatin1Char('!')))
                    names->push_back({name, ref.startsWith(QLatin1Char('=')) ? ref.mid(1) : ref});
            }
        }
        // The parser's error is known once the loop has ended. A workbook that lists no sheet is
        // refused as well, so index 0 is valid from here on.
        if (x.hasError() || sheets.isEmpty()) zip.fail();
    }
    // Listing names stops here, without the cost of the strings, styles and cells.
    if (namesOnly) return {};
    // An activeTab outside the list falls back to the first sheet, and so does one that is no
    // number, because toInt then gives 0.
    if (active < 0 || active >= sheets.size()) active = 0;
    if (!wanted.isEmpty()) {
        // A wanted name overrides the active tab; -1 marks that no sheet has matched yet.
        active = -1;
        for (int i = 0; i < sheets.size(); ++i)
            if (sheets.at(i).name == wanted) active = i;
        if (active < 0) throw UserError(QStringLiteral("Foaia %1 nu exista in fisierul %2").arg(wanted, path));
    }
    QHash<QString, QString> targets;
    if (zip.has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship"))
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                               partPath(x.attributes().value(QLatin1String("Target")).toString()));
    }
    // When the relationship is missing, the usual part name is tried by position: index 0 gives
    // xl/worksheets/sheet1.xml.
    const QString sheetPart =
        targets.value(sheets.at(active).rid, QStringLiteral("xl/worksheets/sheet%1.xml").arg(active + 1));

    // Cells refer to these strings by position, so an empty item must still take its place. The
    // part may be absent, since a workbook can do without shared strings.
    QStringList shared;
    if (zip.has(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
                shared << stringItem(x);
        if (x.hasError()) zip.fail();
    }

    // the styles whose number format is a date
    QSet<int> dateStyles;
    if (zip.has(QStringLiteral("xl/styles.xml"))) {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/styles.xml")));
        // Custom codes by format id. The styles part lists its number formats ahead of cellXfs, so
        // the codes are complete when the first style asks for one.
        QHash<int, QString> codes;
        // Other lists in this part, such as cellStyleXfs, hold xf elements too. Counting those
        // would shift the index that cells use.
        bool inXfs = false;
        int xf = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto a = x.attributes();
                if (x.name() == QLatin1String("numFmt"))
                    codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                 a.value(QLatin1String("formatCode")).toString());
                else if (x.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inXfs && x.name() == QLatin1String("xf")) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    // For a built-in id the lookup gives an empty code, and the id alone decides.
                    if (isDateFormat(id, codes.value(id))) dateStyles.insert(xf);
                    // Counts non-date styles too, because the s attribute of a cell is the
                    // position in the whole list.
                    ++xf;
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inXfs = false;
            }
        }
    }

    Sheet out;
    out.name = sheets.at(active).name;
    QXmlStreamReader x(zip.read(sheetPart));
    // Position of the last row and cell seen. Both start at -1 so that elements without an r
    // attribute begin at 0.
    int row = -1, col = -1;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == QLatin1String("row")) {
            const auto r = x.attributes().value(QLatin1String("r"));
            // The r attribute is 1-based and optional; without it the row follows the previous
            // one.
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            col = -1;
        } else if (x.name() == QLatin1String("c") && row >= 0) {
            const auto a = x.attributes();
            const int c = columnOf(a.value(QLatin1String("r")));
            // A cell without a reference sits right after the previous one: after C5 (column 2) it
            // gets column 3.
            col = c < 0 ? col + 1 : c;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString raw, text;
            bool inlineDone = false;
            // Consumes the whole cell up to its end tag, skipping children such as the formula, so
            // the outer loop goes on with the next cell or row.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v"))
                        raw = x.readElementText();
                    else if (x.name() == QLatin1String("is")) {
                        text = stringItem(x);
                        // Marks the text as final, so the empty branch below keeps it from being
                        // replaced by the unused raw value.
                        inlineDone = true;
                    } else
                        x.skipCurrentElement();
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            if (inlineDone) {
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = raw.toInt(&ok);
                // A shared string index that is missing, no number or out of range counts as
                // damage to the file, not as an empty cell.
                if (!ok || i < 0 || i >= shared.size()) zip.fail();
                text = shared.at(i);
            } else if (type == QLatin1String("b")) {
                text = raw.isEmpty()               ? QString()
                       : raw == QLatin1String("1") ? QStringLiteral("TRUE")
                                                   : QStringLiteral("FALSE");
            } else if (type == QLatin1String("str") || type == QLatin1String("e") ||
                       type == QLatin1String("inlineStr") || type == QLatin1String("d")) {
                // Formula text, error codes such as #N/A and ISO dates are shown as the file
                // writes them.
                text = raw;
            } else if (!raw.isEmpty()) {
                bool ok = false;
                const double v = raw.toDouble(&ok);
                // Untyped cells hold a number, and a date differs from it just by its style. A
                // value that does not parse is shown as it stands.
                text = !ok ? raw : dateStyles.contains(style) ? dateText(v, date1904) : numberText(v);
            }
            // Leaving before the padding below means an empty cell never lengthens the sheet. With
            // C5 alone filled, there are five rows, the last with three cells.
            if (text.isEmpty()) continue;
            while (out.rows.size() <= row) out.rows.push_back({});
            // Taken after rows has grown, because growing the list can move its elements and leave
            // a reference dangling.
            QStringList& cells = out.rows[row];
            while (cells.size() <= col) cells << QString();
            cells[col] = text;
        }
    }
    // An error, including a part cut short, ends the loop like a normal end does, so the rows
    // gathered are given out after this test alone.
    if (x.hasError()) zip.fail();
    return out;
}

} // namespace

namespace {

enum class Kind { Xlsx, Xls };

// the content decides: an .xlsx is a zip archive, an .xls an OLE2 compound file
Kind kindOf(const QString& path) {
    QFile f(path);
    // A file that can't be opened gives an empty head, matches neither signature and ends in the
    // same error.
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
    if (head.startsWith("PK\x03\x04")) return Kind::Xlsx;
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1")) return Kind::Xls;
    throw UserError(QStringLiteral("Fisierul %1 nu este un fisier Excel (.xls sau .xlsx) citibil").arg(path));
}

// "$A$1" -> (row 0, column 0); false when it is no cell reference.
bool cellOf(QString ref, int& row, int& col) {
    // "$P$40" becomes "P40": one letter, column 15, then 40 - 1 = row 39.
    ref.remove(QLatin1Char('$'));
    int i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) ++i;
    // Letters alone or digits alone are refused, so whole columns ($A:$C) and whole rows ($1:$3)
    // are no cell blocks.
    if (i == 0 || i == ref.size()) return false;
    col = columnOf(QStringView(ref).left(i));
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    // A row number of 0 would become -1 and is refused here.
    return ok && col >= 0 && row >= 0;
}

} // namespace

QString headerColumnName(const QString& header) {
    // "Pret unitar (%)" becomes "pret_unitar_". Different headers can meet in one name: "A-B" and
    // "AB" both give "ab".
    QString s = header;
    s.replace(QLatin1Char(' '), QLatin1Char('_'))
        .replace(QLatin1Char(','), QLatin1Char('_'))
        .remove(QLatin1Char('-'))
        .remove(QLatin1Char('('))
        .remove(QLatin1Char(')'))
        .remove(QLatin1Char('%'));
    return s.toLower();
}

QString columnLetters(int column) {
    QString out;
    // Reverses columnOf. There is no zero digit, hence the c - 1 in both steps: column 27 starts
    // as 28, giving B, then 1, giving A, so "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26) out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}

Sheet readActiveSheet(const QString& path) {
    return kindOf(path) == Kind::Xlsx ? readXlsxSheet(path) : readXlsSheet(path);
}

namespace {

// The cells rows r1..r2, columns c1..c2 (0-based, inclusive) of `whole`, as
// the range `name`.
Sheet cellsOf(const Sheet& whole, const QString& name, int r1, int c1, int r2, int c2) {
    Sheet out;
    out.name = name;
    // Keeps the block's place in the sheet: for B2:C3 both offsets are 1, and rows[1][0] is B3.
    // The smaller corner is used, so the corners may come in either order.
    out.firstRow = std::min(r1, r2);
    out.firstColumn = std::min(c1, c2);
    for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r) {
        // value() gives an empty row or text past the end, so a range may reach beyond the filled
        // part of the sheet.
        const QStringList cells = whole.rows.value(r);
        QStringList row;
        for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) row << cells.value(c);
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
        // Blank rows inside the block are kept, or the rows after them would no longer match
        // firstRow.
        out.rows.push_back(row);
    }
    while (!out.rows.isEmpty() && out.rows.last().isEmpty()) out.rows.removeLast();
    return out;
}

QList<XlsName> xlsNames(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Fisierul %1 nu este un fisier Excel (.xls) citibil").arg(path));
    return xlsDefinedNames(f.readAll(), path);
}

} // namespace

QStringList rangeNames(const QString& path) {
    QStringList out;
    if (kindOf(path) == Kind::Xls) {
        for (const XlsName& n : xlsNames(path)) out << n.name;
        // a workbook without names offers its worksheets
        return out.isEmpty() ? xlsSheetNames(path) : out;
    }
    DefinedNames names;
    // The returned sheet is empty and ignored; the names arrive through the pointer.
    readXlsxSheet(path, {}, &names, true);
    for (const auto& n : names) out << n.first;
    return out;
}

Sheet readRange(const QString& path, const QString& name) {
    if (kindOf(path) == Kind::Xls) {
        // a defined name; else (a workbook without names) one of its worksheets
        for (const XlsName& n : xlsNames(path))
            if (n.name == name)
                return cellsOf(readXlsSheet(path, n.sheet), name, n.firstRow, n.firstColumn, n.lastRow, n.lastColumn);
        // Accepts the worksheet names that rangeNames offers for a workbook without names.
        if (!xlsSheetNames(path).contains(name))
            throw UserError(QStringLiteral("Zona %1 nu exista in fisierul %2").arg(name, path));
        return readXlsSheet(path, name);
    }
    DefinedNames names;
    readXlsxSheet(path, {}, &names, true);
    QString ref;
    for (const auto& n : names)
        if (n.first == name) ref = n.second;
    if (ref.isEmpty()) throw UserError(QStringLiteral("Zona %1 nu exista in fisierul %2").arg(name, path));
    // Sheet!$A$1:$P$40, the sheet's name quoted when it has blanks
    const int bang = ref.lastIndexOf(QLatin1Char('!'));
    // Split at the last exclamation mark, as a quoted sheet name may contain one itself. The
    // quotes are then removed and doubled ones halved: 'A''B' stands for the sheet A'B.
    QString sheet = ref.left(bang);
    if (sheet.startsWith(QLatin1Char('\'')) && sheet.endsWith(QLatin1Char('\'')))
        sheet = sheet.mid(1, sheet.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    // A single cell leaves one corner, which is then both first and last, so the block is one cell
    // in size.
    const QStringList corners = ref.mid(bang + 1).split(QLatin1Char(':'));
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (corners.isEmpty() || corners.size() > 2 || !cellOf(corners.first(), r1, c1) || !cellOf(corners.last(), r2, c2))
        throw UserError(QStringLiteral("Zona %1 din fisierul %2 nu este o zona de celule (%3)").arg(name, path, ref));
    return cellsOf(readXlsxSheet(path, sheet), name, r1, c1, r2, c2);
}

} // namespace qir::xlsx
