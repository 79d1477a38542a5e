/*
 * Two windows share the work on one exit line: the first lists the units tied to it and frees one,
 * the second offers the article's free units and ties the ticked ones. The line is handed on in
 * memory, from openOn to m_line and then through setLine, and it must be set before the second
 * window is shown, because its FormShow queries by the line's article. Changes are made by
 * database functions through InvoiceStockService, not by editing the dataset, so the list is read
 * again after each of them.
 */
#include "invoices/SeriiProduse.h"
#include "app/families/WindowDataset.h"
#include "invoices/DetailGrids.h"
#include "invoices/InvoiceStockService.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qir {

namespace {
// the choice list's columns: field, caption
const QList<QPair<QString, QString>> kColumns{
    {QStringLiteral("serial_no"), QStringLiteral("SerialNo")},
    {QStringLiteral("articol"), QStringLiteral("Articol")},
    {QStringLiteral("lot"), QStringLiteral("Lot")},
    {QStringLiteral("data_expirare"), QStringLiteral("DataExpirare")},
    {QStringLiteral("nr_luni_garantie"), QStringLiteral("NrLuniGarantie")},
    {QStringLiteral("data_incep_gar_furn"), QStringLiteral("DataIncepGarFurn")},
    {QStringLiteral("data_incep_gar_client"), QStringLiteral("DataIncepGarClient")},
    {QStringLiteral("obs"), QStringLiteral("Observatii")},
};
} // namespace

// ----------------------------------------------------------------- the units of an exit line

TfrmSeriiProduse::TfrmSeriiProduse() : Form(QStringLiteral("frmSeriiProduse")) {
    setWindowTitle(QStringLiteral("Serii produse"));
    // The *_e columns hold the exit document of a unit, so the filter finds the units given out
    // with this line. The placeholders data_doc, tip_doc and nr_doc are filled by bindDocumentKey
    // in openOn.
    m_ds = windowDataset(*this, QStringLiteral("dsSerial_No"),
                         QStringLiteral("select * from serial_no where articol=:articol and data_doc_e = "
                                        ":data_doc and tip_doc_e= :tip_doc and nr_doc_e= :nr_doc and "
                                        "scv_e = :scv order by serial_no"));
    auto* v = new QVBoxLayout(this);
    auto* grid = invoices::addGrid(this, QStringLiteral("cxGridSerialNo"), m_ds, {}, true);
    v->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    auto* sterge = new QPushButton(QStringLiteral("Sterge Asociere"), this);
    auto* asociere = new QPushButton(QStringLiteral("Asociere SN"), this);
    for (QPushButton* b : {sterge, asociere}) {
        // Keeps Enter in the dialog from pressing one of these buttons, which could free a unit
        // unintentionally.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    connect(sterge, &QPushButton::clicked, this, [this] { runGuarded([this] { stergeAsociere(); }); });
    connect(asociere, &QPushButton::clicked, this, [this] { runGuarded([this] { asociereSN(); }); });
    v->addLayout(buttons);
    resize(900, 400);
}

// Points the list at another line. A list still open on the former line is closed first, so that
// open() runs the query with the new parameters. Nothing is shown here; the caller does that.
void TfrmSeriiProduse::openOn(const DocumentLineRef& ref) {
    m_line = ref;
    if (m_ds->isActive()) m_ds->close();
    m_ds->setParam(QStringLiteral("articol"), ref.articol);
    bindDocumentKey(*m_ds, ref);
    m_ds->setParam(QStringLiteral("scv"), ref.scv);
    m_ds->open();
    // The statement is a "select *", so the field names are taken from the opened dataset instead
    // of a fixed list. With every field read-only, the association changes only through the two
    // buttons.
    for (const QString& f : m_ds->fieldNames()) m_ds->setReadOnly(f);
}

// Works on an open list as well as on one that FormClose has closed: the parameters set by openOn
// are used again, so openOn has to come first.
void TfrmSeriiProduse::requery() {
    BusyCursor busy;
    openOrRefresh(*m_ds);
}

void TfrmSeriiProduse::FormShow() { requery(); }

void TfrmSeriiProduse::FormClose() {
    if (m_ds->isActive()) m_ds->close();
}

void TfrmSeriiProduse::stergeAsociere() {
    // An empty or closed list has no current unit, so the button does nothing.
    if (!m_ds->isActive() || m_ds->isEmpty()) return;
    invoices::InvoiceStockService(*m_ds->connection()).dissociateSerial(m_ds->value(QStringLiteral("serial_no")));
    requery();
}

// No requery is needed after the modal call: accepta of the choice window refreshes this list
// itself.
void TfrmSeriiProduse::asociereSN() {
    auto& a = form<TfrmAsociereSerialNo>();
    a.setLine(m_line);
    a.showModal();
}

QIR_REGISTER_WINDOW(TfrmSeriiProduse)

// ----------------------------------------------------------------- the choice of free units

TfrmAsociereSerialNo::TfrmAsociereSerialNo() : Form(QStringLiteral("frmAsociereSerialNo")) {
    setWindowTitle(QStringLiteral("Asociere SN"));
    auto* v = new QVBoxLayout(this);
    auto* filtru = new QHBoxLayout;
    filtru->addWidget(new QLabel(QStringLiteral("Filtru"), this));
    m_column = new QComboBox(this);
    // The entries are field names, not captions, because applyFilter looks them up in kColumns. A
    // new entry must exist there, or the filter falls back to serial_no.
    m_column->addItems({QStringLiteral("serial_no"), QStringLiteral("articol"), QStringLiteral("lot"),
                        QStringLiteral("data_expirare")});
    m_filter = new QLineEdit(this);
    filtru->addWidget(m_column);
    filtru->addWidget(m_filter, 1);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(m_column, &QComboBox::currentTextChanged, this, [this] { applyFilter(); });
    v->addLayout(filtru);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridAsociere"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(m_grid, 1);
    v->addWidget(commandButton(this, QStringLiteral("Accepta"), {}, [this] { accepta(); }));
    resize(900, 450);
}

// Reads the free units again at each showing, so ticks from an earlier showing are lost and units
// taken meanwhile are not offered from an old list.
void TfrmAsociereSerialNo::FormShow() {
    BusyCursor busy;
    const Result r = roleConnection(ConnectionRole::PgConn)
                         ->exec(QStringLiteral("select * from o_serial_no_liberi(:articol)"),
                                {{QStringLiteral("articol"), m_line.articol}});
    // clear() also removes the header texts, which is why the captions are set again each time.
    m_grid->clear();
    QStringList captions{QStringLiteral("Alege")};
    for (const auto& c : kColumns) captions << c.second;
    m_grid->setColumnCount(int(captions.size()));
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->setRowCount(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        auto* tick = new QTableWidgetItem;
        // The tick box answers to these flags and not to the edit triggers, so it can be changed
        // although the grid is NoEditTriggers.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        m_grid->setItem(i, 0, tick);
        // Column 0 holds the tick, so field j lands in column j + 1: serial_no (j = 0) is in
        // column 1, where serialAt reads it. Moving serial_no in kColumns would break that.
        for (int j = 0; j < kColumns.size(); ++j) {
            const Value v = r.value(i, kColumns.at(j).first);
            QString text;
            if (!v.isNull())
                text = v.type() == FieldType::Date ? v.asDate().toString(QStringLiteral("dd.MM.yyyy")) : v.asString();
            m_grid->setItem(i, j + 1, new QTableWidgetItem(text));
        }
    }
    m_grid->resizeColumnsToContents();
    // Neither call emits a change signal when the filter is already empty and the first column
    // already chosen. The explicit applyFilter then still unhides rows, since the grid keeps its
    // rows' hidden state when it is refilled.
    m_filter->clear();
    m_column->setCurrentIndex(0);
    applyFilter();
}

int TfrmAsociereSerialNo::rowCount() const { return m_grid->rowCount(); }

QString TfrmAsociereSerialNo::serialAt(int row) const {
    const QTableWidgetItem* it = m_grid->item(row, 1);
    return it ? it->text() : QString();
}

// A row outside the grid has no item and is ignored.
void TfrmAsociereSerialNo::setChosen(int row, bool on) {
    if (QTableWidgetItem* it = m_grid->item(row, 0)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// The combo is not editable, so an unknown column name leaves the current choice as it was.
void TfrmAsociereSerialNo::setFilter(const QString& column, const QString& text) {
    m_column->setCurrentText(column);
    m_filter->setText(text);
    applyFilter();
}

bool TfrmAsociereSerialNo::isRowShown(int row) const { return !m_grid->isRowHidden(row); }

// Compares the displayed text, case-sensitively, from its beginning. For "lot" (j = 2) column 3 is
// searched; a date is matched as shown, so "15." finds the units expiring on the 15th of a month.
// Hiding a row leaves its tick alone, and accepta still collects it.
void TfrmAsociereSerialNo::applyFilter() {
    int col = 1;
    for (int j = 0; j < kColumns.size(); ++j)
        if (kColumns.at(j).first == m_column->currentText()) col = j + 1;
    const QString text = m_filter->text().trimmed();
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        const QTableWidgetItem* it = m_grid->item(i, col);
        const QString cell = it ? it->text() : QString();
        m_grid->setRowHidden(i, !text.isEmpty() && !cell.startsWith(text));
    }
}

void TfrmAsociereSerialNo::accepta() {
    // The destructor closes the window on every way out, so it also closes when associateSerials
    // throws; the error then goes on to the caller. On success the list behind is refreshed before
    // this window closes.
    struct Close {
        TfrmAsociereSerialNo* w;
        ~Close() { w->done(QDialog::Accepted); }
    } closeAfter{this};
    QStringList serii;
    for (int i = 0; i < m_grid->rowCount(); ++i)
        if (m_grid->item(i, 0) && m_grid->item(i, 0)->checkState() == Qt::Checked) serii << serialAt(i);
    // All serials go in one call, which lets the database accept or refuse them together. With
    // nothing ticked no call is made and the window simply closes.
    if (!serii.isEmpty())
        invoices::InvoiceStockService(*roleConnection(ConnectionRole::PgConn))
            .associateSerials({m_line.dataDoc, m_line.tipDoc, m_line.nrDoc}, m_line.scv, serii);
    form<TfrmSeriiProduse>().requery();
}

QIR_REGISTER_WINDOW(TfrmAsociereSerialNo)

} // namespace qir
