/*
 * Runs four windows beside a goods receipt's editor, with their queries on the connection of the
 * pgConn role. For the scanner check the order counts: loadFile stages a file's rows, verificare
 * compares them with the document set by openOn, and a mismatch opens the window that reads the
 * differences from a temporary table of the same database session. The window of book against
 * count finds its document by bar code, then binds that document's key into its other queries.
 * Constructors only build the datasets; these open when a window is shown or pointed at a
 * document, and close with it.
 */
#include "stock/nir/FrmNIRScanari.h"
#include "stock/StockGrid.h"
#include "app/door/WindowRegistry.h"
#include "app/families/GridButtons.h"
#include "core/Connection.h"
#include "core/ConnectionRole.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/XlsxReader.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "stock/nir/ReceiptService.h"
#include "core/DocumentKeyParams.h"
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qir {

namespace {

// A click goes through runGuarded because the handlers throw UserError for whatever the operator
// must be told, and Qt does not support exceptions leaving a slot. The callback is copied into the
// connection, which ends with the parent. Auto-default is off so that Enter in a dialog does not
// press the button.
QPushButton* addButton(QWidget* parent, QBoxLayout* lay, const QString& caption, const char* name,
                       std::function<void()> f) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, parent, [f] { runGuarded(f); });
    lay->addWidget(b);
    return b;
}

// These grids show sums, joins and check results, so they are read-only; the filter row is the one
// place to type. The stretch of 1 gives the grid the height the rest of the layout leaves.
grid::GridWidget* addGrid(QWidget* parent, QBoxLayout* lay, Dataset* ds, const char* name,
                          std::initializer_list<const char*> fields) {
    auto* g = fieldGrid(parent, ds, name, fields);
    g->setReadOnly(true);
    g->setFilterRowVisible(true);
    lay->addWidget(g, 1);
    return g;
}

// The caption also makes the object name ("DataDoc" gives "edDataDoc"), so rewording a caption
// changes the name by which the box can be found.
QLineEdit* keyBox(QWidget* parent, QBoxLayout* lay, const QString& caption) {
    lay->addWidget(new QLabel(caption, parent));
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setObjectName(QStringLiteral("ed") + caption);
    lay->addWidget(e);
    return e;
}

const QString kNoFile = QStringLiteral("Nu s-a ales nici un fisier...");

} // namespace

// ----------------------------------------------------------------- the scanner file

TfrmValidareScaner_PAD::TfrmValidareScaner_PAD() : Form(QStringLiteral("frmValidareScaner_PAD")) {
    setWindowTitle(QStringLiteral("Validare scaner PAD"));
    auto* root = new QVBoxLayout(this);
    auto* keys = new QHBoxLayout;
    // The three boxes are filled by index in openOn: date, type, number.
    m_key[0] = keyBox(this, keys, QStringLiteral("DataDoc"));
    m_key[1] = keyBox(this, keys, QStringLiteral("TipDoc"));
    m_key[2] = keyBox(this, keys, QStringLiteral("NrDoc"));
    root->addLayout(keys);
    auto* bar = new QHBoxLayout;
    addButton(this, bar, QStringLiteral("Preia Fisier PAD"), "btnPreiaFisier", [this] { preiaFisierPad(); });
    addButton(this, bar, QStringLiteral("Verificare "), "btnVerificare", [this] { verificare(); });
    root->addLayout(bar);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("lblFisier"));
    root->addWidget(m_file);
}

// Takes just the document part of the reference; its line fields are ignored, which is why showOn
// can pass 0 and an empty value for them. The staged file and the label with its name are left as
// they are, since they belong to the session and not to one document.
void TfrmValidareScaner_PAD::openOn(const DocumentLineRef& ref) {
    m_nir = {ref.dataDoc, ref.tipDoc, ref.nrDoc};
    m_key[0]->setText(ref.dataDoc.toString(QStringLiteral("dd.MM.yyyy")));
    m_key[1]->setText(ref.tipDoc);
    m_key[2]->setText(ref.nrDoc);
}

void TfrmValidareScaner_PAD::showOn(const DocumentKey& nir) {
    openOn({nir.dataDoc, nir.tipDoc, nir.nrDoc, 0, {}});
    showForm();
}

namespace {
// The cells of one line of a collector's text export: separated by `sep`; a
// cell in double quotes may hold the separator (a decimal comma in a
// comma-separated file) and doubled quotes. Cells are trimmed.
QStringList splitCells(const QString& line, QChar sep) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch != QLatin1Char('"'))
                cell += ch;
            else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                cell += line.at(++i);
            else
                quoted = false;
        } else if (ch == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            // A quote opens a quoted cell only when nothing but blanks came before it; those
            // blanks are dropped. Further into a cell it is an ordinary character, so 5" pipe
            // keeps its quote.
            cell.clear();
            quoted = true;
        } else if (ch == sep) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += ch;
        }
    }
    // The last cell has no separator after it, so it is added here. A line ending in a separator
    // therefore yields one more, empty cell: "a;b;" gives three.
    cells << cell.trimmed();
    return cells;
}

// The separator of a text export: ';', else TAB, else ',' (outside quotes on
// the first line that has a cell).
QChar separatorOf(const QString& line) {
    bool quoted = false;
    bool tab = false, comma = false;
    for (const QChar ch : line) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (ch == QLatin1Char(';'))
            return ch;
        else if (ch == QLatin1Char('\t'))
            tab = true;
        else if (ch == QLatin1Char(','))
            comma = true;
    }
    // A ';' has already returned from the loop, so a decimal comma before or after it does not
    // matter. TAB wins over ',' for the same reason: a line with a TAB and the quantity 2,5 is cut
    // at the TAB. A line with none of the three falls to ';' and stays one cell.
    return tab ? QLatin1Char('\t') : comma ? QLatin1Char(',') : QLatin1Char(';');
}
} // namespace

QList<QStringList> TfrmValidareScaner_PAD::readTextFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi citit").arg(QFileInfo(path).fileName()));
    QByteArray bytes = f.readAll();
    QString text;
    if (const auto bom = QStringConverter::encodingForData(bytes);
        bom && *bom != QStringConverter::Utf8 && *bom != QStringConverter::System) {
        // a sheet saved as "Unicode text" (UTF-16 with its byte-order mark)
        QStringDecoder dec(*bom);
        text = dec.decode(bytes);
    } else {
        // UTF-8 goes first because it can fail: accented letters of a one-byte code page seldom
        // form valid UTF-8 sequences, and the decoder then reports an error. Latin-1 gives a
        // character for each byte, so it can only be the fallback. The decoding happens in the
        // assignment to text, hence hasError is asked after it.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError()) text = QString::fromLatin1(bytes); // an older terminal's code page
    }
    // A byte-order mark left in front would become part of the first cell and spoil its value.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QList<QStringList> rows;
    // Stays null until the first line that is not blank, then holds for the whole file. A later
    // line with other punctuation is not judged anew, so the columns keep their places.
    QChar sep;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (sep.isNull() && !line.trimmed().isEmpty()) sep = separatorOf(line);
        // Blank lines at the start or in the middle are kept as rows of one empty cell, so a row's
        // position still matches its line in the file. Those at the end are dropped below.
        rows << (sep.isNull() ? QStringList{line.trimmed()} : splitCells(line, sep));
    }
    while (!rows.isEmpty() && rows.last().join(QString()).isEmpty()) rows.removeLast();
    return rows;
}

long long TfrmValidareScaner_PAD::loadFile(const QString& path) {
    BusyCursor busy;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QList<QStringList> rows = (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
                                        ? xlsx::readActiveSheet(path).rows
                                        : readTextFile(path);
    // the file's first row tells how many of its cells are taken from every row
    QStringList first = rows.isEmpty() ? QStringList() : rows.first();
    while (!first.isEmpty() && first.last().isEmpty()) first.removeLast();
    long long n = 0;
    try {
        // The width goes along with the rows: a first row of six filled cells and two empty ones
        // sends 6, an empty file sends 0.
        n = ReceiptService(*roleConnection(ConnectionRole::PgConn)).stageScannerFile(rows, int(first.size()));
    } catch (const DbError& e) {
        // A database error becomes a UserError with an introduction, and the server's own text
        // stays at its end.
        throw UserError(QStringLiteral("Fisierul nu a fost incarcat, eroare : ") + e.message());
    }
    // Reached only when the staging succeeded, so after a refused file the label goes on naming
    // the one staged before.
    m_file->setText(QFileInfo(path).fileName());
    return n;
}

void TfrmValidareScaner_PAD::preiaFisierPad() {
    const QString path = dialogs().openFileName(QStringLiteral("Preia Fisier PAD"), QString(),
                                                QStringLiteral("Fisier PAD (*.xlsx *.xls *.csv *.txt)"));
    // An empty path means that the operator closed the dialog without choosing; the exception also
    // keeps the success message below from being shown.
    if (path.isEmpty()) throw UserError(kNoFile);
    loadFile(path);
    dialogs().message(QStringLiteral("Fisierul a fost incarcat!"));
}

// Needs a document from openOn or showOn and a file staged by loadFile on the same connection. The
// busy cursor lives in an inner block, so it is gone before a message or the window of differences
// appears.
void TfrmValidareScaner_PAD::verificare() {
    bool same = false;
    {
        BusyCursor busy;
        try {
            same = ReceiptService(*roleConnection(ConnectionRole::PgConn)).checkScannerFile(m_nir);
        } catch (const DbError& e) {
            throw UserError(QStringLiteral("Nu s-a facut verificarea, eroare : ") + e.message());
        }
    }
    if (same) {
        dialogs().message(QStringLiteral("Felicitari! Nu aveti nicio eroare!"));
        return;
    }
    auto& diff = form<TfrmValidareScaner_PAD_Diferente>();
    if (diff.isVisible()) diff.close(); // shown again: read again
    diff.showForm();
}

// The dataset is only prepared here and opened by FormShow, after a check has run. It must use the
// same connection as checkScannerFile, because a pg_temp table can be seen only by the session
// that made it.
TfrmValidareScaner_PAD_Diferente::TfrmValidareScaner_PAD_Diferente()
    : Form(QStringLiteral("frmValidareScaner_PAD_Diferente")) {
    setWindowTitle(QStringLiteral("Diferente validare scaner PAD"));
    // the differences the check left in the session (pgConn)
    m_ds =
        new Dataset(roleConnection(ConnectionRole::PgConn),
                    QStringLiteral("select data_doc, tip_doc, nr_doc, articol, cod_bare, cod_bare_pad, cod_ean, cant, "
                                   "cant_pad, dif_cant from pg_temp.averif_final order by articol, cod_bare_pad"),
                    this);
    m_ds->setObjectName(QStringLiteral("dsAverifFinal"));
    auto* root = new QVBoxLayout(this);
    addGrid(this, root, m_ds, "gridAverifFinal",
            {"data_doc", "tip_doc", "nr_doc", "articol", "cod_bare", "cod_bare_pad", "cod_ean", "cant", "cant_pad",
             "dif_cant"});
}

// Closing first makes each showing read the result of the latest check instead of rows kept from
// an earlier one.
void TfrmValidareScaner_PAD_Diferente::FormShow() {
    m_ds->close();
    m_ds->open();
}

void TfrmValidareScaner_PAD_Diferente::FormClose() { m_ds->close(); }

// ----------------------------------------------------------------- book against count

TfrmDocScripticFaptic::TfrmDocScripticFaptic() : Form(QStringLiteral("frmDocScripticFaptic")) {
    setWindowTitle(QStringLiteral("Scriptic - faptic"));
    Connection* c = roleConnection(ConnectionRole::PgConn);
    // The code is bound as text and cast to numeric, which holds more digits than a 64-bit
    // integer. If several documents carry the same code, the one with the latest date is taken.
    m_doc = new Dataset(c,
                        QStringLiteral("select data_doc, tip_doc, nr_doc, partener, data_anulare, data_stoc, "
                                       "cod_bare_doc from doc where cod_bare_doc = :pcod::numeric "
                                       "order by data_doc desc, tip_doc, nr_doc limit 1"),
                        this);
    m_doc->setObjectName(QStringLiteral("dsDoc"));
    // The count is kept by bar code while the receipt's lines are kept by article, so the join
    // brings the scans to articles before they are summed and compared.
    m_faptic = new Dataset(c, QStringLiteral(R"(
select a.articol, sum(i.cant) as cant
  from it_gen_inventar i
  join articol a on a.cod_bare = i.cod_bare
 where i.cod_bare_doc = :pcod::numeric
 group by a.articol
 order by a.articol)"),
                           this);
    m_faptic->setObjectName(QStringLiteral("dsFaptic"));
    m_scriptic = new Dataset(c, QStringLiteral(R"(
select p.articol, sum(p.cant) as cant
  from doc_poz p
 where p.data_doc = :pdata_doc and p.tip_doc = :ptip_doc and p.nr_doc = :pnr_doc
 group by p.articol
 order by p.articol)"),
                             this);
    m_scriptic->setObjectName(QStringLiteral("dsScriptic"));
    // The full join keeps articles found on one side only. Booked 10 and counted 7 gives 3; an
    // article counted 4 times but not booked has an empty cant_s and a difference of -4. The two
    // quantities stay null where a side is missing, and only the subtraction takes them as 0.
    m_dif = new Dataset(c, QStringLiteral(R"(
with s as (select p.articol, sum(p.cant) as cant from doc_poz p
            where p.data_doc = :pdata_doc and p.tip_doc = :ptip_doc and p.nr_doc = :pnr_doc group by p.articol),
     f as (select a.articol, sum(i.cant) as cant from it_gen_inventar i join articol a on a.cod_bare = i.cod_bare
            where i.cod_bare_doc = :pcod::numeric group by a.articol)
select coalesce(s.articol, f.articol) as articol, s.cant as cant_s, f.cant as cant_f,
       coalesce(s.cant, 0) - coalesce(f.cant, 0) as cant_s_f
  from s full join f on f.articol = s.articol
 order by 1)"),
                        this);
    m_dif->setObjectName(QStringLiteral("dsScripticFaptic"));

    auto* root = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    const char* captions[] = {"DataDoc", "TipDoc", "NrDoc", "Partener", "CodBareDoc", "DataStoc", "DataAnulare"};
    // The order of these captions must match the field list in showOnBarcode, which fills the
    // boxes by the same index.
    for (int i = 0; i < 7; ++i) m_fields[i] = keyBox(this, head, QString::fromLatin1(captions[i]));
    root->addLayout(head);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pgTabs"));
    auto tab = [&](const QString& caption, Dataset* ds, const char* name, std::initializer_list<const char*> f) {
        auto* page = new QWidget(m_tabs);
        auto* lay = new QVBoxLayout(page);
        addGrid(page, lay, ds, name, f);
        m_tabs->addTab(page, caption);
    };
    tab(QStringLiteral("Terminale mobile / inventar (faptic)"), m_faptic, "gridFaptic", {"articol", "cant"});
    tab(QStringLiteral("Pozitii Nir (scriptic)"), m_scriptic, "gridScriptic", {"articol", "cant"});
    tab(QStringLiteral("Scriptic - faptic"), m_dif, "gridScripticFaptic", {"articol", "cant_s", "cant_f", "cant_s_f"});
    root->addWidget(m_tabs, 1);
}

void TfrmDocScripticFaptic::showOnBarcode(const QString& codBareDoc) {
    const QString cod = codBareDoc.trimmed();
    auto find = [this](const QString& c) {
        m_doc->close();
        m_doc->setParam(QStringLiteral("pcod"), c);
        m_doc->open();
    };
    find(cod);
    // The search has already replaced the record in m_doc. Looking up the former code again brings
    // back the document whose boxes and grids are still on screen; m_cod itself changes only after
    // a successful search.
    if (m_doc->isEmpty()) {
        if (!m_cod.isEmpty()) find(m_cod); // the window goes on showing its document
        throw UserError(QStringLiteral("Nu s-a gasit documentul cu codul de bare = ") + cod);
    }
    m_cod = cod;
    const char* fields[] = {"data_doc", "tip_doc", "nr_doc", "partener", "cod_bare_doc", "data_stoc", "data_anulare"};
    for (int i = 0; i < 7; ++i) {
        const Value v = m_doc->value(QString::fromLatin1(fields[i]));
        // Two boxes do not take the plain text of the value: the date is written day first, and
        // the bar code is shown with the digits that were searched.
        QString t = v.asString();
        if (i == 0) t = v.asDate().toString(QStringLiteral("dd.MM.yyyy"));
        if (i == 4) t = cod;
        m_fields[i]->setText(t);
    }
    // The grids are filled before the window is shown, as this form has no FormShow of its own to
    // do it.
    reopen();
    showForm();
}

void TfrmDocScripticFaptic::reopen() {
    const DocumentKey k{m_doc->value(QStringLiteral("data_doc")).asDate(), m_doc->asString(QStringLiteral("tip_doc")),
                        m_doc->asString(QStringLiteral("nr_doc"))};
    // Each query gets only the parameters it names: the count knows the bar code, the book lines
    // know the document key, and the difference needs both.
    for (Dataset* d : {m_faptic, m_scriptic, m_dif}) {
        d->close();
        if (d != m_faptic) bindDocumentKey(*d, k, kProcDocKeyNames);
        if (d != m_scriptic) d->setParam(QStringLiteral("pcod"), m_cod);
        d->open();
    }
}

void TfrmDocScripticFaptic::FormClose() {
    for (Dataset* d : {m_doc, m_faptic, m_scriptic, m_dif}) d->close();
}

// ----------------------------------------------------------------- outsourced warehouse

TfrmReceptieDepozitExternalizat::TfrmReceptieDepozitExternalizat()
    : Form(QStringLiteral("frmReceptieDepozitExternalizat")) {
    setWindowTitle(QStringLiteral("Receptie depozit externalizat"));
    // Long texts are cut by the casts: the producer's code to 25 characters, the remark to 100.
    // The exported code is the article's cod_bare, and its cod_ean where that is null.
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), QStringLiteral(R"(
select p.scv as nr_crt, p.articol, p.cant, a.cod_art, a.cod_la_producator::varchar(25) as cod_la_producator,
       coalesce(a.cod_bare::varchar(20), a.cod_ean::varchar(20)) as cod_ean, p.lot, p.data_expirare,
       p.detaliu_articol::varchar(100) as obs, d.partener, p.nr_doc, p.tip_doc, p.data_doc
  from doc_poz p
  join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
  join articol a on a.articol = p.articol
 where p.data_doc = :pdata_doc and p.tip_doc = :ptip_doc and p.nr_doc = :pnr_doc and a.da_nu_stocabil
 order by p.scv)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsReceptieDepozitExternalizat"));
    auto* root = new QVBoxLayout(this);
    // The order of the columns here is the order in the grid that the export buttons work on.
    m_grid = addGrid(this, root, m_ds, "gridReceptie",
                     {"nr_crt", "articol", "cant", "cod_art", "cod_la_producator", "cod_ean", "lot", "data_expirare",
                      "obs", "partener", "nr_doc", "tip_doc", "data_doc"});
    auto* bar = new QHBoxLayout;
    const ExportButtons b = addExportButtons(this, bar, m_grid, QStringLiteral("lblExportString"),
                                             {QStringLiteral("Export"), QStringLiteral("&Deschide")});
    b.exportGrid->setObjectName(QStringLiteral("btnExport"));
    root->addLayout(bar);
}

// A window already on screen is read again directly, since it is not being shown anew; otherwise
// showForm leads to FormShow. The key is stored first because FormShow binds it.
void TfrmReceptieDepozitExternalizat::showOn(const DocumentKey& nir) {
    m_nir = nir;
    if (isVisible())
        FormShow();
    else
        showForm();
}

// The parameters are bound between close and open, so the rows belong to the key set last.
void TfrmReceptieDepozitExternalizat::FormShow() {
    m_ds->close();
    bindDocumentKey(*m_ds, m_nir, kProcDocKeyNames);
    m_ds->open();
}

void TfrmReceptieDepozitExternalizat::FormClose() { m_ds->close(); }

QIR_REGISTER_WINDOW(TfrmValidareScaner_PAD)
QIR_REGISTER_WINDOW(TfrmValidareScaner_PAD_Diferente)
QIR_REGISTER_WINDOW(TfrmDocScripticFaptic)
QIR_REGISTER_WINDOW(TfrmReceptieDepozitExternalizat)

} // namespace qir
