/*
 * Shows a client's credit figures for one document and, on request, the client's open documents in
 * a second window. showCredit stores the document and the client, and FormShow fills the screen
 * from those two members: the title, three plain boxes and a dataset whose fields are bound to the
 * other boxes. The detail window receives only the client, through paramClient, which has to be
 * set before it is shown.
 */
#include "orders/credit/FrmInformatiiCreditare.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowRegistry.h"
#include "core/ConnectionRole.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/SqlCatalog.h"
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmInformatiiCreditare)
QIR_REGISTER_WINDOW(TfrmInformatiiCreditareDetaliere)

namespace {
const QString kFigures = QStringLiteral("select * from o_gen_sold_creditare(:pDataDoc, :pTipDoc, :pNrDoc)");
// collectable commercial documents once listed, and the other collectable documents
const QString kOpenDocuments = QStringLiteral(
    "select * from view_doc_com_rest_curent where partener = :ppartener and "
    "((urm_incasare_doc_com and data_listare is not null) or (urm_incasare and not urm_incasare_doc_com)) "
    "order by data_doc, nr_doc");
QIR_SQL_STATEMENT("orders", "frmInformatiiCreditare/dsSoldCreditare", kFigures, "o_gen_sold_creditare")
QIR_SQL_STATEMENT("orders", "frmInformatiiCreditareDetaliere/dsview_doc_com_rest_curent", kOpenDocuments)
} // namespace

// The statement takes two groups of rows: with urm_incasare_doc_com set a row needs a
// data_listare, otherwise urm_incasare alone is enough. A row with both flags set and no
// data_listare is therefore left out, since the second group excludes urm_incasare_doc_com.
TfrmInformatiiCreditareDetaliere::TfrmInformatiiCreditareDetaliere()
    : TOrderKeyGrid(QStringLiteral("frmInformatiiCreditareDetaliere"), QStringLiteral("Rest de incasat"),
                    kOpenDocuments,
                    {{"data_doc", "data_doc"},
                     {"tip_doc", "tip_doc"},
                     {"nr_doc", "nr_doc"},
                     {"data_scadenta", "data_scadenta"},
                     {"zile_intirziere", "zile_intirziere"},
                     {"val_creditare_client_lei", "val_creditare_client_lei"},
                     {"val_mon", "val_mon"},
                     {"moneda", "moneda"},
                     {"curs", "curs"},
                     {"val_mon_lei", "val_mon_lei"},
                     {"val_mon_avans_lei", "val_mon_avans_lei"},
                     {"val_mon_inc", "val_mon_inc"},
                     {"val_mon_inc_previz", "val_mon_inc_previz"},
                     {"val_mon_dimin_negru", "val_mon_dimin_negru"},
                     {"val_mon_dimin_rosu", "val_mon_dimin_rosu"}}) {}

// The title and the parameter are set before the base class takes over, so each showing uses the
// current paramClient.
void TfrmInformatiiCreditareDetaliere::FormShow() {
    setTitle(QStringLiteral("Rest de incasat pentru ") + paramClient);
    setParams({{QStringLiteral("ppartener"), Value(paramClient)}});
    TOrderKeyGrid::FormShow();
}

TfrmInformatiiCreditare::TfrmInformatiiCreditare() : Form(QStringLiteral("frmInformatiiCreditare")) {
    setWindowTitle(QStringLiteral("Informatii Creditare"));
    m_ds = windowDataset(*this, QStringLiteral("dsSoldCreditare"), kFigures);
    auto* root = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblPartener"));
    root->addWidget(m_title);
    auto* form = new QFormLayout;
    // Makes a read-only box, adds it to the form under its caption and returns it, so that the
    // caller can keep the pointer or bind it to a field.
    auto box = [this, form](const char* name, const char* caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(QString::fromLatin1(caption), e);
        return e;
    };
    m_data = box("edDataDoc", "DataDoc");
    m_tip = box("edTipDoc", "TipDoc");
    m_nr = box("edNrDoc", "NrDoc");
    auto* binder = new FieldBinder(m_ds, this);
    // The database field's name serves also as the box's object name, so changing one here changes
    // both.
    for (const auto& [field, caption] :
         QList<QPair<const char*, const char*>>{{"val_depasire", "ValoareDepasire"},
                                                {"zile_depasire", "ZileDepasire"},
                                                {"plimita_creditare_la_client", "LimitaCreditareClient"},
                                                {"pnr_zile_intirz_admise", "ZileIntarziereAdmise"}})
        binder->bind(box(field, caption), QString::fromLatin1(field), true);
    root->addLayout(form);
    auto* det =
        commandButton(this, QStringLiteral("Detaliere"), QStringLiteral("btnDetaliere"), [this] { detaliere(); });
    root->addWidget(det, 0, Qt::AlignLeft);
}

void TfrmInformatiiCreditare::showCredit(const DocumentKey& doc, const QString& client) {
    m_doc = doc;
    m_client = client;
    // A window already on screen is refilled by hand, because storing the new document and client
    // changes nothing that is shown. Both members must be set before this, as FormShow reads them.
    if (isVisible()) FormShow();
    showForm();
}

QString TfrmInformatiiCreditare::title() const { return m_title->text(); }

void TfrmInformatiiCreditare::FormShow() {
    m_title->setText(QStringLiteral("Partener ") + m_client);
    m_data->setText(m_doc.dataDoc.toString(QStringLiteral("dd.MM.yyyy")));
    m_tip->setText(m_doc.tipDoc);
    m_nr->setText(m_doc.nrDoc);
    // Closed before the parameters change and opened after them, so the figures are computed for
    // the document just written in the boxes.
    m_ds->close();
    m_ds->setParam(QStringLiteral("pDataDoc"), Value(m_doc.dataDoc));
    m_ds->setParam(QStringLiteral("pTipDoc"), Value(m_doc.tipDoc));
    m_ds->setParam(QStringLiteral("pNrDoc"), Value(m_doc.nrDoc));
    m_ds->open();
}

void TfrmInformatiiCreditare::detaliere() {
    auto& d = form<TfrmInformatiiCreditareDetaliere>();
    // Only the client is passed on, so the list is not limited to the document shown here.
    d.paramClient = m_client;
    d.showModal();
}

} // namespace qir
