/*
 * Exports what a grid shows to an Excel workbook, HTML page, XML document, padded text or
 * tab-separated quoted text. The constructor flattens the grid into a plan, an ordered list of
 * group headings, data rows and group footers, and the format writers each walk that same plan,
 * fetching the cell texts and values as they go. The entry point picks the writer, lets it fill a
 * temporary file beside the target, and renames that file only after the writer has succeeded.
 * Errors and cancellation both travel as exceptions, so there is a single place that removes the
 * temporary file.
 */
#include "core/grid/GridExport.h"
#include "core/grid/BusyBar.h"
#include "core/grid/DisplayFormat.h"
#include "core/grid/GridView.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QXmlStreamWriter>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <xlsxwriter.h>

namespace qir::grid {

// Gives the extension without a leading dot. The switch has no default, so a compiler that warns
// about unhandled enumerators can point here when a format is added; a value outside the enum
// gives an empty string.
QString exportExtension(ExportFormat f) {
    switch (f) {
        case ExportFormat::Xlsx:
            return QStringLiteral("xlsx");
        case ExportFormat::Html:
            return QStringLiteral("html");
        case ExportFormat::Text:
            return QStringLiteral("txt");
        case ExportFormat::Xml:
            return QStringLiteral("xml");
        case ExportFormat::Csv:
            return QStringLiteral("csv");
    }
    return {};
}

QString exportFormatTitle(ExportFormat f) {
    switch (f) {
        case ExportFormat::Xlsx:
            return QStringLiteral("Excel");
        case ExportFormat::Html:
            return QStringLiteral("Html");
        case ExportFormat::Text:
            return QStringLiteral("Txt");
        case ExportFormat::Xml:
            return QStringLiteral("Xml");
        case ExportFormat::Csv:
            return QStringLiteral("Csv");
    }
    return {};
}

// Fixes the columns and the order of the lines once, before anything is written. The plan holds
// row and group indexes, not texts, so those indexes must still fit the grid when write() runs. An
// ungrouped grid gives one level 0 data item for each row; a grouped one is walked from its top
// groups.
GridExporter::GridExporter(const GridView& grid, ExportFormat format, bool expanded) : m_grid(grid), m_format(format) {
    m_cols = grid.visibleColumns();
    m_hasFooter = !grid.footerSummaries().isEmpty();
    m_depth = int(grid.groupColumns().size());
    if (!grid.isGrouped()) {
        m_plan.reserve(grid.rowCount());
        for (int r = 0; r < grid.rowCount(); ++r) m_plan.push_back({Item::Data, r, 0});
    } else {
        for (int g : grid.topGroups()) planGroup(g, expanded);
    }
}

// Appends one group depth first: its heading, then its subgroups or rows, then its footer. A level
// 0 group with one level 1 child that has first 5 and count 2 gives heading 0, heading 1, row 5,
// row 6 (both at level 2), footer 1, footer 0.
void GridExporter::planGroup(int g, bool expanded) {
    const auto& gr = m_grid.groups()[g];
    m_plan.push_back({Item::Group, g, gr.level});
    // A collapsed group leaves only its heading in the plan, without rows or footer, unless the
    // caller asked for everything expanded.
    if (!expanded && !m_grid.isExpanded(g)) return;
    if (!gr.children.empty()) {
        for (int c : gr.children) planGroup(c, expanded);
    } else {
        for (int r = gr.first; r < gr.first + gr.count; ++r) m_plan.push_back({Item::Data, r, gr.level + 1});
    }
    if (!m_grid.groupSummaries().isEmpty()) m_plan.push_back({Item::GroupFooter, g, gr.level});
}

// Cancellation is cooperative: the writers poll this about every thousand items, and the exception
// unwinds them into write(), which deletes the partial file. Relaxed order is enough because only
// the flag's own value is needed here.
void GridExporter::checkCancel() const {
    if (m_cancel.load(std::memory_order_relaxed)) throw ExportError(QStringLiteral("Export anulat"));
}

namespace {

// The temporary file sits in the target's own directory so that the final rename stays within one
// file system. The random part is eight hex digits, zero padded: "/x/a.csv" may become
// "/x/.a.csv.0000beef.part".
QString tempNameFor(const QString& target) {
    QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
           QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
}

// Excel number format of a display picture.
QString excelNumberFormat(const QString& fmt) {
    // An empty picture gives an empty result, which the caller takes as "no number format".
    if (fmt.isEmpty()) return {};
    // Only the first section of the picture, the one before the first ';', decides the thousands
    // separator and the decimals.
    QString s0 = fmt.section(u';', 0, 0);
    bool th = s0.contains(u',');
    int dot = s0.indexOf(u'.');
    int fracMin = 0, fracMax = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < s0.size(); ++i) {
            // A '0' makes its own place and the places before it mandatory, a '#' only adds an
            // optional one. For ".00##" fracMin ends at 2 and fracMax at 4, which yields ".00##"
            // again.
            if (s0[i] == u'0')
                fracMin = ++fracMax;
            else if (s0[i] == u'#')
                ++fracMax;
        }
    QString p = th ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (fracMax > 0) p += u'.' + QString(fracMin, u'0') + QString(fracMax - fracMin, u'#');
    const QStringList secs = fmt.split(u';');
    // The third section is the picture for zero. If only quotes and blanks are in it, the Excel
    // zero section is left empty and zeros show as blank: "0.0#;;" gives "0.0#;-0.0#;". With other
    // content there, zero is shown like a positive number.
    if (secs.size() >= 3) {
        QString z = secs[2];
        z.remove(u'\'');
        z.remove(u'"');
        return p + QStringLiteral(";-") + p + (z.trimmed().isEmpty() ? QStringLiteral(";") : QStringLiteral(";") + p);
    }
    return p;
}

// Falls back to a fixed day.month.year picture when the column has no picture or one that is not
// for dates, such as a number picture on a column whose cell holds a date.
QString excelDateFormat(const QString& fmt, bool withTime) {
    if (fmt.isEmpty() || !isDateFormat(fmt))
        return withTime ? QStringLiteral("dd.mm.yyyy hh:mm:ss") : QStringLiteral("dd.mm.yyyy");
    QString f = fmt;
    // Months are "MM" in Qt pictures and "mm" in the Excel ones used here: "dd.MM.yyyy" becomes
    // "dd.mm.yyyy".
    f.replace(QStringLiteral("MM"), QStringLiteral("mm"));
    return f;
}

} // namespace

// Writes to the temporary name and moves it over the target as the last step, so a failed or
// cancelled export leaves an existing target as it was. Failures come out as exceptions, after the
// temporary file is removed.
void GridExporter::write(const QString& fileName) {
    if (fileName.trimmed().isEmpty()) throw ExportError(QStringLiteral("Lipseste numele fisierului"));
    const QString tmp = tempNameFor(fileName);
    try {
        switch (m_format) {
            case ExportFormat::Xlsx:
                writeXlsx(tmp);
                break;
            case ExportFormat::Html:
                writeHtml(tmp);
                break;
            case ExportFormat::Xml:
                writeXml(tmp);
                break;
            case ExportFormat::Text:
            case ExportFormat::Csv:
                writeText(tmp, m_format == ExportFormat::Csv);
                break;
        }
        // Last point where a cancel still counts; once the rename is done the new file has
        // replaced the old one.
        checkCancel();
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(tmp).toStdString(), QFile::encodeName(fileName).toStdString(), ec);
        if (ec)
            throw ExportError(QStringLiteral("Fisierul %1 nu poate fi scris: %2")
                                  .arg(fileName, QString::fromStdString(ec.message())));
    } catch (...) {
        // The writer's locals are already destroyed here, so its file handle has been closed
        // before the removal.
        QFile::remove(tmp);
        throw;
    }
}

// --- xlsx -------------------------------------------------------------------

void GridExporter::writeXlsx(const QString& path) {
    lxw_workbook_options opt{};
    // In this mode libxlsxwriter keeps only the current row in memory and sends earlier ones to
    // disk. Rows must therefore be written from top to bottom, and a row cannot be touched again
    // after a later one has been started.
    opt.constant_memory = LXW_TRUE;
    const QByteArray p = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(p.constData(), &opt);
    if (!wb) throw ExportError(QStringLiteral("Fisierul %1 nu poate fi creat").arg(path));
    // Closes the workbook, which also frees it, when an exception leaves the function. On the
    // normal path `closed` is set first, because the explicit close must be the only one and its
    // error code has to be reported.
    struct Closer {
        lxw_workbook* wb;
        bool closed = false;
        ~Closer() {
            if (!closed) workbook_close(wb);
        }
    } closer{wb};
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    // Formats belong to the workbook and are made once for each column rather than for each cell.
    // A null entry in numFmt means the default number format.
    std::vector<lxw_format*> numFmt(m_cols.size(), nullptr), dateFmt(m_cols.size(), nullptr);
    for (int i = 0; i < m_cols.size(); ++i) {
        const GridColumn& c = m_grid.column(m_cols[i]);
        const QString nf = isDateFormat(c.displayFormat) ? QString() : excelNumberFormat(c.displayFormat);
        if (!nf.isEmpty()) {
            numFmt[i] = workbook_add_format(wb);
            format_set_num_format(numFmt[i], nf.toUtf8().constData());
        }
        // Made for every column whatever its picture, since the kind of cell is chosen later from
        // the value itself.
        dateFmt[i] = workbook_add_format(wb);
        format_set_num_format(dateFmt[i], excelDateFormat(c.displayFormat, false).toUtf8().constData());
        // Excel widths count characters, so the grid width is divided by 7, with 6 as the minimum:
        // 140 gives 20, while 35 would give 5 and becomes 6.
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), qMax(6.0, c.width / 7.0), nullptr);
    }
    lxw_format* tsFmt = workbook_add_format(wb);
    format_set_num_format(tsFmt, "dd.mm.yyyy hh:mm:ss");

    // Turns the library's error codes into exceptions. A text over Excel's length limit or a row
    // past the end of the sheet thus stops the export instead of silently losing data.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR) throw ExportError(QString::fromUtf8(lxw_strerror(e)));
    };
    lxw_row_t row = 0;
    for (int i = 0; i < m_cols.size(); ++i)
        check(
            worksheet_write_string(ws, row, lxw_col_t(i), m_grid.column(m_cols[i]).caption.toUtf8().constData(), bold));
    ++row;
    QByteArray buf;
    int n = 0;
    for (const Item& it : m_plan) {
        // True at items 1024, 2048 and so on, which keeps the cost of polling the flag small.
        if ((++n & 1023) == 0) checkCancel();
        if (m_depth > 0) {
            lxw_row_col_options ro{};
            // Excel allows outline levels up to 7, so deeper nesting shares the last one. Level 0
            // needs no row option and keeps the default.
            ro.level = uint8_t(qMin(7, it.kind == Item::Data ? it.level : it.level));
            if (ro.level > 0) worksheet_set_row_opt(ws, row, LXW_DEF_ROW_HEIGHT, nullptr, &ro);
        }
        if (it.kind == Item::Group) {
            buf = m_grid.groupRowText(it.index).toUtf8();
            check(worksheet_write_string(ws, row, 0, buf.constData(), bold));
        } else if (it.kind == Item::GroupFooter) {
            for (int i = 0; i < m_cols.size(); ++i) {
                const QString t = m_grid.groupFooterText(it.index, m_cols[i]);
                if (!t.isEmpty()) check(worksheet_write_string(ws, row, lxw_col_t(i), t.toUtf8().constData(), bold));
            }
        } else {
            for (int i = 0; i < m_cols.size(); ++i) {
                const Value v = m_grid.cell(it.index, m_cols[i]);
                // A null leaves the cell empty instead of writing a zero or an empty text.
                if (v.isNull()) continue;
                const lxw_col_t c = lxw_col_t(i);
                // The value's type, not the column's, chooses the kind of cell. Numbers, booleans
                // and dates stay typed so that Excel can calculate and sort with them; the
                // remaining types are written as the text the grid displays.
                switch (v.type()) {
                    case FieldType::Int:
                    case FieldType::BigInt:
                    case FieldType::Double:
                        check(worksheet_write_number(ws, row, c, v.asDouble(), numFmt[i]));
                        break;
                    case FieldType::Decimal:
                        check(worksheet_write_number(ws, row, c, std::get<Decimal>(v.storage()).toDouble(), numFmt[i]));
                        break;
                    case FieldType::Bool:
                        check(worksheet_write_boolean(ws, row, c, v.asBool(), nullptr));
                        break;
                    case FieldType::Date: {
                        const QDate d = v.asDate();
                        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                        check(worksheet_write_datetime(ws, row, c, &dt, dateFmt[i]));
                        break;
                    }
                    case FieldType::Timestamp: {
                        const QDateTime d = v.asDateTime();
                        // The seconds field is fractional and carries the milliseconds: 5 s and
                        // 250 ms become 5.25.
                        lxw_datetime dt{d.date().year(),   d.date().month(),
                                        d.date().day(),    d.time().hour(),
                                        d.time().minute(), d.time().second() + d.time().msec() / 1000.0};
                        check(worksheet_write_datetime(ws, row, c, &dt, tsFmt));
                        break;
                    }
                    default:
                        buf = m_grid.cellText(it.index, m_cols[i]).toUtf8();
                        check(worksheet_write_string(ws, row, c, buf.constData(), nullptr));
                }
            }
        }
        ++row;
    }
    // `row` already stands after the last plan item, so the grid footer follows directly, keeping
    // the top to bottom order.
    if (m_hasFooter)
        for (int i = 0; i < m_cols.size(); ++i) {
            const QString t = m_grid.footerTextForColumn(m_cols[i]);
            if (!t.isEmpty()) check(worksheet_write_string(ws, row, lxw_col_t(i), t.toUtf8().constData(), bold));
        }
    checkCancel();
    // Set before the call, because workbook_close frees the workbook even when it returns an
    // error; the destructor must not close it again.
    closer.closed = true;
    lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) throw ExportError(QString::fromUtf8(lxw_strerror(e)));
}

// --- text and csv -----------------------------------------------------------------

namespace {
// Collects UTF-8 in memory and writes it in large blocks. A caller must finish with close(), which
// writes the rest and reports errors.
class BufferedFile {
public:
    explicit BufferedFile(const QString& path) {
        m_f = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!m_f) throw ExportError(QStringLiteral("Fisierul %1 nu poate fi creat").arg(path));
        m_buf.reserve(1 << 20);
    }
    // Runs with an open file only when close() was not completed, usually because an exception is
    // passing. What is still in the buffer is dropped.
    ~BufferedFile() {
        if (m_f) std::fclose(m_f);
    }
    void put(const QString& s) {
        m_buf += s.toUtf8();
        // Flushes once fewer than 4096 bytes of the megabyte are left, so lines of ordinary length
        // do not make the buffer grow. A longer one still fits, as the array grows when needed.
        if (m_buf.size() > (1 << 20) - 4096) flush();
    }
    // Appends without checking the size; the bytes go out with a later put of a QString or with
    // close(). Meant for short fixed text.
    void put(const char* s) { m_buf += s; }
    void flush() {
        // A short write, as on a full disk, is an error. An empty buffer skips the call.
        if (!m_buf.isEmpty() && std::fwrite(m_buf.constData(), 1, size_t(m_buf.size()), m_f) != size_t(m_buf.size()))
            throw ExportError(QStringLiteral("Eroare la scrierea fisierului"));
        m_buf.resize(0); // keeps the reserved megabyte (clear() would free it)
    }
    void close() {
        flush();
        int r = std::fclose(m_f);
        // Cleared before the result is tested, so that the destructor does not close the handle a
        // second time when the throw follows. fclose can fail because the C library may still hold
        // bytes it has yet to write.
        m_f = nullptr;
        if (r != 0) throw ExportError(QStringLiteral("Eroare la scrierea fisierului"));
    }

private:
    std::FILE* m_f = nullptr;
    QByteArray m_buf;
};

// Quotes every field and doubles the quotes inside: a"b becomes "a""b". Tabs and line breaks in a
// cell therefore stay within their field.
QString csvQuote(const QString& s) {
    QString o = s;
    o.replace(u'"', QStringLiteral("\"\""));
    return u'"' + o + u'"';
}
} // namespace

// Both variants share one walk over the plan; they differ in how a cell is joined to the line and
// in the line ending. The quoted variant separates fields with tabs, not commas.
void GridExporter::writeText(const QString& path, bool csv) {
    BufferedFile f(path);
    std::vector<int> widths;
    for (int c : m_cols) {
        const GridColumn& col = m_grid.column(c);
        // The plain text width in characters is the longer of the caption and a seventh of the
        // grid width: "Id" in a column 70 wide gets 10.
        widths.push_back(qMax(int(col.caption.size()), col.width / 7));
    }
    QString line;
    auto addCell = [&](int i, const QString& t) {
        if (csv) {
            if (i > 0) line += u'\t';
            line += csvQuote(t);
        } else {
            line += t;
            // The last column is not padded, so lines carry no trailing blanks. In the example
            // above "Id" is followed by 8 spaces.
            if (i + 1 < int(widths.size()) && t.size() < widths[i]) line += QString(widths[i] - t.size(), u' ');
        }
    };
    auto endLine = [&] {
        line += csv ? QStringLiteral("\r\n") : QStringLiteral("\n");
        f.put(line);
        line.clear();
    };
    for (int i = 0; i < m_cols.size(); ++i) addCell(i, m_grid.column(m_cols[i]).caption);
    endLine();
    int n = 0;
    for (const Item& it : m_plan) {
        if ((++n & 1023) == 0) checkCancel();
        if (it.kind == Item::Group) {
            // A heading takes the whole line, indented by two spaces for each level; in the quoted
            // variant it is a single field.
            const QString t = QString(it.level * 2, u' ') + m_grid.groupRowText(it.index);
            if (csv)
                line += csvQuote(t);
            else
                line += t;
        } else if (it.kind == Item::GroupFooter) {
            // Empty summaries are added too, since each column must keep its place in the line.
            for (int i = 0; i < m_cols.size(); ++i) addCell(i, m_grid.groupFooterText(it.index, m_cols[i]));
        } else {
            for (int i = 0; i < m_cols.size(); ++i) addCell(i, m_grid.cellText(it.index, m_cols[i]));
        }
        endLine();
    }
    if (m_hasFooter) {
        for (int i = 0; i < m_cols.size(); ++i) addCell(i, m_grid.footerTextForColumn(m_cols[i]));
        endLine();
    }
    // Called explicitly so that a failure of the last write throws; the destructor would ignore
    // it.
    f.close();
}

// --- html ---------------------------------------------------------------------------

void GridExporter::writeHtml(const QString& path) {
    BufferedFile f(path);
    f.put("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><title>Export</title>\n"
          "<style>table{border-collapse:collapse;font-family:Tahoma,sans-serif;font-size:8pt}"
          "td,th{border:1px solid #999;padding:1px 4px}th{background:#fff;font-weight:bold}"
          "tr.group td{background:#D7D6B3;font-weight:bold}tr.footer td{background:#D7D6B3;color:navy}"
          "td.num{text-align:right}</style></head><body>\n<table>\n<thead><tr>");
    QString line;
    for (int c : m_cols)
        line += QStringLiteral("<th>") + m_grid.column(c).caption.toHtmlEscaped() + QStringLiteral("</th>");
    line += QStringLiteral("</tr></thead>\n<tbody>\n");
    f.put(line);
    const int ncols = int(m_cols.size());
    int n = 0;
    for (const Item& it : m_plan) {
        if ((++n & 1023) == 0) checkCancel();
        line.clear();
        if (it.kind == Item::Group) {
            // The heading text is filled in last on purpose: arg() replaces the lowest marker
            // left, so a "%1" or "%2" inside the text would be taken for a marker if it went in
            // earlier. The indent is 4 px plus 16 for each level, so level 2 gets 36.
            line = QStringLiteral("<tr class=\"group\"><td colspan=\"%1\" style=\"padding-left:%2px\">%3</td></tr>\n")
                       .arg(ncols)
                       .arg(4 + it.level * 16)
                       .arg(m_grid.groupRowText(it.index).toHtmlEscaped());
        } else if (it.kind == Item::GroupFooter) {
            line = QStringLiteral("<tr class=\"footer\">");
            for (int c : m_cols)
                line += QStringLiteral("<td>") + m_grid.groupFooterText(it.index, c).toHtmlEscaped() +
                        QStringLiteral("</td>");
            line += QStringLiteral("</tr>\n");
        } else {
            line = QStringLiteral("<tr>");
            for (int c : m_cols) {
                // The typed value is fetched instead of the finished text because its type decides
                // the right alignment of numbers; the column's picture is then applied here.
                const Value v = m_grid.cell(it.index, c);
                const FieldType t = v.type();
                const bool num =
                    t == FieldType::Int || t == FieldType::BigInt || t == FieldType::Decimal || t == FieldType::Double;
                line += num ? QStringLiteral("<td class=\"num\">") : QStringLiteral("<td>");
                line += formatValue(v, m_grid.column(c).displayFormat).toHtmlEscaped();
                line += QStringLiteral("</td>");
            }
            line += QStringLiteral("</tr>\n");
        }
        f.put(line);
    }
    line = QStringLiteral("</tbody>\n");
    if (m_hasFooter) {
        line += QStringLiteral("<tfoot><tr class=\"footer\">");
        for (int c : m_cols)
            line += QStringLiteral("<td>") + m_grid.footerTextForColumn(c).toHtmlEscaped() + QStringLiteral("</td>");
        line += QStringLiteral("</tr></tfoot>\n");
    }
    line += QStringLiteral("</table>\n</body></html>\n");
    f.put(line);
    f.close();
}

// --- xml ------------------------------------------------------------------------------

void GridExporter::writeXml(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExportError(QStringLiteral("Fisierul %1 nu poate fi creat").arg(path));
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("grid"));
    w.writeStartElement(QStringLiteral("columns"));
    for (int c : m_cols) {
        w.writeEmptyElement(QStringLiteral("column"));
        w.writeAttribute(QStringLiteral("name"), m_grid.column(c).name);
        w.writeAttribute(QStringLiteral("caption"), m_grid.column(c).caption);
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("rows"));
    // Levels rise strictly from bottom to top, since each heading first closes the groups at its
    // own level or deeper.
    std::vector<int> open; // levels of open <group> elements
    int n = 0;
    // Ends the open groups at `level` or deeper. With 0 and 1 open, a new level 1 heading closes
    // one element, and a new level 0 heading closes both.
    auto closeTo = [&](int level) {
        while (!open.empty() && open.back() >= level) {
            w.writeEndElement();
            open.pop_back();
        }
    };
    // one cell: its column's name and its text
    const auto cell = [&](int c, const QString& text) {
        w.writeStartElement(QStringLiteral("cell"));
        w.writeAttribute(QStringLiteral("name"), m_grid.column(c).name);
        w.writeCharacters(text);
        w.writeEndElement();
    };
    // a line of summaries: the columns whose summary text is not empty
    const auto summaries = [&](const QString& element, const auto& textOf) {
        w.writeStartElement(element);
        for (int c : m_cols) {
            const QString t = textOf(c);
            if (!t.isEmpty()) cell(c, t);
        }
        w.writeEndElement();
    };
    for (const Item& it : m_plan) {
        if ((++n & 1023) == 0) checkCancel();
        if (it.kind == Item::Group) {
            closeTo(it.level);
            const auto& g = m_grid.groups()[it.index];
            w.writeStartElement(QStringLiteral("group"));
            w.writeAttribute(QStringLiteral("column"), m_grid.column(g.column).name);
            // The key alone, formatted with its column's picture; the "text" attribute beside it
            // holds the heading as the grid shows it.
            w.writeAttribute(QStringLiteral("value"), formatValue(g.key, m_grid.column(g.column).displayFormat));
            w.writeAttribute(QStringLiteral("text"), m_grid.groupRowText(it.index));
            open.push_back(it.level);
        } else if (it.kind == Item::GroupFooter) {
            summaries(QStringLiteral("summary"), [&](int c) { return m_grid.groupFooterText(it.index, c); });
        } else {
            w.writeStartElement(QStringLiteral("row"));
            for (int c : m_cols) cell(c, m_grid.cellText(it.index, c));
            w.writeEndElement();
        }
    }
    // The groups still open must end first, because writeEndElement closes whichever element is
    // innermost; otherwise the next call would end a group instead of "rows".
    closeTo(0);
    w.writeEndElement(); // rows
    if (m_hasFooter) summaries(QStringLiteral("footer"), [&](int c) { return m_grid.footerTextForColumn(c); });
    w.writeEndElement();
    w.writeEndDocument();
    // QFile buffers its output, so a write error may only show at the flush; the error state is
    // read once more after closing.
    if (w.hasError() || !file.flush()) throw ExportError(QStringLiteral("Eroare la scrierea fisierului"));
    file.close();
    if (file.error() != QFileDevice::NoError) throw ExportError(file.errorString());
}

// --- worker -----------------------------------------------------------------------------

void runExportInBackground(GridExporter& exporter, const QString& fileName) {
    if (const std::exception_ptr err = runBesideEventLoop([&] { exporter.write(fileName); }))
        std::rethrow_exception(err);
}

} // namespace qir::grid
