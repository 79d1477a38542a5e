/*
 * Prints bar-code and shelf labels for the articles of a goods receipt. One window loads the
 * articles into memory, where the operator ticks them and changes quantities; they then go to a
 * local report, as ZPL straight to a printer, or one by one to the report server when no printer
 * is filled in. The other window keeps its list in a database table under the session's key, and
 * the report server finds the rows by that key, so edits must be posted before printing. The
 * receipt is set first, because showing a window is what loads its rows.
 */
#include "stock/nir/Labels.h"
#include "stock/nir/PreturiRetail.h"
#include "stock/nir/ReceiptService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace qir {

namespace {

// The limit for one wait, in milliseconds: connecting, each write and the disconnect have 5
// seconds apiece. The waits block the calling thread.
constexpr int kTimeoutMs = 5000;

} // namespace

// ----------------------------------------------------------------- pure parts

Decimal priceWithVat(const Decimal& price, const Decimal& vat) {
    // Dividing by 100 moves the decimal point two places, so two more digits of scale keep the
    // quotient exact and the rounding happens once, at the end. 1.50 with 19% VAT: 1.50 x 119 =
    // 178.50, divided 1.785, rounded half up 1.79.
    const Decimal product = price * (Decimal(100) + vat);
    return Decimal::divide(product, Decimal(100), product.scale() + 2).rounded(2, Decimal::Rounding::HalfUp);
}

// One row per printed label: ticked articles wanting 3 and 2 copies give five rows with ids 1 to
// 5, and a quantity of 0 or less gives none. The values follow the field order of m_codBare, since
// the rows carry no names.
std::vector<std::vector<Value>> barcodeReportRows(const QList<LabelSourceRow>& rows) {
    std::vector<std::vector<Value>> out;
    int id = 0;
    for (const LabelSourceRow& r : rows) {
        if (!r.print) continue;
        for (int i = 0; i < r.copies; ++i)
            out.push_back({Value(++id), Value(r.articol), Value(r.codBare), Value(r.pretRaft),
                           Value(priceWithVat(r.pretRaft, r.procTva)), Value(r.um)});
    }
    return out;
}

std::vector<std::vector<Value>> shelfLabelReportRows(const QList<LabelSourceRow>& rows) {
    std::vector<std::vector<Value>> out;
    // The six values of one label, in the order of the fields declared for m_eticheta; a change
    // here needs the same change there.
    auto six = [](const LabelSourceRow& r) {
        return std::vector<Value>{Value(r.articol),
                                  Value(r.codBare),
                                  Value(r.codArt),
                                  Value(r.pretRaft),
                                  Value(priceWithVat(r.pretRaft, r.procTva)),
                                  Value(r.um)};
    };
    // Numbers the report rows, not the articles, as a row carries two labels side by side. Five
    // articles, all ticked, give the ids 1, 2 and 3.
    int id = 0;
    for (int i = 0; i < rows.size();) {
        if (!rows.at(i).print) {
            ++i;
            continue;
        }
        std::vector<Value> row{Value(++id)};
        const auto first = six(rows.at(i));
        row.insert(row.end(), first.begin(), first.end());
        if (i + 1 < rows.size()) {
            const auto second = six(rows.at(i + 1));
            row.insert(row.end(), second.begin(), second.end());
            i += 2;
        } else {
            // Without a neighbour the right half is filled with empty values, so the row still has
            // its 13 columns: the id and twice six.
            row.resize(13);
            i += 1;
        }
        out.push_back(std::move(row));
    }
    return out;
}

// '^' and '~' start commands in ZPL and '_' is the escape chosen by ^FH_, so the three are sent as
// an underscore and their hexadecimal code: "A^B" becomes "A_5EB". Line breaks turn into spaces,
// which keeps the words on either side apart. The result is only right in a field opened with
// ^FH_.
QString zplFieldData(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('^') || c == QLatin1Char('~') || c == QLatin1Char('_'))
            out += QStringLiteral("_%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

namespace {
// ^FH_ makes "_" the escape of the next field; ^CI28: UTF-8 text
QString field(int x, int y, const QString& font, const QString& text, int width = 0, int lines = 1) {
    // Places one text at x, y in printer dots. With a width the text is centred in a block of that
    // width and wraps to at most the given number of lines; with width 0 there is no block and it
    // simply runs on from x.
    QString s = QStringLiteral("^FO%1,%2%3").arg(x).arg(y).arg(font);
    if (width > 0) s += QStringLiteral("^FB%1,%2,0,C,0").arg(width).arg(lines);
    return s + QStringLiteral("^FH_^FD") + zplFieldData(text) + QStringLiteral("^FS\n");
}
// A Code 128 symbol with narrow bars two dots wide; `text` asks for the readable digits under it.
// The last two texts are put in by a single arg call, so a "%1" inside the code is not taken for a
// place to fill.
QString barcode(int x, int y, int height, const QString& code, bool text) {
    return QStringLiteral("^FO%1,%2^BY2^BCN,%3,%4,N,N^FH_^FD%5^FS\n")
        .arg(x)
        .arg(y)
        .arg(height)
        .arg(text ? QStringLiteral("Y") : QStringLiteral("N"), zplFieldData(code));
}
// Two decimals with a decimal comma, for print only: 1.785 becomes "1,79".
QString money(const Decimal& d) {
    QString s = d.rounded(2, Decimal::Rounding::HalfUp).toString();
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace

// The label is 400 by 240 dots, and the y positions leave each part its room: two lines of name
// from 10, the price with VAT from 70, the code and the price without VAT at 135, the bars from
// 165 to 215. Moving one part means checking the next.
QByteArray zplShelfLabel(const LabelSourceRow& r, int copies) {
    QString z = QStringLiteral("^XA\n^CI28\n^PW400\n^LL240\n");
    z += field(10, 10, QStringLiteral("^A0N,24,24"), r.articol, 380, 2);
    z += field(10, 70, QStringLiteral("^A0N,56,56"),
               money(priceWithVat(r.pretRaft, r.procTva)) + QStringLiteral(" lei"), 380, 1);
    z += field(10, 135, QStringLiteral("^A0N,20,20"),
               QStringLiteral("Cod: %1  lei/%2  fara TVA: %3").arg(r.codArt, r.um, money(r.pretRaft)));
    // An article without a bar code still gets its shelf label, just without the bars.
    if (!r.codBare.isEmpty()) z += barcode(60, 165, 50, r.codBare, false);
    // ^PQ makes the printer repeat the label, so the text is sent once whatever the number of
    // copies. A number below 1 is raised to 1.
    z += QStringLiteral("^PQ%1\n^XZ\n").arg(std::max(1, copies));
    return z.toUtf8();
}

// A lower label, 200 dots high: the name above, then bars 80 dots high with their digits beneath.
QByteArray zplBarcodeLabel(const LabelSourceRow& r, int copies) {
    QString z = QStringLiteral("^XA\n^CI28\n^PW400\n^LL200\n");
    z += field(10, 10, QStringLiteral("^A0N,22,22"), r.articol, 380, 2);
    z += barcode(40, 70, 80, r.codBare, true);
    z += QStringLiteral("^PQ%1\n^XZ\n").arg(std::max(1, copies));
    return z.toUtf8();
}

// Takes either host:port or the path of a file or device. "zebra1:9100" goes over the network; a
// text holding '/', or whose part after the last ':' is not a port from 1 to 65535, is opened as a
// file. A drive letter's colon therefore does no harm, as a path and not a number follows it.
// Failures are thrown as UserError with the system's reason.
void sendToLabelPrinter(const QString& target, const QByteArray& data) {
    const QString t = target.trimmed();
    if (t.isEmpty()) throw UserError(QStringLiteral("Completati imprimanta ZEBRA (adresa:port sau fisier)!"));
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    bool isPort = false;
    const int port = colon > 0 ? t.mid(colon + 1).toInt(&isPort) : 0;
    if (isPort && port > 0 && port < 65536 && !t.contains(QLatin1Char('/'))) {
        QTcpSocket s;
        s.connectToHost(t.left(colon), quint16(port));
        if (!s.waitForConnected(kTimeoutMs))
            throw UserError(QStringLiteral("Imprimanta ZEBRA %1 nu raspunde: %2").arg(t, s.errorString()));
        qint64 done = 0;
        // write may take only part of the data, so the loop goes on from `done` until the socket
        // has accepted the whole job.
        while (done < data.size()) {
            const qint64 n = s.write(data.constData() + done, data.size() - done);
            if (n < 0 || !s.waitForBytesWritten(kTimeoutMs))
                throw UserError(QStringLiteral("Listarea pe imprimanta ZEBRA %1 a esuat: %2").arg(t, s.errorString()));
            done += n;
        }
        // The socket is destroyed on return, which would drop data still in its buffer.
        // disconnectFromHost lets the pending bytes go out first, and the wait gives it time to do
        // so. If the socket is already unconnected there is nothing to wait for.
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(kTimeoutMs);
        return;
    }
    // Opened for appending, so jobs sent to an ordinary file follow one another instead of
    // replacing the previous one.
    QFile f(t);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(data) != data.size())
        throw UserError(QStringLiteral("Listarea pe imprimanta ZEBRA %1 a esuat: %2").arg(t, f.errorString()));
}

// ----------------------------------------------------------------- window

TNirLabelList::TNirLabelList(const QString& name) : Form(name) {
    setWindowTitle(QStringLiteral("Listare coduri de bare"));
    setTranslated(false);
    // The three datasets have no connection: they live in memory and are filled by loadRows. Ticks
    // and quantities changed here are therefore not written to the database.
    m_ds = new Dataset(nullptr, this);
    m_ds->setObjectName(QStringLiteral("dsCbNir"));
    const struct {
        const char* f;
        FieldType t;
    } fields[] = {{"articol", FieldType::Text},      {"cod_bare", FieldType::Text},      {"cod_art", FieldType::Text},
                  {"nr_buc_dorite", FieldType::Int}, {"da_nu_listare", FieldType::Bool}, {"adaos", FieldType::Decimal},
                  {"pret_raft", FieldType::Decimal}, {"proc_tva", FieldType::Decimal},   {"um", FieldType::Text},
                  {"pret", FieldType::Decimal}};
    // Rows are loaded as plain lists of values, so this order must match the columns that
    // labelSource returns.
    for (const auto& f : fields) m_ds->addField(QString::fromLatin1(f.f), f.t);
    m_codBare = new Dataset(nullptr, this);
    m_codBare->setObjectName(QStringLiteral("dsCod_bare"));
    // The same order as the values built by barcodeReportRows.
    for (const auto& [f, t] : std::vector<std::pair<const char*, FieldType>>{{"id", FieldType::Int},
                                                                             {"articol", FieldType::Text},
                                                                             {"cod_bare", FieldType::Text},
                                                                             {"pret", FieldType::Decimal},
                                                                             {"pret_cu_tva", FieldType::Decimal},
                                                                             {"um", FieldType::Text}})
        m_codBare->addField(QString::fromLatin1(f), t);
    m_eticheta = new Dataset(nullptr, this);
    m_eticheta->setObjectName(QStringLiteral("dsEticheta"));
    m_eticheta->addField(QStringLiteral("id"), FieldType::Int);
    // Two passes over the same six names, the second with a "2" at the end, describe the left and
    // right label of a row: articol and articol2, pret and pret2. With the id this makes the 13
    // columns of shelfLabelReportRows.
    for (const char* suffix : {"", "2"})
        for (const auto& [f, t] : std::vector<std::pair<const char*, FieldType>>{{"articol", FieldType::Text},
                                                                                 {"cod_bare", FieldType::Text},
                                                                                 {"cod_art", FieldType::Text},
                                                                                 {"pret", FieldType::Decimal},
                                                                                 {"pret_cu_tva", FieldType::Decimal},
                                                                                 {"um", FieldType::Text}})
            m_eticheta->addField(QString::fromLatin1(f) + QString::fromLatin1(suffix), t);

    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridCbNir"));
    m_grid->setDataset(m_ds, false);
    grid::GridView& g = m_grid->grid();
    const struct {
        const char* f;
        const char* c;
        bool ro;
    } cols[] = {{"articol", "Articol", true},
                {"cod_bare", "CodBare", true},
                {"nr_buc_dorite", "NrBucDorite", false},
                {"da_nu_listare", "DaNuListare", false},
                {"adaos", "Adaos", true},
                {"pret_raft", "PretRaftFaraTVA", false}};
    for (const auto& c : cols) {
        grid::GridColumn& col = g.addColumn(QString::fromLatin1(c.f), QString::fromLatin1(c.c));
        col.readOnly = c.ro;
    }
    g.column(QStringLiteral("da_nu_listare"))->kind = grid::ColumnKind::Check;
    g.column(QStringLiteral("pret_raft"))->displayFormat = QStringLiteral("#,##0.0000");
    g.column(QStringLiteral("articol"))->width = 160;
    g.column(QStringLiteral("cod_bare"))->width = 120; // a whole EAN-13
    // Kind, format and widths are written straight into the columns, so the view is told once,
    // after the last of them.
    emit g.columnsChanged();
    m_grid->setFilterRowVisible(true);
    m_grid->setAppendAllowed(false);
    root->addWidget(m_grid, 1);

    // the local prints, then the Zebra options and prints, each a row
    auto row = [root] {
        auto* r = new QHBoxLayout;
        root->addLayout(r);
        return r;
    };
    auto add = [this](QHBoxLayout* bar, const QString& caption, std::function<void()> f) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        // The button may not shrink below its caption, which would otherwise be cut in a narrow
        // window.
        b->setMinimumWidth(b->sizeHint().width());
        connect(b, &QPushButton::clicked, this, [f] { runGuarded(f); });
        bar->addWidget(b);
    };
    QHBoxLayout* local = row();
    add(local, QStringLiteral("Listeaza CB"), [this] { printBarcodesLocal(); });
    add(local, QStringLiteral("Listeaza Eticheta"), [this] { printShelfLabelsLocal(); });
    add(local, QStringLiteral("Intrari/ModifPret"), [this] { modifPret(); });
    add(local, QStringLiteral("Selecteaza tot"), [this] { selectAll(true); });
    add(local, QStringLiteral("Deselecteaza tot"), [this] { selectAll(false); });
    // kept under its designer caption, as operators know it: ticks every article
    add(local, QStringLiteral("cxButton6"), [this] { selectAll(true); });
    local->addStretch();

    QHBoxLayout* opts = row();
    opts->addWidget(new QLabel(QStringLiteral(" Alegeti raportul pentru ZEBRA "), this));
    m_template = new QComboBox(this);
    m_template->setObjectName(QStringLiteral("cbRaportZebra"));
    m_template->setMinimumContentsLength(16);
    opts->addWidget(m_template);
    opts->addWidget(new QLabel(QStringLiteral(" Nr exemplare "), this));
    m_copies = new QLineEdit(QStringLiteral("1"), this);
    m_copies->setObjectName(QStringLiteral("edNrExemplare"));
    m_copies->setMaximumWidth(60);
    opts->addWidget(m_copies);
    opts->addWidget(new QLabel(QStringLiteral("Secunde intre listari"), this));
    m_pause = new QSpinBox(this);
    m_pause->setObjectName(QStringLiteral("seSecundeIntreListari"));
    // Seconds; printByArticle multiplies them by 1000 for its pause after each article. 0 prints
    // without a pause.
    m_pause->setRange(0, 5);
    m_pause->setValue(3);
    opts->addWidget(m_pause);
    opts->addStretch();

    QHBoxLayout* zebra = row();
    add(zebra, QStringLiteral("Print eticheta ZEBRA"), [this] { printZebraLabels(); });
    add(zebra, QStringLiteral("Print cod bare ZEBRA"), [this] { printZebraBarcodes(); });
    add(zebra, QStringLiteral("Test ZEBRA"), [this] { testZebra(); });
    zebra->addWidget(new QLabel(QStringLiteral("Imprimanta ZEBRA"), this));
    m_printer = new QLineEdit(this);
    m_printer->setObjectName(QStringLiteral("edImprimantaZebra"));
    m_printer->setPlaceholderText(QStringLiteral("direct: adresa:9100 sau fisier"));
    m_printer->setMinimumWidth(200);
    // The environment variable, when set, wins over the remembered printer. printerTarget stores
    // whatever the box holds, so a value from the environment is remembered too once something is
    // printed.
    m_printer->setText(
        qEnvironmentVariable("QIR_ZEBRA_PRINTER", QSettings().value(QStringLiteral("Zebra/Printer")).toString()));
    zebra->addWidget(m_printer, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStareListare"));
    root->addWidget(m_status);
    fillTemplates();
}

void TNirLabelList::fillTemplates() {
    Connection* c = roleConnection(ConnectionRole::PgConn);
    // Does nothing without a connection or once the list is filled, so it can be called at each
    // showing and the operator's choice of template is kept.
    if (!c || m_template->count() > 0) return;
    m_template->addItems(ReceiptService(*c).labelTemplates());
    m_template->setCurrentIndex(m_template->count() > 0 ? 0 : -1);
}

QString TNirLabelList::statusText() const { return m_status->text(); }

// Only stores the receipt; the rows are read by FormShow. It has to be called before the window is
// shown.
void TNirLabelList::setReceipt(const DocumentKey& k, const QString& workPoint) {
    m_key = k;
    m_workPoint = workPoint;
}

void TNirLabelList::FormShow() {
    fillTemplates(); // a window made before the connection was open
    m_status->clear();
    if (m_key.nrDoc.isEmpty()) return;
    BusyCursor busy;
    // The new rows are fetched before the old ones are closed, so a database error here leaves the
    // list as it was.
    std::vector<std::vector<Value>> rows =
        ReceiptService(*roleConnection(ConnectionRole::PgConn)).labelSource(m_key, m_workPoint);
    m_ds->close();
    m_ds->loadRows(std::move(rows));
}

void TNirLabelList::FormClose() { m_ds->close(); }

QList<LabelSourceRow> TNirLabelList::rows(bool visibleOnly) const {
    // A cell still being edited is posted first, so that a tick or quantity just entered counts in
    // the print.
    if (m_ds->isEditing()) m_ds->post();
    QList<LabelSourceRow> out;
    // Builds a row through a getter, so the filtered and the full reading share one list of field
    // names.
    auto make = [](auto get) {
        LabelSourceRow l;
        l.articol = get("articol").asString();
        l.codBare = get("cod_bare").asString();
        l.codArt = get("cod_art").asString();
        l.um = get("um").asString();
        l.copies = get("nr_buc_dorite").asInt();
        l.print = get("da_nu_listare").asBool();
        l.pretRaft = get("pret_raft").asDecimal();
        l.procTva = get("proc_tva").asDecimal();
        return l;
    };
    if (visibleOnly) {
        const grid::GridView& g = m_grid->grid();
        // Goes through the grid's rows and translates each to its place in the dataset, since a
        // filter makes the two numberings differ.
        for (int r = 0; r < g.rowCount(); ++r) {
            const int i = g.datasetRow(r);
            out << make([&](const char* f) { return m_ds->valueAt(i, QString::fromLatin1(f)); });
        }
        return out;
    }
    for (int i = 0; i < m_ds->recordCount(); ++i)
        out << make([&](const char* f) { return m_ds->valueAt(i, QString::fromLatin1(f)); });
    return out;
}

void TNirLabelList::selectAll(bool on) {
    if (!m_ds->isActive()) return;
    if (m_ds->isEditing()) m_ds->post();
    // Each row has to become the current one to be edited, so afterwards the current row is the
    // last. The loop goes by the dataset, which means rows hidden by the grid's filter are changed
    // as well.
    for (int i = 0; i < m_ds->recordCount(); ++i) {
        m_ds->moveTo(i);
        m_ds->edit();
        m_ds->setValue(QStringLiteral("da_nu_listare"), on);
        m_ds->post();
    }
}

void TNirLabelList::runLocal(const QString& report, Dataset& data) {
    // A runner that has been set takes the report's name and data in place of the preview, and no
    // report project is loaded then.
    if (TNirLabelList::reportRunner()) {
        TNirLabelList::reportRunner()(report, data);
        return;
    }
    const report::ReportProject project = report::loadProject(QStringLiteral("Rv_NirCod_Bare"));
    report::ReportData d;
    // The data is bound under the dataset's object name, so "dsCod_bare" and "dsEticheta" from the
    // constructor are the names the reports know. Renaming a dataset breaks its report.
    d.bind(data.objectName(), &data);
    report::ReportPreview::show(project.report(report), d, this);
}

// The report's dataset is emptied and built again from the current ticks and quantities at each
// print.
void TNirLabelList::printBarcodesLocal() {
    m_codBare->close();
    m_codBare->loadRows(barcodeReportRows(rows()));
    runLocal(QStringLiteral("Cod_Bare"), *m_codBare);
}

void TNirLabelList::printShelfLabelsLocal() {
    m_eticheta->close();
    m_eticheta->loadRows(shelfLabelReportRows(rows()));
    runLocal(QStringLiteral("Eticheta"), *m_eticheta);
}

QString TNirLabelList::printerTarget() const {
    // remembered, empty too: an emptied box goes back to the report server
    const QString t = m_printer->text().trimmed();
    if (QSettings().value(QStringLiteral("Zebra/Printer")).toString() != t)
        QSettings().setValue(QStringLiteral("Zebra/Printer"), t);
    return t;
}

// Blanks around the number are accepted; an empty box, a text, 0 or a negative number is refused
// with the text as typed.
int TNirLabelList::copiesWanted() const {
    bool ok = false;
    const int copies = m_copies->text().trimmed().toInt(&ok);
    if (!ok || copies < 1)
        throw UserError(QStringLiteral("\"%1\" nu este un numar de exemplare valid!").arg(m_copies->text()));
    return copies;
}

QList<LabelSourceRow> TNirLabelList::articlesToPrint() const {
    const grid::GridFilter& f = m_grid->grid().filter();
    QList<LabelSourceRow> out;
    // With a filter in use only the articles seen in the grid are printed, and of these only the
    // ticked ones. Without one the whole list is taken.
    for (const LabelSourceRow& r : rows(f.isActive() && !f.isEmpty()))
        if (r.print) out << r;
    return out;
}

// The condition goes to the report server as text, so quotes in the name are doubled: the article
// D'OR gives " where articol = 'D''OR' ". Without that the name would end at its own apostrophe.
QString TNirLabelList::articleCondition(const QString& articol) {
    QString a = articol;
    a.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(" where articol = '%1' ").arg(a);
}

namespace {
// One printer job of the rows' labels, `copiesOf` each (a row of none is
// left out), sent when it holds any; then `closing`. The number of labels.
int sendLabels(const QString& target, const QList<LabelSourceRow>& rows, QByteArray (*zpl)(const LabelSourceRow&, int),
               const std::function<int(const LabelSourceRow&)>& copiesOf, const QString& closing) {
    // The labels are gathered into one job so that the printer is opened once, not once per
    // article.
    QByteArray job;
    int n = 0;
    for (const LabelSourceRow& r : rows) {
        const int copies = copiesOf(r);
        if (copies <= 0) continue;
        job += zpl(r, copies);
        n += copies;
    }
    if (n > 0) {
        BusyCursor busy;
        sendToLabelPrinter(target, job);
    }
    // Shown also when no label was ticked and nothing was sent. When the sending fails, the
    // exception leaves before this line.
    dialogs().message(closing);
    return n;
}
} // namespace

// Asks the report server for one report per article and returns how many articles went through,
// not how many labels. The rows were copied out of the grid beforehand, so edits made during the
// pauses do not change the run. The busy cursor ends with the try block, before a message appears.
int TNirLabelList::printByArticle(const QList<LabelSourceRow>& rows, const QString& report, const QString& saying,
                                  int copies, const QString& closing) {
    QString failure;
    int printed = 0;
    try {
        BusyCursor busy;
        TfrmProcedures& procedures = ensureFrmProcedures(session());
        for (const LabelSourceRow& r : rows) {
            const QString where = articleCondition(r.articol);
            m_status->setText(saying + where);
            failure = procedures.printRaportDoiParam(report, where, report, report, QStringLiteral("Print"), copies);
            // printRaportDoiParam returns the error text, empty when it went well. The first
            // failure ends the run; it is not counted, and the articles after it are not tried.
            if (!failure.isEmpty()) break;
            ++printed;
            pauseKeepingInterfaceAlive(m_pause->value() * 1000);
        }
    } catch (...) {
        // the report server refused: the closing text first, then its error
        dialogs().message(closing);
        throw;
    }
    // The closing text comes first on this path as well, and a failure's text follows it.
    dialogs().message(closing);
    if (!failure.isEmpty()) dialogs().error(failure);
    return printed;
}

// The number in the copies box applies to each article here, and the articles' own quantities are
// not used. With 3 ticked articles and 2 copies, the direct path returns 6 labels, while the
// report server path returns 3 articles.
int TNirLabelList::printZebraLabels() {
    const int copies = copiesWanted();
    // An empty printer box chooses the report server, which needs a template name; with no
    // template nothing is printed and 0 is returned.
    if (printerTarget().isEmpty()) {
        if (m_template->currentText().isEmpty()) {
            dialogs().message(QStringLiteral("Nu aveti niciun tipizat pentru raport!"));
            return 0;
        }
        return printByArticle(articlesToPrint(), m_template->currentText(), QStringLiteral("Se listeaza eticheta "),
                              copies, QStringLiteral("S-au listat etichetele!"));
    }
    return sendLabels(
        printerTarget(), articlesToPrint(), zplShelfLabel, [copies](const LabelSourceRow&) { return copies; },
        QStringLiteral("S-au listat etichetele!"));
}

int TNirLabelList::printZebraBarcodes() {
    copiesWanted(); // a copies value that is not a number stops before any print
    if (printerTarget().isEmpty()) {
        // The report's name comes from the table of templates, and exactly one active entry must
        // be found: with none there is nothing to run, with several no way to choose.
        const QList<TipizatAles> templates = TfrmAlegeTipizat::tipizate(QStringLiteral("CodBareArt"), false);
        if (templates.size() != 1)
            throw UserError(
                QStringLiteral("In tabela raport_tipizate trebuie sa aveti un singur raport activ cu numele CodBareArt"));
        return printByArticle(articlesToPrint(), templates.first().r_java_service,
                              QStringLiteral("Se listeaza codul de bare "), 1,
                              QStringLiteral("S-au listat codurile de bare!"));
    }
    // Here the quantity of each row decides how many labels it gets; a row with 0 is left out by
    // sendLabels.
    return sendLabels(
        printerTarget(), articlesToPrint(), zplBarcodeLabel, [](const LabelSourceRow& r) { return r.copies; },
        QStringLiteral("S-au listat codurile de bare!"));
}

void TNirLabelList::testZebra() {
    if (m_key.nrDoc.isEmpty()) return;
    BusyCursor busy;
    ReceiptService svc(*roleConnection(ConnectionRole::PgConn));
    // The report reads its rows from the database and not from this window, so the session's list
    // is written first. It is built from the receipt itself, which means ticks made in this grid
    // do not count. "Open" is passed here where the real prints pass "Print".
    svc.rebuildList(ReceiptService::LabelList::Labels, m_key, m_workPoint);
    const QString rpt = QStringLiteral("rNirEtichetaZebra");
    const QString failure = ensureFrmProcedures(session()).printRaportDoiParam(
        rpt, sessionListCondition(svc.sessionKey()), rpt, rpt, QStringLiteral("Open"), 1);
    if (!failure.isEmpty()) dialogs().message(failure, MessageKind::Error);
}

ModifPretOutcome TNirLabelList::modifPret() {
    if (m_ds->isEditing()) m_ds->post();
    // The central office is answered without asking the database: it has no price policy of its
    // own. For other work points the answer may also be missing, and modifPretOutcome then decides
    // with the empty value.
    const std::optional<bool> own =
        m_workPoint == kSediulCentral
            ? std::optional<bool>(false)
            : ReceiptService(*roleConnection(ConnectionRole::PgConn)).workPointOwnPricePolicy(m_workPoint);
    const ModifPretOutcome o = modifPretOutcome(m_workPoint, own, profile().gDaNuAccesLaPoliticaPret);
    switch (o) {
        case ModifPretOutcome::OwnPricePolicy:
            dialogs().message(kTextPoliticaPunctLucru);
            break;
        case ModifPretOutcome::NoRight:
            dialogs().message(kTextFaraDrepturiPolitica);
            break;
        case ModifPretOutcome::OpenWindow: {
            // The price window works on the current article, so without a row there is nothing to
            // hand over; the outcome is still returned as OpenWindow.
            if (!m_ds->isActive() || m_ds->isEmpty()) break;
            auto& w = form<TfrmNir_PreturiRetail>();
            w.setHandover({m_ds->value(QStringLiteral("articol")).asString(),
                           m_ds->value(QStringLiteral("pret_raft")).asDecimal(),
                           m_ds->value(QStringLiteral("pret")).asDecimal(), [this] {
                               // Remembered before FormShow, which replaces the rows and with them
                               // the current position; locate then returns to the article whose
                               // price was worked on.
                               const Value art = m_ds->value(QStringLiteral("articol"));
                               FormShow();
                               m_ds->locate(QStringLiteral("articol"), art);
                           }});
            w.showModal();
            break;
        }
    }
    return o;
}

// ----------------------------------------------------------------- the report server's lists

QString sessionListCondition(const QString& sessionKey) {
    // The key is put into the condition as text, hence the doubled quotes, as in articleCondition.
    QString key = sessionKey;
    key.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(" where session_key = '%1' ").arg(key);
}

// One form serves both lists; the kind picks the table, its key, the columns and the report.
// Unlike TNirLabelList, the rows here are those of a database table, so edits are saved to it.
TNirZebraList::TNirZebraList(const QString& name, Kind kind) : Form(name), m_kind(kind) {
    setWindowTitle(kind == Kind::Labels ? QStringLiteral("Listare etichete ZEBRA")
                                        : QStringLiteral("Listare coduri de bare ZEBRA"));
    setTranslated(false);
    const bool barcodes = kind == Kind::Barcodes;
    const QString table = barcodes ? QStringLiteral("codbare_list") : QStringLiteral("eticheta_list");
    // Restricted to this session's rows, because the table holds the lists of other sessions too.
    // Only the fixed table and order names above are put into the text.
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn),
                       QStringLiteral("select * from %1 where session_key = qir_session_key() order by %2")
                           .arg(table, barcodes ? QStringLiteral("scv, copie") : QStringLiteral("articol")),
                       this);
    m_ds->setObjectName(barcodes ? QStringLiteral("dsCodBareList") : QStringLiteral("dsEtichetaList"));
    // The key that finds a row again when an edit is saved. In the bar-code list a receipt line
    // can stand several times, told apart by copie; in the shelf-label list an article stands once
    // per session.
    m_ds->setUpdateTable(table, barcodes ? QStringList{QStringLiteral("session_key"), QStringLiteral("data_doc"),
                                                       QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                                                       QStringLiteral("scv"), QStringLiteral("copie")}
                                         : QStringList{QStringLiteral("session_key"), QStringLiteral("articol")});
    watchDataset(m_ds);

    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(barcodes ? QStringLiteral("gridCodBareList") : QStringLiteral("gridEtichetaList"));
    m_grid->setDataset(m_ds, false);
    grid::GridView& g = m_grid->grid();
    if (barcodes) g.addColumn(QStringLiteral("scv"), QStringLiteral("Scv")).readOnly = true; // the line's number
    g.addColumn(QStringLiteral("articol"), QStringLiteral("Articol"));
    g.addColumn(QStringLiteral("cod_bare"), QStringLiteral("CodBare"));
    g.addColumn(QStringLiteral("nr_buc_dorite"), QStringLiteral("NrBucDorite"));
    g.addColumn(QStringLiteral("da_nu_listare"), QStringLiteral("Listare")).kind = grid::ColumnKind::Check;
    if (barcodes) {
        g.addColumn(QStringLiteral("pret_raft"), QStringLiteral("PretRaft"));
        g.addColumn(QStringLiteral("adaos"), QStringLiteral("Adaos"));
    } else {
        g.addColumn(QStringLiteral("adaos"), QStringLiteral("Adaos"));
        g.addColumn(QStringLiteral("pret_raft"), QStringLiteral("PretRaft"));
    }
    emit g.columnsChanged();
    m_grid->setAppendAllowed(false);
    root->addWidget(m_grid, 1);

    auto* bar = new QHBoxLayout;
    auto add = [this, bar](const QString& caption, std::function<void()> f) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [f] { runGuarded(f); });
        bar->addWidget(b);
    };
    add(barcodes ? QStringLiteral("Print coduri bare ZEBRA") : QStringLiteral("Print eticheta ZEBRA"), [this] {
        const QString failure = print();
        if (!failure.isEmpty()) dialogs().message(failure, MessageKind::Error);
    });
    add(QStringLiteral("Selecteaza tot"), [this] { selectAll(true); });
    add(QStringLiteral("Deselecteaza tot"), [this] { selectAll(false); });
    bar->addStretch();
    root->addLayout(bar);
}

QString TNirZebraList::reportName() const {
    return m_kind == Kind::Barcodes ? QStringLiteral("rNirCodBareZebra") : QStringLiteral("rNirEtichetaZebra");
}

void TNirZebraList::showOn(const DocumentKey& k, const QString& workPoint) {
    m_key = k;
    m_workPoint = workPoint;
    if (isVisible()) rebuild(); // otherwise the showing rebuilds it
    showForm();
}

// Writes the session's list anew from the receipt and reads it back over the connection of the
// same role, so the session key matches. Ticks and quantities changed earlier in the list are
// lost.
void TNirZebraList::rebuild() {
    if (m_ds->isEditing()) m_ds->cancel(); // the rows it edited are replaced
    // Closed before the key is looked at, so without a receipt the grid is empty instead of
    // showing an earlier one's rows.
    m_ds->close();
    if (m_key.nrDoc.isEmpty()) return;
    BusyCursor busy;
    ReceiptService(*roleConnection(ConnectionRole::PgConn))
        .rebuildList(m_kind == Kind::Barcodes ? ReceiptService::LabelList::Barcodes : ReceiptService::LabelList::Labels,
                     m_key, m_workPoint);
    m_ds->open();
}

void TNirZebraList::FormShow() { rebuild(); }

void TNirZebraList::FormClose() { m_ds->close(); }

// Posts the edit in progress before reading again; refreshing alone would not bring it into the
// table.
void TNirZebraList::refreshList() {
    if (!m_ds->isActive()) return;
    if (m_ds->isEditing()) m_ds->post();
    m_ds->refresh();
}

// The ticks are set in the table by one call and then read back. An open edit is posted first, so
// that it neither gets lost nor overwrites the new tick afterwards.
void TNirZebraList::selectAll(bool on) {
    if (!m_ds->isActive()) return;
    if (m_ds->isEditing()) m_ds->post();
    ReceiptService(*roleConnection(ConnectionRole::PgConn))
        .tickList(m_kind == Kind::Barcodes ? ReceiptService::LabelList::Barcodes : ReceiptService::LabelList::Labels,
                  on);
    m_ds->refresh();
}

// Returns the error text of the report server, empty when it went well and also when the list is
// not open.
QString TNirZebraList::print() {
    if (!m_ds->isActive()) return {};
    BusyCursor busy;
    // The report reads the table, not the grid, so what the operator has just typed must be posted
    // before anything else.
    refreshList();
    ReceiptService svc(*roleConnection(ConnectionRole::PgConn));
    // The document is read from the current row, so an empty list skips this step. Shelf labels do
    // not need it.
    if (m_kind == Kind::Barcodes && !m_ds->isEmpty()) {
        // the receipt of the current row (the list holds one receipt's rows)
        svc.multiplyBarcodes(DocumentKey{m_ds->value(QStringLiteral("data_doc")).asDate(),
                                         m_ds->asString(QStringLiteral("tip_doc")),
                                         m_ds->asString(QStringLiteral("nr_doc"))});
        m_ds->refresh(); // the grid shows the rows the report prints
    }
    // The session key is the link between this list and the report: it selects the rows that
    // rebuild wrote and the operator then changed.
    const QString rpt = reportName();
    return ensureFrmProcedures(session()).printRaportDoiParam(rpt, sessionListCondition(svc.sessionKey()), rpt, rpt,
                                                              QStringLiteral("Open"), 1);
}

QIR_REGISTER_WINDOW(TfrmNIRListareCod_bare)
QIR_REGISTER_WINDOW(TfrmNirListEticheteCBare)
QIR_REGISTER_WINDOW(TfrmNirListCoduriBare)

} // namespace qir
