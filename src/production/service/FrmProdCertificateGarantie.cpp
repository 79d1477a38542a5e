/*
 * Keeps warranty certificates, stored in doc under tip_doc 'CertGar', in a document editor with a
 * period search and a serial number picker beside it. The editor and the search run the same
 * period query on two datasets of their own. A search sets the editor's period first and then
 * reads its own list, whose row changes move the editor to the same certificate by date and
 * number. Picking a serial number on a line fills in the number and, when the serial's record has
 * them, the warranty dates. Unsaved edits in the editor block both the change of period and the
 * move to another certificate.
 */
#include "production/service/FrmProdCertificateGarantie.h"
#include "core/Session.h"
#include "app/families/DocPickSources.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Today.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/service/ServiceRules.h"
#include "production/WindowParts.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {

// The unchecked cast holds because certSpec() is handed only to the TfrmProdCertificateGarantie
// constructor, so the window given to the spec's callbacks is of that type. Using the spec for
// another window class would break it.
TfrmProdCertificateGarantie& cert(TDocEditorWindow& w) { return static_cast<TfrmProdCertificateGarantie&>(w); }

// Several fields hold something other than their name says: titular_contract is the beneficiary,
// transport_nr the phone, and a line's lot the serial number. Captions can change freely, but the
// field names must match the columns periodSql() selects.
DocEditorSpec certSpec() {
    DocEditorSpec s;
    s.name = QStringLiteral("frmProdCertificateGarantie");
    s.caption = QStringLiteral("Certificate de Garantie");
    s.linesCaption = QStringLiteral("  Echipamente in garantie");
    s.tipDoc = QStringLiteral("CertGar");
    s.role = ConnectionRole::ConQIR;
    s.mode = DocHeaderMode::ListFromDate;
    s.headerSql = TfrmProdCertificateGarantie::periodSql();
    s.headerFields = {{"data_doc", "data_doc"},     {"nr_doc", "nr_doc"},
                      {"tip_doc", "tip_doc", true}, {"titular_contract", "beneficiar"},
                      {"delegat_nume", "contact"},  {"transport_nr", "telefon"},
                      {"partener", "Emis de"},      {"obs_txt", "Observatii", false, true}};
    DocColumn seria("lot", "seria", 20);
    seria.button = [](TDocEditorWindow& w) { cert(w).alegeSerie(); };
    s.lineColumns = {{"scv", "scv", 4},
                     {"articol", "echipament", 30},
                     seria,
                     {"data_incep", "data_incep_garantie", 12},
                     {"data_sf", "data_sfarsit_garantie", 12}};
    // Neither um nor cant has a column in the line grid, so a new line gets them here: unit "-"
    // and quantity 1. Picking an article then brings that article's own unit.
    s.newLine = {{QStringLiteral("um"), Value(QStringLiteral("-"))}, {QStringLiteral("cant"), Value(1)}};
    s.keepOnClose = true; // the period and the current certificate stay between showings
    s.pickers = {headerPicker("partener", win::TfrmPartener, {{"partener", "partener", CopyWhen::SourceNotEmpty}}),
                 linePicker("articol", win::TfrmArticol, {{"articol", "articol"}, {"um", "um"}})};
    s.commands = {{QStringLiteral("Cauta"), false, [](TDocEditorWindow&) { form<TfrmProdCertGarCauta>().showForm(); }}};
    s.hooks.newHeader = [](TDocEditorWindow&, Dataset& h) {
        h.setValue(QStringLiteral("data_doc"), QDate::currentDate());
    };
    // a period that ends before it starts is refused
    s.hooks.beforeLinePost = [](TDocEditorWindow&, Dataset& l) {
        // Both dates must be present for the check to apply, and equal dates pass. A line from 10
        // May to 9 May is refused, one from 10 May to 10 May is accepted, and one without an end
        // date is not checked. The throw stops the post after the message has told the operator
        // why.
        const QDate a = l.asDate(QStringLiteral("data_incep")), b = l.asDate(QStringLiteral("data_sf"));
        if (a.isValid() && b.isValid() && b < a) {
            dialogs().message(QStringLiteral("Data sfarsit garantie este anterioara datei de inceput!"));
            throw AbortSilently();
        }
    };
    return s;
}

} // namespace

TfrmProdCertificateGarantie::TfrmProdCertificateGarantie(QWidget* parent) : TDocEditorWindow(certSpec(), parent) {
    setWindowTitle(QStringLiteral("Certificate de Garantie"));
}

// Both :pDataIncep and :pDataSf must be set before a dataset with this text is opened; between
// includes both end days. The text ends in the where clause because the search window appends its
// own order by.
QString TfrmProdCertificateGarantie::periodSql() {
    return QStringLiteral(
        "select data_doc, tip_doc, nr_doc, titular_contract, delegat_nume, transport_nr, partener, obs_txt, "
        "eu_punct_lucru, emitent, operator from doc where tip_doc='CertGar' and data_doc between :pDataIncep and "
        ":pDataSf");
}

// Looks only among the certificates of the period now listed, so one outside it gives false.
// Pending edits also give false, which leaves the operator on the record being edited.
bool TfrmProdCertificateGarantie::showCertificate(const QDate& dataDoc, const QString& nrDoc) {
    if (hasPendingEdits() || !header().isActive()) return false;
    return header().locate({QStringLiteral("data_doc"), QStringLiteral("nr_doc")}, {Value(dataDoc), Value(nrDoc)});
}

void TfrmProdCertificateGarantie::setPeriod(const QDate& from, const QDate& to) {
    // When the guard refuses, the old period and its list stay as they were.
    if (!guard()) return;
    header().close();
    header().setParam(QStringLiteral("pDataIncep"), from);
    header().setParam(QStringLiteral("pDataSf"), to);
    header().open();
    // The lines are opened with the first period only; later period changes leave an open lines
    // dataset alone.
    if (!lines().isActive()) lines().open();
}

void TfrmProdCertificateGarantie::FormShow() {
    // the first showing lists today's certificates; later ones keep the period
    if (!header().isActive()) setPeriod(QDate::currentDate(), QDate::currentDate());
    TDocEditorWindow::FormShow();
}

// True means a serial number was chosen, even when no dates came with it. An empty line list is
// accepted only while a line is being edited, since the values need a row to go to.
bool TfrmProdCertificateGarantie::alegeSerie() {
    if (!hasDocument() || (lines().isEmpty() && !lines().isEditing())) return false;
    const std::optional<PickedRow> serie =
        qir::pick({win::TfrmSerial_no, {.articol = lines().value(QStringLiteral("articol"))}});
    if (!serie) return false;
    // Copied before the dates are looked at, so the serial number is kept on the line even when
    // its record lacks a warranty start or a number of months.
    copyPicked(*serie, {{"serial_no", "lot"}}, lines());
    const QDate start = serie->value(QStringLiteral("data_incep_gar_client")).asDate();
    const Value months = serie->value(QStringLiteral("nr_luni_garantie"));
    if (!start.isValid() || months.isNull()) return true; // the dates stay as they were
    lines().setValue(QStringLiteral("data_incep"), start);
    lines().setValue(QStringLiteral("data_sf"), service::warrantyEnd(start, months.asInt()));
    return true;
}

// ----------------------------------------------------------------- search

TfrmProdCertGarCauta::TfrmProdCertGarCauta(QWidget* parent) : Form(QStringLiteral("frmProdCertGarCauta"), parent) {
    setWindowTitle(QStringLiteral("Cautare Certificate de Garantie"));
    auto* root = new QVBoxLayout(this);
    root->addLayout(production::periodSearchBar(this, deDataIncep, deDataSf, [this] { cauta(); }));
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("gridCertGar"));
    m_ds = new Dataset(roleConnection(ConnectionRole::ConQIR),
                       TfrmProdCertificateGarantie::periodSql() + QStringLiteral(" order by data_doc, nr_doc"), this);
    // The result of showCertificate() is ignored: while the editor has pending edits, the search
    // row moves on and the editor stays where it is.
    m_ds->setObjectName(QStringLiteral("dsCertGarCauta"));
    // the editor follows the certificate the search shows
    m_ds->afterScroll += [](Dataset& d) {
        if (!d.isEmpty())
            form<TfrmProdCertificateGarantie>().showCertificate(d.asDate(QStringLiteral("data_doc")),
                                                                d.asString(QStringLiteral("nr_doc")));
    };
    m_grid->setDataset(m_ds, false);
    m_grid->setReadOnly(true);
    const QList<QPair<const char*, const char*>> cols = {{"data_doc", "data_doc"},
                                                         {"nr_doc", "nr_doc"},
                                                         {"partener", "partener"},
                                                         {"titular_contract", "titular_contract"},
                                                         {"delegat_nume", "persoana_contact"},
                                                         {"transport_nr", "telefon"},
                                                         {"eu_punct_lucru", "eu_punct_lucru"}};
    for (const auto& [f, cap] : cols) m_grid->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    emit m_grid->grid().columnsChanged();
    root->addWidget(m_grid, 1);
    resize(800, 400);
}

// The first showing only fills in the period and reads nothing; the list waits for "cauta". With
// gNrZilePrezentareDoc at 30 and today 31 March, the boxes show 1 March to 31 March.
void TfrmProdCertGarCauta::FormShow() {
    if (m_showing.shown(m_ds->isActive(), deDataSf)) {
        // shown again after a search: read again for the period the boxes hold
        read(true);
        return;
    }
    const QDate t = today();
    deDataIncep->setDate(t.addDays(-profile().gNrZilePrezentareDoc));
    deDataSf->setDate(t);
}

void TfrmProdCertGarCauta::cauta() { read(false); }

void TfrmProdCertGarCauta::read(bool again) {
    BusyCursor busy;
    try {
        // read again on a showing, an editor with edits pending keeps its list
        // and its edit (its guard speaks at the next "cauta")
        auto& editor = form<TfrmProdCertificateGarantie>();
        // The editor must get the period before the search list is reopened: the scroll that
        // follows looks for the certificate in the editor's list, and would miss it if that still
        // held the old period.
        if (!again || !editor.hasPendingEdits()) editor.setPeriod(deDataIncep->date(), deDataSf->date());
        const auto reopen = [this] {
            m_ds->close();
            m_ds->setParam(QStringLiteral("pDataIncep"), deDataIncep->date());
            m_ds->setParam(QStringLiteral("pDataSf"), deDataSf->date());
            m_ds->open();
        };
        // A repeated showing returns to the row it was on, found by date and number; a new search
        // simply opens the list afresh.
        if (again)
            readOnRow(*m_ds, {QStringLiteral("data_doc"), QStringLiteral("nr_doc")}, reopen);
        else
            reopen();
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// ----------------------------------------------------------------- serial numbers

static CodeListSpec serialSpec() {
    // The query needs :articol, which applyPickParams() supplies, so the list shows the serial
    // numbers of one article.
    CodeListSpec s(QStringLiteral("frmSerial_no"), QStringLiteral("Serii"), QStringLiteral("Serial_No"), QString(),
                   {QStringLiteral("serial_no")});
    s.sql = QStringLiteral("select * from serial_no where articol=:articol "
                           "order by articol, data_doc_e, tip_doc_e, nr_doc_e, scv_e");
    s.role = ConnectionRole::ConQIR;
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.columns = {{QStringLiteral("serial_no"), QStringLiteral("serial_no"), 20},
                 {QStringLiteral("data_incep_gar_client"), QStringLiteral("data_incep_gar_client"), 12},
                 {QStringLiteral("nr_luni_garantie"), QStringLiteral("nr_luni_garantie"), 6},
                 {QStringLiteral("obs"), QStringLiteral("obs"), 25},
                 {QStringLiteral("data_expirare"), QStringLiteral("data_expirare"), 12},
                 {QStringLiteral("lot"), QStringLiteral("lot"), 10},
                 {QStringLiteral("articol"), QStringLiteral("articol"), 25}};
    s.okCaption = QStringLiteral("OK");
    return s;
}

TfrmSerial_no::TfrmSerial_no(QWidget* parent) : TCodeListWindow(serialSpec(), parent) {}

// Closing the dataset matters: reopen() skips one that is already open, and the list would
// otherwise stay on the previous article.
void TfrmSerial_no::applyPickParams(const PickParams& params) {
    ds().close();
    ds().setParam(QStringLiteral("articol"), params.articol);
}

void TfrmSerial_no::reopen() {
    if (!ds().isActive()) ds().open();
}

QIR_REGISTER_WINDOW(TfrmProdCertificateGarantie)
QIR_REGISTER_WINDOW(TfrmProdCertGarCauta)
QIR_REGISTER_WINDOW(TfrmSerial_no)

} // namespace qir
