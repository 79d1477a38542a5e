/*
 * Lists and edits the delivery locations of a document, those of one of its lines, its delivery
 * tracking entries, and the shared list of delivery actions. The functions in the unnamed
 * namespace describe each list, and the window classes add the behaviour. For the three document
 * lists, setDocument stores the key, reopen binds it and loads the rows, and a new-record handler
 * writes the same key into added rows. The locations window also serves as a picker for the other
 * two, switched for that time to a contract.
 */
#include "orders/delivery/FrmLocatiiLivrare.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/Dataset.h"
#include "core/DbErrorTexts.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"
#include <QHBoxLayout>
#include <QPushButton>

namespace qir {

QIR_REGISTER_WINDOW(TfrmDocLocatieLivrare)
QIR_REGISTER_WINDOW(TfrmDocPozLocatieLivrare)
QIR_REGISTER_WINDOW(TfrmDocUrmarireLivrare)
QIR_REGISTER_WINDOW(TfrmActiuniLivrare)
QIR_DB_ERROR_TEXT(doc_locatie_livrare_pkey, "Locatia de livrare exista deja la acest document!")
QIR_DB_ERROR_TEXT(doc_poz_livrare_pkey, "Locatia de livrare exista deja la aceasta pozitie!")
QIR_DB_ERROR_TEXT(doc_poz_livrare_cant_check, "Cantitatea nu poate fi negativa!")
QIR_DB_ERROR_TEXT(actiune_livrare_pkey, "Actiunea exista deja!")
QIR_DB_ERROR_TEXT(doc_urm_livrare_actiune_fkey, "Actiunea de livrare nu exista in lista!")

namespace {
const QString kLocations = QStringLiteral(
    "select * from doc_locatie_livrare where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc "
    "order by locatie_livrare");
// The :pscv in this text is what reopen looks for before it binds the line number; the other two
// document statements do not have it.
const QString kLineLocations = QStringLiteral(
    "select * from doc_poz_livrare where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc "
    "and scv = :pscv order by locatie_livrare");
const QString kTracking = QStringLiteral(
    "select * from doc_urm_livrare where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc "
    "order by scv");
QIR_SQL_STATEMENT("orders", "frmDocLocatieLivrare/dsDoc_locatie_livrare", kLocations)
QIR_SQL_STATEMENT("orders", "frmDocPozLocatieLivrare/dsDoc_poz_livrare", kLineLocations)
QIR_SQL_STATEMENT("orders", "frmDocUrmarireLivrare/dsDoc_urm_livrare", kTracking)

// The location "...": the locations of the contract with the row's date and number.
CodeListPicker contractLocationPicker() {
    CodeListPicker p;
    p.field = QStringLiteral("locatie_livrare");
    // The type is replaced by Contr_C while date and number come from the row: for a row of order
    // 125 the picker asks for the locations of contract 125 with the same date.
    p.request = [](TCodeListWindow& w) {
        PickParams params;
        params.document = {w.ds().value(QStringLiteral("data_doc")).asDate(), QStringLiteral("Contr_C"),
                           w.ds().value(QStringLiteral("nr_doc")).asString()};
        return PickRequest{win::TfrmDocLocatieLivrare, params};
    };
    p.copy = {{"locatie_livrare", "locatie_livrare"}};
    return p;
}

CodeListSpec locationsSpec() {
    CodeListSpec s(QStringLiteral("frmDocLocatieLivrare"), QStringLiteral("Locatii livrare"),
                   QStringLiteral("Doc_locatie_livrare"), QStringLiteral("doc_locatie_livrare"),
                   {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                    QStringLiteral("locatie_livrare")});
    s.sql = kLocations;
    s.columns = {{QStringLiteral("locatie_livrare"), QStringLiteral("LocatieLivrare"), 25},
                 {QStringLiteral("adresa_livrare"), QStringLiteral("AdresaLivrare"), 40}};
    s.inactiv = InactivFilter::None;
    return s;
}
// The key has scv besides the location, so the same location may be used on several lines of a
// document but only once per line.
CodeListSpec lineLocationsSpec() {
    CodeListSpec s(QStringLiteral("frmDocPozLocatieLivrare"), QStringLiteral("Locatii livrare pozitie"),
                   QStringLiteral("Doc_poz_livrare"), QStringLiteral("doc_poz_livrare"),
                   {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                    QStringLiteral("scv"), QStringLiteral("locatie_livrare")});
    s.sql = kLineLocations;
    s.columns = {{QStringLiteral("locatie_livrare"), QStringLiteral("LocatieLivrare"), 25},
                 {QStringLiteral("cant"), QStringLiteral("Cant")},
                 {QStringLiteral("obs"), QStringLiteral("Obs"), 30}};
    s.pickers = {contractLocationPicker()};
    s.inactiv = InactivFilter::None;
    return s;
}
CodeListSpec trackingSpec() {
    CodeListSpec s(
        QStringLiteral("frmDocUrmarireLivrare"), QStringLiteral("Urmarire livrare"), QStringLiteral("Doc_urm_livrare"),
        QStringLiteral("doc_urm_livrare"),
        {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("scv")});
    s.sql = kTracking;
    s.columns = {{QStringLiteral("scv"), QStringLiteral("Scv"), 4},
                 {QStringLiteral("data_actiune"), QStringLiteral("DataActiune")},
                 {QStringLiteral("emitent"), QStringLiteral("Emitent"), 12},
                 {QStringLiteral("locatie_livrare"), QStringLiteral("LocatieLivrare"), 20},
                 {QStringLiteral("actiune_livrare"), QStringLiteral("ActiuneLivrare"), 20},
                 {QStringLiteral("ore"), QStringLiteral("Ore")},
                 {QStringLiteral("detaliu_actiune"), QStringLiteral("DetaliuActiune"), 30},
                 {QStringLiteral("proces_verbal_receptie"), QStringLiteral("PVR"), 12},
                 {QStringLiteral("cant_pvr"), QStringLiteral("cant")},
                 {QStringLiteral("scv_doc_poz"), QStringLiteral("scv_p")}};
    s.pickers = {contractLocationPicker(),
                 listPicker(QStringLiteral("emitent"), win::TfrmEmitenti, {{"emitent", "emitent"}}),
                 listPicker(QStringLiteral("actiune_livrare"), win::TfrmActiuniLivrare,
                            {{"actiune_livrare", "actiune_livrare"}})};
    s.inactiv = InactivFilter::None;
    return s;
}
CodeListSpec actionsSpec() {
    CodeListSpec s(QStringLiteral("frmActiuniLivrare"), QStringLiteral("Actiuni livrare"),
                   QStringLiteral("Actiune_livrare"), QStringLiteral("actiune_livrare"),
                   {QStringLiteral("actiune_livrare")});
    s.columns = {{QStringLiteral("actiune_livrare"), QStringLiteral("ActiuniLivrare"), 30},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // New actions start with Inactiv set to false rather than left null.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    return s;
}
} // namespace

TDocRowsList::TDocRowsList(CodeListSpec spec, QWidget* parent) : TCodeListWindow(std::move(spec), parent) {
    // The handler reads m_doc and m_scv when a row is added, not when it is registered, so it
    // follows later setDocument calls. A line number of 0 or less counts as none, and scv is then
    // not written here.
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(QStringLiteral("data_doc"), m_doc.dataDoc);
        d.setValue(QStringLiteral("tip_doc"), m_doc.tipDoc);
        d.setValue(QStringLiteral("nr_doc"), m_doc.nrDoc);
        if (d.fieldNames().contains(QStringLiteral("scv")) && m_scv > 0) d.setValue(QStringLiteral("scv"), m_scv);
    };
}

// Only stores the key; the rows on screen change at the next reopen.
void TDocRowsList::setDocument(const DocumentKey& k, int scv) {
    m_doc = k;
    m_scv = scv;
}

void TDocRowsList::reopen() {
    // While a row is being edited nothing is reloaded, so unsaved input is not lost and the
    // earlier rows stay.
    if (ds().isEditing()) return;
    ds().close();
    bindDocumentKey(ds(), m_doc, kProcDocKeyNames);
    if (ds().sql().contains(QStringLiteral(":pscv"))) ds().setParam(QStringLiteral("pscv"), Value(m_scv));
    ds().open();
}

TfrmDocLocatieLivrare::TfrmDocLocatieLivrare(QWidget* parent) : TDocRowsList(locationsSpec(), parent) {
    // Added to the base class's handler, not instead of it: the base writes the document key, this
    // one the issuer if the caller gave one.
    ds().onNewRecord += [this](Dataset& d) {
        if (!emitent.isEmpty()) d.setValue(QStringLiteral("emitent"), emitent);
    };
}

// Switches the list to the document of the pick request and keeps the window's own key in m_saved,
// which endPick puts back.
void TfrmDocLocatieLivrare::applyPickParams(const PickParams& p) {
    m_saved = m_doc;
    m_doc = p.document;
    reopen();
}

void TfrmDocLocatieLivrare::endPick() {
    m_doc = m_saved;
    // Closed so that the picked document's rows do not remain under the restored key; a reopen is
    // needed before the list is used again.
    ds().close();
}

TfrmDocPozLocatieLivrare::TfrmDocPozLocatieLivrare(QWidget* parent) : TDocRowsList(lineLocationsSpec(), parent) {}

TfrmDocUrmarireLivrare::TfrmDocUrmarireLivrare(QWidget* parent) : TDocRowsList(trackingSpec(), parent) {
    // a new entry follows the largest number (never the count: rows may have been deleted)
    ds().onNewRecord += [this](Dataset& d) {
        // Starts from 0, so the first entry gets 1. With entries 1, 2 and 5 the next is 6, whereas
        // counting rows would give 4 and later run into the existing 5.
        int max = 0;
        for (int i = 0; i < d.recordCount(); ++i) max = std::max(max, d.valueAt(i, QStringLiteral("scv")).asInt());
        d.setValue(QStringLiteral("scv"), max + 1);
    };
    auto* b = new QPushButton(QStringLiteral("Actiuni Livrare"), this);
    b->setObjectName(QStringLiteral("btnActiuniLivrare"));
    // Inside a QDialog an auto-default button can be pressed by Enter; this keeps Enter in the
    // list from opening the actions window.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this] { actiuniLivrare(); });
    topBar()->addWidget(b);
}

void TfrmDocUrmarireLivrare::actiuniLivrare() { form<TfrmActiuniLivrare>().showForm(); }

// Derives from TCodeListWindow directly because the actions belong to no document and need no
// document key.
TfrmActiuniLivrare::TfrmActiuniLivrare(QWidget* parent) : TCodeListWindow(actionsSpec(), parent) {}

} // namespace qir
