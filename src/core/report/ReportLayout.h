#pragma once
// Report projects: text files of the report folder (rpt_qir/<Project>.rpt),
// each holding one or more named reports. A report is a banded layout
// (title, page header and footer, group headers and footers by a field,
// detail, summary) of elements placed in millimetres: fixed texts with
// {expression} parts, fields (expressions with a display format), lines,
// boxes, images and bar codes. The detail band may flow in several columns
// or fill the cells of a label sheet.
//
// The file format (one statement a line, '#' starts a comment):
//
//   report Cod_Bare title="Etichete cod de bare"   # the title: the preview's and the file's (else the name)
//     page size=A4 orientation=portrait margins=10,10,10,10 font="DejaVu Sans" fontsize=9 numbers=ro
//     data dsCod_Bare                     # the data connection the detail rows come from
//     labels across=3 down=8 width=63.5 height=33.9 gapx=2.5 gapy=0 left=7.2 top=13
//     columns count=2 gap=5               # instead of labels: detail bands flow in columns
//     band groupheader by=grupa height=7 keeptogether
//       text x=0 y=1 w=100 h=5 bold "Grupa {grupa}"
//     band detail height=5 grow
//       field x=0 y=0 w=80 h=5 wrap value="den_art"
//       field x=80 y=0 w=30 h=5 align=right format=",0.00" value="cant * pret"
//       barcode x=0 y=5 w=40 h=15 type=ean13 value="cod_bare"
//     band pagefooter height=6
//       text x=0 y=0 w=190 h=5 align=center "Pagina {page()} din {pages()}"
//   end
//
// Expressions: numbers and 'texts', field names of the report's data
// connection, `conn.field` (current row of another connection), `:Param`,
// + - * / ( ), and the functions sum(e), count(), min(e), max(e) (over the
// rows of the group in a group footer, of the page in the page footer, of
// all rows elsewhere), page(), pages(), line() (the row's number in its
// group), runsum(e) (over the rows from the first to the current one: in the
// page footer, the total carried to the next page), words(amount, currency),
// format(e, 'picture'), upper(e), trim(e), iif(e, a, b) (a when e is not
// null, zero or empty), plural(n, 'document', 'documente') ("1 document",
// "3 documente", "20 de documente").
#include "core/Value.h"
#include <QColor>
#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qir {
class Dataset;
class Params;
} // namespace qir

namespace qir::report {

// A layout that cannot be read: the message names the file and the line.
class LayoutError : public std::runtime_error {
public:
    LayoutError(const QString& file, int line, const QString& what);
    QString message() const { return m_msg; }
    QString file() const { return m_file; }
    int line() const { return m_line; }

private:
    QString m_msg, m_file;
    int m_line;
};

// A failure while a report is produced (unbound connection, missing field ...).
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& m) : std::runtime_error(m.toStdString()), m_msg(m) {}
    QString message() const { return m_msg; }

private:
    QString m_msg;
};

// ---- expressions ---------------------------------------------------------

struct EvalContext;

class Expr {
public:
    virtual ~Expr() = default;
    virtual Value eval(const EvalContext& c) const = 0;
    // Visits this node and its children.
    virtual void visit(const std::function<void(Expr&)>& f) { f(*this); }
};
using ExprPtr = std::shared_ptr<Expr>;

// Parses an expression; raises std::invalid_argument with the reason.
ExprPtr parseExpression(const QString& text);
// True when the expression (or a text with {..} parts) asks for pages().
bool usesPageCount(Expr& e);

// ---- layout ----------------------------------------------------------------

enum class ElementKind { Text, Field, Line, Box, Image, Barcode };
// Auto: EAN-13 for 12 or 13 digits, EAN-8 for 7 or 8 digits, Code 128 otherwise.
enum class BarcodeType { Ean13, Ean8, Code128, Qr, Auto };
enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

struct Element {
    ElementKind kind = ElementKind::Text;
    int line = 0; // line of the layout file
    double x = 0, y = 0, w = 0, h = 0; // millimetres from the band's top-left corner
    // Text: fixed text with {expression} parts (parts[i] odd entries are expressions).
    std::vector<QString> literal; // pieces of text between the expressions
    std::vector<ExprPtr> parts; // parts.size() == literal.size() - 1
    ExprPtr value; // Field, Image (file name or bytes), Barcode
    QString format; // display format of a field
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false; // long text wraps (a text too wide for one line wraps anyway)
    QColor color = Qt::black;
    QColor fill; // boxes: invalid = no fill
    double penWidth = 0.2; // lines and boxes, millimetres
    BarcodeType barcode = BarcodeType::Ean13;
    bool barcodeText = true; // human-readable text under linear codes
    QString imageFile; // fixed image, relative to the layout folder
};

struct Band {
    BandKind kind = BandKind::Detail;
    int line = 0;
    double height = 0;
    bool grow = false; // written in layouts; every band grows to fit its texts
    bool keepTogether = false; // group header: the group starts on a new page when it would be split
    QString groupBy; // group bands: the field
    std::vector<Element> elements;
};

struct LabelSheet {
    int across = 0, down = 0; // 0 = no label sheet
    double width = 0, height = 0, gapX = 0, gapY = 0, left = 0, top = 0;
};

// How a report writes numbers: Romanian documents write "6.750.271,92"
// (thousands dot, decimal comma); a layout asks for "6,750,271.92" with
// `page ... numbers=en`.
struct NumberStyle {
    QChar thousands = u'.';
    QChar decimal = u',';
};

struct Report {
    QString name;
    QString title; // what the preview and the written file are titled (empty: the name)
    QString file; // the project file it came from
    int line = 0;
    QSizeF pageSize{210, 297}; // millimetres
    QMarginsF margins{10, 10, 10, 10};
    QFont font;
    NumberStyle numbers; // page numbers=ro (the default) or numbers=en
    QString data; // the data connection of the detail rows
    int columns = 1;
    double columnGap = 0;
    LabelSheet labels;
    std::vector<Band> bands; // in file order

    const Band* band(BandKind k) const;
    // Group headers/footers by level (outermost first, in the order of the headers).
    QStringList groupFields() const;
    const Band* groupBand(BandKind k, const QString& field) const;
    bool needsPageCount() const;
};

struct ReportProject {
    QString name; // file base name, e.g. "Rv_Retail"
    QString file;
    std::vector<Report> reports;
    const Report& report(const QString& name) const; // raises ReportError when absent
    QStringList reportNames() const;
};

// Reads a project from its text; `file` names it in messages.
ReportProject parseProject(const QString& text, const QString& file);
ReportProject loadProjectFile(const QString& path);

// The report folder: the environment variable QIR_RPT_FOLDER, else the
// setting "Reports/Folder" (QSettings), else "rpt_qir" next to the program
// (or ../share/rivizuvoz/rpt_qir), else the one of the source tree.
QString reportFolder();
void setReportFolder(const QString& folder); // stored in the setting
// Loads <report folder>/<project>.rpt.
ReportProject loadProject(const QString& project);

// ---- data ------------------------------------------------------------------

// What a run reads: the datasets by data connection name and the parameters.
// The datasets must stay unchanged while the report is produced.
struct ReportData {
    QHash<QString, const Dataset*> connections; // names compared case-insensitively
    std::vector<std::pair<QString, Value>> params;
    ReportData& bind(const QString& connection, const Dataset* ds);
    ReportData& param(const QString& name, const Value& v);
    const Dataset* connection(const QString& name) const;
    Value paramValue(const QString& name) const;
};

struct EvalContext {
    const ReportData* data = nullptr;
    const Dataset* ds = nullptr; // the detail rows
    int row = -1; // current row of ds, -1 when none
    int aggFrom = 0, aggTo = 0; // rows summed by aggregates
    int groupFirst = 0; // first row of the innermost group (line())
    int page = 1, pages = 0;
    NumberStyle numbers; // the report's
};

// Text of a value with a display format (the grid's formats), numbers with
// the separators of `style`.
QString formatValue(const Value& v, const QString& format, NumberStyle style = {});

} // namespace qir::report
