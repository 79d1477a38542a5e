/*
 * Small windows of the repair service: a dialog for a document's date and number, two pick lists,
 * and two editors of salvaged parts. The pick lists share one base that owns the dataset and a
 * read-only grid; each supplies its query and reads the chosen row from the current record. The
 * parts editors must get their line first, through setLine or setStockRow, and load the rows when
 * shown. From there the operator picks real parts, searches a recipe or issues the receipt.
 * Closing removes the parts left unchosen.
 */
#include "production/service/FrmServiceAlegeri.h"
#include "core/Today.h"
#include "production/service/FrmReteteDezasamblare.h"
#include "production/service/DisassemblyService.h"
#include "production/DocumentLookups.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Closes the window as accepted and does nothing else, so a caller reads the chosen values from
// the form afterwards.
QPushButton* okButton(Form* f) {
    auto* ok = new QPushButton(QStringLiteral("Ok"), f);
    ok->setObjectName(QStringLiteral("btnOk"));
    QObject::connect(ok, &QPushButton::clicked, f, [f] { f->done(QDialog::Accepted); });
    return ok;
}

} // namespace

// ----------------------------------------------------------------- issue dialog

TfrmEmitereDoc::TfrmEmitereDoc(QWidget* parent) : Form(QStringLiteral("frmEmitereDoc"), parent) {
    setWindowTitle(QStringLiteral("Emitere document"));
    auto* root = new QVBoxLayout(this);
    auto* fl = new QFormLayout;
    m_data = dateEdit(this);
    m_data->setObjectName(QStringLiteral("data_doc"));
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(QStringLiteral("nr_doc"));
    // The limit holds for setNrDoc as well as for typing: QLineEdit cuts a longer text, so a
    // proposed number of 17 characters keeps its first 15.
    m_nr->setMaxLength(15);
    fl->addRow(QStringLiteral("Data Doc"), m_data);
    fl->addRow(QStringLiteral("Nr Doc"), m_nr);
    root->addLayout(fl);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(okButton(this));
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    bar->addWidget(cancel);
    root->addLayout(bar);
}

void TfrmEmitereDoc::propune(const QDate& dataDoc, const QString& nrDoc) {
    setDataDoc(dataDoc);
    setNrDoc(nrDoc);
}
QDate TfrmEmitereDoc::dataDoc() const { return m_data->date(); }
// Spaces around the number are dropped on reading, so a field with only spaces gives an empty
// number.
QString TfrmEmitereDoc::nrDoc() const { return m_nr->text().trimmed(); }
void TfrmEmitereDoc::setDataDoc(const QDate& d) { m_data->setDate(d); }
void TfrmEmitereDoc::setNrDoc(const QString& nr) { m_nr->setText(nr); }

// ----------------------------------------------------------------- pick lists

TServicePickList::TServicePickList(const QString& name, const QString& caption, QWidget* parent) : Form(name, parent) {
    setWindowTitle(caption);
    ds.setParent(this);
    // Only the connection is set here. The derived constructor gives the query and the columns,
    // and the rows are read by reopen.
    ds.setConnection(roleConnection(ConnectionRole::PgConn));
    m_root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setDataset(&ds, false);
    m_grid->setReadOnly(true);
    m_grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast);
    m_root->addWidget(m_grid, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(okButton(this));
    m_root->addLayout(bar);
    resize(640, 420);
}

// Closes before opening, so the query runs again with the current text and parameters. A database
// error is shown to the operator and stops here; other exceptions go on to the caller.
void TServicePickList::reopen() {
    BusyCursor busy;
    ds.close();
    try {
        ds.open();
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

void TServicePickList::addColumns(const QStringList& fields) {
    for (const QString& f : fields) m_grid->grid().addColumn(f, f);
    // Announced once, after all columns are added. Field names serve as captions.
    emit m_grid->grid().columnsChanged();
}

// Certificates that no repair sheet is based on yet. The subquery lists the base documents of the
// RepServ sheets, and the null test keeps only certificates without a match: one named as base by
// a sheet disappears, one never used stays. The bare tip_doc in the condition can only be that of
// doc, since the subquery exposes only its _baza columns.
QString TfrmProdCertGarAlege::sqlNefolosite() {
    return QStringLiteral(
        "select doc.data_doc,doc.tip_doc,doc.nr_doc,doc.titular_contract ,doc.delegat_nume,doc.transport_nr, "
        "doc.partener from doc left join (select data_doc_baza,tip_doc_baza,nr_doc_baza from doc where "
        "tip_doc='RepServ') as b on doc.data_doc=b.data_doc_baza and doc.tip_doc=b.tip_doc_baza and "
        "doc.nr_doc=b.nr_doc_baza where tip_doc='CertGar' and b.nr_doc_baza is null");
}

QString TfrmProdCertGarAlege::sqlToate() {
    return QStringLiteral("select doc.data_doc,doc.tip_doc,doc.nr_doc,doc.titular_contract , doc.delegat_nume,"
                          "doc.transport_nr, doc.partener from doc where tip_doc='CertGar'");
}

TfrmProdCertGarAlege::TfrmProdCertGarAlege(QWidget* parent)
    : TServicePickList(QStringLiteral("frmProdCertGarAlege"), QStringLiteral("Certificate de garantie"), parent) {
    ds.setObjectName(QStringLiteral("dsCertGar"));
    ds.setSql(sqlNefolosite());
    cbToate = new QCheckBox(QStringLiteral("Toate Certificatele De Garantie"), this);
    cbToate->setObjectName(QStringLiteral("cbToate"));
    rootLayout()->insertWidget(0, cbToate);
    // clicked is emitted for the operator's action and not for setChecked, so changing the box
    // from code does not run the query. The dataset is closed before its text is replaced.
    connect(cbToate, &QCheckBox::clicked, this, [this] {
        ds.close();
        ds.setSql(cbToate->isChecked() ? sqlToate() : sqlNefolosite());
        reopen();
    });
    addColumns({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                QStringLiteral("titular_contract")});
}

// Empty when the list was not accepted or has no rows; otherwise the values of the current row.
// They are passed by position in the order of Certificate, which differs from the column order of
// the query: partener comes before transport_nr.
std::optional<TfrmProdCertGarAlege::Certificate> TfrmProdCertGarAlege::chooseCertificate() {
    if (!pick() || ds.isEmpty()) return std::nullopt;
    auto v = [this](const char* f) { return ds.value(QString::fromLatin1(f)); };
    return Certificate{v("data_doc"),     v("tip_doc"),  v("nr_doc"),      v("titular_contract"),
                       v("delegat_nume"), v("partener"), v("transport_nr")};
}

// The query is chosen again from the box each time the window is shown, so the list agrees with
// the box, and certificates used in the meantime drop out of the short list.
void TfrmProdCertGarAlege::FormShow() {
    ds.setSql(cbToate->isChecked() ? sqlToate() : sqlNefolosite());
    reopen();
}

// Vouchers of type BC in the period that were not created from a repair sheet. A row in doc_creare
// with RepServ as source excludes the voucher, while one with another source type does not. Both
// ends of the period are included, so the same date twice selects that single day.
QString TfrmProdRepAlegeBC::sql() {
    return QStringLiteral(
        "select doc.data_doc,doc.tip_doc,doc.nr_doc,doc.com_int from doc left join (select * from doc_creare where "
        "tip_doc_sursa='RepServ' ) as c on doc.data_doc = c.data_doc and doc.tip_doc = c.tip_doc and doc.nr_doc = "
        "c.nr_doc where doc.tip_doc='BC' and doc.data_doc between :pDataIncep and :pDataSf and c.data_doc is null "
        "order by doc.data_doc, doc.nr_doc");
}

TfrmProdRepAlegeBC::TfrmProdRepAlegeBC(QWidget* parent)
    : TServicePickList(QStringLiteral("frmProdRepAlegeBC"), QStringLiteral("Bonuri de consum"), parent) {
    ds.setObjectName(QStringLiteral("dsAlegeBC"));
    ds.setSql(sql());
    auto* bar = new QHBoxLayout;
    deDataIncep = dateEdit(this);
    deDataSf = dateEdit(this);
    auto* cauta = new QPushButton(QStringLiteral("cauta"), this);
    cauta->setObjectName(QStringLiteral("btnCauta"));
    // The inner lambda needs this-> because the local button variable has the same name as the
    // method and hides it.
    connect(cauta, &QPushButton::clicked, this, [this] { runGuarded([this] { this->cauta(); }); });
    bar->addWidget(new QLabel(QStringLiteral("Data Inceput"), this));
    bar->addWidget(deDataIncep);
    bar->addWidget(new QLabel(QStringLiteral("Data Sfirsit"), this));
    bar->addWidget(deDataSf);
    bar->addWidget(cauta);
    bar->addStretch();
    rootLayout()->insertLayout(0, bar);
    addColumns(
        {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("com_int")});
}

// The values are read before the dataset is closed, since closing gives up the current row. An
// empty list yields no voucher, and the dataset is closed in that case too.
std::optional<TfrmProdRepAlegeBC::Voucher> TfrmProdRepAlegeBC::takeVoucher() {
    std::optional<Voucher> out;
    if (!ds.isEmpty())
        out = Voucher{ds.value(QStringLiteral("data_doc")), ds.value(QStringLiteral("tip_doc")),
                      ds.value(QStringLiteral("nr_doc"))};
    ds.close();
    return out;
}

// Each showing starts again with today as both ends of the period and searches at once, so an
// earlier period is not kept.
void TfrmProdRepAlegeBC::FormShow() {
    deDataIncep->setDate(today());
    deDataSf->setDate(today());
    cauta();
}

// Parameters are set while the dataset is closed, then reopen runs the query. A start date later
// than the end date finds nothing.
void TfrmProdRepAlegeBC::cauta() {
    ds.close();
    ds.setParam(QStringLiteral("pDataIncep"), deDataIncep->date());
    ds.setParam(QStringLiteral("pDataSf"), deDataSf->date());
    reopen();
}

// ----------------------------------------------------------------- salvaged parts of a repair line

Tfrmdoc_poz_piese_recuperate::Tfrmdoc_poz_piese_recuperate(QWidget* parent)
    : Tfrmdoc_poz_piese_recuperate(QStringLiteral("frmdoc_poz_piese_recuperate"), parent) {}

// Shared by this window and TfrmStoc_Piese_recuperate, which passes its own name. The rows are not
// read here, because the line is not known yet.
Tfrmdoc_poz_piese_recuperate::Tfrmdoc_poz_piese_recuperate(const QString& name, QWidget* parent) : Form(name, parent) {
    setWindowTitle(QStringLiteral("Piese recuperate"));
    auto& d = dsdoc_poz_piese_recuperate;
    d.setParent(this);
    d.setObjectName(QStringLiteral("dsdoc_poz_piese_recuperate"));
    d.setConnection(roleConnection(ConnectionRole::PgConn));
    d.setSql(QStringLiteral("select * from doc_poz_piese_recuperate where data_doc = :data_doc and tip_doc = :tip_doc "
                            "and nr_doc = :nr_doc and scv = :scv order by piesa_standard, este_defecta, "
                            "piesa_recuperata"));
    // este_defecta belongs to the key because the same part may stand twice on a line, once good
    // and once defective. Without it an update or delete could reach both rows.
    d.setUpdateTable(QStringLiteral("doc_poz_piese_recuperate"),
                     {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                      QStringLiteral("scv"), QStringLiteral("piesa_recuperata"), QStringLiteral("este_defecta")});
    // A new row takes its document key from m_line, so the line has to be set before the operator
    // inserts. It starts as a good part, recorded under the current operator.
    d.onNewRecord += [this](Dataset& r) {
        r.setValue(QStringLiteral("data_doc"), m_line.dataDoc);
        r.setValue(QStringLiteral("tip_doc"), m_line.tipDoc);
        r.setValue(QStringLiteral("nr_doc"), m_line.nrDoc);
        r.setValue(QStringLiteral("scv"), m_line.scv);
        r.setValue(QStringLiteral("este_defecta"), false);
        r.setValue(QStringLiteral("emitent"), profile().gEmitent);
    };
    watchDataset(&d);
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* nir = new QPushButton(QStringLiteral("Emitere NIR"), this);
    nir->setObjectName(QStringLiteral("btnEmitereNIR"));
    connect(nir, &QPushButton::clicked, this, [this] { runGuarded([this] { emitereNir(); }); });
    bar->addWidget(nir);
    auto* reteta = new QPushButton(QStringLiteral("Cautare Reteta"), this);
    reteta->setObjectName(QStringLiteral("btnCautareReteta"));
    reteta->setAutoDefault(false);
    connect(reteta, &QPushButton::clicked, this, [this] { runGuarded([this] { cautareReteta(); }); });
    bar->addWidget(reteta);
    bar->addStretch();
    root->addLayout(bar);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridPieseRecuperate"));
    m_grid->setDataset(&d, false);
    m_grid->setNavigatorButtons(grid::NavInsert | grid::NavDelete | grid::NavEdit | grid::NavPost | grid::NavCancel);
    const QList<QPair<const char*, const char*>> cols = {
        {"piesa_standard", "piesa_standard"}, {"piesa_recuperata", "piesa_recuperata"}, {"cant_recuperata", "cant"},
        {"este_defecta", "este_defecta"},     {"proc_din_val_articol", "proc_val"},     {"magazie_consum", "mag_bune"},
        {"magazie_defecte", "mag_defecte"}};
    for (const auto& [f, cap] : cols) {
        grid::GridColumn& c = m_grid->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
        // The standard part is read-only because the comparison with the recovered part tells
        // whether a real part was chosen.
        if (QLatin1String(f) == QLatin1String("piesa_standard")) c.readOnly = true;
        if (QLatin1String(f) == QLatin1String("piesa_recuperata")) {
            c.kind = grid::ColumnKind::Button;
            c.onButton = [this](grid::GridView& v, int row) {
                // The clicked row gets the focus first, because alegePiesa writes to the current
                // record and the button may be pressed on a different one.
                v.setFocusedRow(row);
                runGuarded([this] { alegePiesa(); });
            };
        }
    }
    emit m_grid->grid().columnsChanged();
    root->addWidget(m_grid, 1);
    resize(760, 360);
}

// Binds the window to a line without reading it; the rows come when refreshParts runs. The dataset
// is closed first, so rows of the previous line do not stay on view. The quantity is kept for the
// recipe search and the receipt.
void Tfrmdoc_poz_piese_recuperate::setLine(const DocumentLineRef& line, const Value& cant) {
    m_line = line;
    m_cant = cant;
    auto& d = dsdoc_poz_piese_recuperate;
    d.close();
    bindDocumentKey(d, line);
    d.setParam(QStringLiteral("scv"), line.scv);
}

void Tfrmdoc_poz_piese_recuperate::refreshParts() {
    auto& d = dsdoc_poz_piese_recuperate;
    // A pending edit is posted before the rows are read again, so that it is stored and included
    // in what comes back.
    if (d.isEditing()) d.post();
    if (d.isActive())
        d.refresh();
    else
        d.open();
}

void Tfrmdoc_poz_piese_recuperate::FormShow() { refreshParts(); }

bool Tfrmdoc_poz_piese_recuperate::alegePiesa() {
    auto& d = dsdoc_poz_piese_recuperate;
    // An empty dataset is accepted only while a new row is being inserted, since the picked
    // article needs a record to go into.
    if (!d.isActive() || (d.isEmpty() && !d.isEditing())) return false;
    const std::optional<PickedRow> a = qir::pick({win::TfrmArticol});
    if (!a) return false;
    // The picked article's code goes into piesa_recuperata and is posted at once. Cancelling the
    // pick has already returned, with the row unchanged.
    copyPicked(*a, {{"articol", "piesa_recuperata"}}, d);
    d.post();
    return true;
}

// Issues the receipt for the line's parts, after posting pending edits through refreshParts. Only
// row 0 of the sorted parts is checked: P1 with P1 stops with a message, P1 with R7 goes on. A
// line without parts stops as well, and the message then names no part. True means that
// generateReceipt ran and its text was shown.
bool Tfrmdoc_poz_piese_recuperate::emitereNir() {
    refreshParts();
    auto& d = dsdoc_poz_piese_recuperate;
    // the first part tells whether the real parts were chosen
    const bool propus = d.isEmpty() || d.valueAt(0, QStringLiteral("piesa_standard")).asString() ==
                                           d.valueAt(0, QStringLiteral("piesa_recuperata")).asString();
    if (propus) {
        dialogs().message(QStringLiteral("Inlocuiti piesa standard cu piesa reala la pozitia ") +
                          (d.isEmpty() ? QString() : d.valueAt(0, QStringLiteral("piesa_standard")).asString()));
        return false;
    }
    QString mesaj;
    {
        BusyCursor busy;
        mesaj = DisassemblyService(session().conQIR)
                    .generateReceipt(m_line, m_magazieBc, m_cant, profile().gEmitent, m_daNuBc);
    }
    dialogs().message(mesaj);
    // Reads the parts again so the window shows them as they stand after the receipt.
    refreshParts();
    return true;
}

bool Tfrmdoc_poz_piese_recuperate::cautareReteta() {
    if (m_line.nrDoc.isEmpty()) return false;
    auto& d = dsdoc_poz_piese_recuperate;
    // The search works on the database rows, so an edit in progress is stored first.
    if (d.isEditing()) d.post();
    const Value grupa = production::articleGroup(*d.connection(), Value(m_line.articol));
    // The qir:: prefix is needed because this method hides the free function of the same name. A
    // missing article group is passed as an empty text.
    const RecipeSearch r = qir::cautareReteta(m_line, grupa.isNull() ? QString() : grupa.asString(), m_cant);
    refreshParts();
    // True means only that the list was shown; it does not tell whether a recipe was associated.
    // The parts are read again in every case.
    return r == RecipeSearch::Shown;
}

// Without a line there is nothing to tidy up. Otherwise the clean-up runs on every close, and the
// grid is read again only if its dataset is open.
void Tfrmdoc_poz_piese_recuperate::FormClose() {
    // the parts whose real part was never chosen go
    if (m_line.nrDoc.isEmpty()) return;
    DisassemblyService(session().pgConn).deleteUnchosenParts(m_line);
    if (dsdoc_poz_piese_recuperate.isActive()) dsdoc_poz_piese_recuperate.refresh();
}

// ----------------------------------------------------------------- salvaged parts of a stock batch

TfrmStoc_Piese_recuperate::TfrmStoc_Piese_recuperate(QWidget* parent)
    : Tfrmdoc_poz_piese_recuperate(QStringLiteral("frmStoc_Piese_recuperate"), parent) {
    // The flag is handed to generateReceipt, together with the store set by setStockRow, when the
    // receipt is issued.
    m_daNuBc = true;
}

void TfrmStoc_Piese_recuperate::setStockRow(const DocumentLineRef& batch, const QString& magazie,
                                            const Value& cantSold) {
    // The stock balance takes the place of the line quantity, so the recipe search and the receipt
    // work with the whole balance.
    setLine(batch, cantSold);
    m_magazieBc = Value(magazie);
}

void TfrmStoc_Piese_recuperate::FormShow() {
    refreshParts();
    // the whole balance is disassembled: each part once per piece in stock
    auto& d = dsdoc_poz_piese_recuperate;
    // With a balance of 3 and four part rows, each row gets a quantity of 3. This happens at every
    // showing and replaces quantities typed earlier. Going by index is possible because
    // cant_recuperata is not among the sort columns, so posting it does not change the order of
    // the query.
    for (int i = 0; i < d.recordCount(); ++i) {
        d.moveTo(i);
        d.edit();
        d.setValue(QStringLiteral("cant_recuperata"), lineQuantity());
        d.post();
    }
    // The loop leaves the cursor on the last row; this puts it back on the first one.
    if (d.recordCount() > 0) d.first();
}

QIR_REGISTER_WINDOW(TfrmEmitereDoc)
QIR_REGISTER_WINDOW(TfrmProdCertGarAlege)
QIR_REGISTER_WINDOW(TfrmProdRepAlegeBC)
QIR_REGISTER_WINDOW(Tfrmdoc_poz_piese_recuperate)
QIR_REGISTER_WINDOW(TfrmStoc_Piese_recuperate)

} // namespace qir
