#pragma once
// Writing the rows of a grid to a file: xlsx, html, txt, xml, csv.
//
// The exporter takes a plan of what to write on the calling (user-interface)
// thread: visible columns, and the order of group rows, data rows, group
// footers and the footer. Writing may then run on a worker thread; it reads
// cells through the grid, so the grid and its dataset must not change until
// writing ends (the export dialog is modal). The file is written under a
// temporary name beside the target and renamed at the end: a failed or
// cancelled export leaves nothing under the chosen name (an older file of
// that name stays as it was).
#include <QString>
#include <QStringList>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace qir::grid {

class GridView;

enum class ExportFormat { Xlsx, Html, Text, Xml, Csv };
QString exportExtension(ExportFormat f); // "xlsx", "html", "txt", "xml", "csv"
QString exportFormatTitle(ExportFormat f); // "Excel", "Html", "Txt", "Xml", "Csv"

class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& m) : std::runtime_error(m.toStdString()), m_msg(m) {}
    QString message() const { return m_msg; }

private:
    QString m_msg;
};

class GridExporter {
public:
    // `expanded`: every group with its rows; otherwise groups as the grid
    // shows them (collapsed groups as their group row only).
    GridExporter(const GridView& grid, ExportFormat format, bool expanded = true);

    // Writes the file (any thread). Throws ExportError.
    void write(const QString& fileName);
    void cancel() { m_cancel = true; }
    ExportFormat format() const { return m_format; }
    int plannedRows() const { return int(m_plan.size()); }

    struct Item {
        enum Kind { Data, Group, GroupFooter } kind;
        int index; // grid data row or group
        int level;
    };

private:
    void writeXlsx(const QString& path);
    void writeHtml(const QString& path);
    void writeText(const QString& path, bool csv);
    void writeXml(const QString& path);
    void checkCancel() const;
    void planGroup(int g, bool expanded);

    const GridView& m_grid;
    ExportFormat m_format;
    QList<int> m_cols;
    std::vector<Item> m_plan;
    bool m_hasFooter = false;
    int m_depth = 0;
    std::atomic<bool> m_cancel{false};
};

// Runs `exporter.write(fileName)` on a worker thread while the calling
// thread keeps processing events (painting, the busy bar). Rethrows the
// worker's error.
void runExportInBackground(GridExporter& exporter, const QString& fileName);

} // namespace qir::grid
