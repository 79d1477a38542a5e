// The .xls (BIFF) side of the workbook reader, through FreeXL.
#include "core/Dialogs.h"
#include "core/XlsxReader.h"
#include <QFile>
#include <freexl.h>

namespace qir::xlsx {

namespace {

// Owns the FreeXL handle of one workbook for as long as the object lives. Copying is deleted
// because two owners would close the same handle twice.
class XlsFile {
public:
    explicit XlsFile(const QString& path) : m_path(path) {
        // A failed open can still leave a handle behind. It is closed here because the destructor
        // does not run when a constructor throws.
        if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
            if (m_handle) freexl_close(m_handle);
            m_handle = nullptr;
            fail();
        }
    }
    ~XlsFile() {
        if (m_handle) freexl_close(m_handle);
    }
    XlsFile(const XlsFile&) = delete;
    XlsFile& operator=(const XlsFile&) = delete;
    const void* handle() const { return m_handle; }
    // Turns a FreeXL return code into the UserError of fail(), so callers can chain calls without
    // testing codes themselves.
    void check(int rc) const {
        if (rc != FREEXL_OK) fail();
    }
    [[noreturn]] void fail() const {
        throw UserError(QStringLiteral("Fisierul %1 nu este un fisier Excel (.xls) citibil").arg(m_path));
    }

private:
    QString m_path;
    const void* m_handle = nullptr;
};

// A cell as the sheet shows it; FreeXL gives dates as "yyyy-mm-dd" and
// date-times as "yyyy-mm-dd hh:mm:ss" already.
QString cellText(const FreeXL_CellValue& v) {
    // The type tells which member of the value union may be read. Types not listed, the empty cell
    // among them, become empty text, which the row trimming below relies on.
    switch (v.type) {
        case FREEXL_CELL_INT:
            return QString::number(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
        default:
            return {};
    }
}

} // namespace

QStringList xlsSheetNames(const QString& path) {
    XlsFile xls(path);
    unsigned int sheets = 0;
    xls.check(freexl_get_info(xls.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets));
    QStringList out;
    for (unsigned int i = 0; i < sheets; ++i) {
        const char* name = nullptr;
        xls.check(freexl_get_worksheet_name(xls.handle(), static_cast<unsigned short>(i), &name));
        out << QString::fromUtf8(name);
    }
    return out;
}

// With an empty name the index stays 0, so the first worksheet is read.
Sheet readXlsSheet(const QString& path) { return readXlsSheet(path, {}); }

Sheet readXlsSheet(const QString& path, const QString& wanted) {
    XlsFile xls(path);
    unsigned int sheets = 0;
    xls.check(freexl_get_info(xls.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets));
    if (sheets == 0) xls.fail();
    unsigned short index = 0;
    const char* name = nullptr;
    if (!wanted.isEmpty()) {
        bool found = false;
        for (unsigned int i = 0; i < sheets && !found; ++i) {
            xls.check(freexl_get_worksheet_name(xls.handle(), static_cast<unsigned short>(i), &name));
            // The match is exact, including case, and the search stops at the first sheet that
            // fits.
            if (QString::fromUtf8(name) == wanted) {
                index = static_cast<unsigned short>(i);
                found = true;
            }
        }
        if (!found) throw UserError(QStringLiteral("Foaia %1 nu exista in fisierul %2").arg(wanted, path));
    }
    // The dimensions and cell calls below work on the handle's selected worksheet, so the
    // selection has to come before them.
    xls.check(freexl_select_active_worksheet(xls.handle(), index));
    Sheet out;
    xls.check(freexl_get_worksheet_name(xls.handle(), index, &name));
    out.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short cols = 0;
    xls.check(freexl_worksheet_dimensions(xls.handle(), &rows, &cols));
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            xls.check(freexl_get_cell_value(xls.handle(), r, c, &v));
            // The text in v belongs to FreeXL; cellText copies it into a QString while the handle
            // is still open.
            cells << cellText(v);
        }
        // rows and cells end at their last filled cell, as in an .xlsx
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        // An empty row is stored too, so that an index in rows stays the row number of the sheet.
        // The loop below then drops the empty rows at the end.
        out.rows.push_back(cells);
    }
    while (!out.rows.isEmpty() && out.rows.last().isEmpty()) out.rows.removeLast();
    return out;
}

} // namespace qir::xlsx
