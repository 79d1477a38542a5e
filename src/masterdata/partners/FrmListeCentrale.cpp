/*
 * Shows two read-only lists fed from the central connection. The country list simply runs its
 * query there. The public entities take two steps: PartnerService reads them centrally, then they
 * travel as JSON text in m_entitati to a query that joins them to the partners. The update button
 * sends that same text to the service and then reads everything again.
 */
#include "masterdata/partners/FrmListeCentrale.h"
#include "masterdata/partners/PartnerService.h"

#include "app/families/CodeListLinks.h"
#include "app/services/HelpSite.h"
#include "app/door/WindowRegistry.h"
#include "core/ChangeNotice.h"
#include "core/Dialogs.h"
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

namespace qir {

using S = QString;

static CodeListSpec isoTaraSpec() {
    CodeListSpec s(S("frmIsoTara"), S("Coduri ISO ale tarilor"), S("IsoTara"), QString(), {S("cod_tara")});
    s.sql = S("select tara, cod_tara from iso_tara order by tara");
    s.role = ConnectionRole::PgConQirGen;
    s.readOnly = true;
    s.columns = {{S("tara"), S("Tara"), 30}, {S("cod_tara"), S("CodTara"), 6}};
    // The query returns only the name and the code, so there is no inactive flag to filter on.
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.helpLabel = false;
    return s;
}

TfrmIsoTara::TfrmIsoTara(QWidget* parent) : TCodeListWindow(isoTaraSpec(), parent) {}

// ---------------------------------------------------------------- public entities

static CodeListSpec entitatiSpec() {
    CodeListSpec s(S("frmEntitatiPublice"), S("Entitati Publice"), S("AnafEntitatiPublice"), QString(), {S("cif")});
    // A null parameter becomes an empty JSON array, which makes the query valid with no rows. An
    // entity without a partner stays in the list with empty partner fields, and one whose code two
    // partners share appears twice. data_publicare is not a grid column; reopen reads it for the
    // heading.
    s.sql = S("select ep.cif, ep.data_publicare, p.partener, p.da_nu_bugetar"
              "  from json_to_recordset(coalesce(:pentitati, '[]')::json) as ep(cif text, data_publicare date)"
              "  left join partener p on p.cod_cci = ep.cif"
              " order by ep.cif, p.partener");
    s.readOnly = true;
    s.columns = {
        {S("cif"), S("cif"), 12}, {S("partener"), S("partener"), 40}, {S("da_nu_bugetar"), S("da_nu_bugetar")}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.helpLabel = false;
    return s;
}

// The variable is trimmed first, so a value of blanks counts as unset and the built-in address is
// used.
QString TfrmEntitatiPublice::listaUrl() {
    const QString a = qEnvironmentVariable("QIR_ANAF_ENTITATI_URL").trimmed();
    return a.isEmpty() ? S("https://extranet.anaf.mfinante.gov.ro/anaf/extranet/EXECUTIEBUGETARA/alte_rapoarte/"
                           "Lista_entitatilor_publice")
                       : a;
}

TfrmEntitatiPublice::TfrmEntitatiPublice(QWidget* parent) : TCodeListWindow(entitatiSpec(), parent) {
    m_label1 = new QLabel(this);
    m_label1->setObjectName(S("Label1"));
    m_btnActualizare = new QPushButton(S("Actualizare da_nu_bugetar in tabela partener"), this);
    m_btnActualizare->setObjectName(S("btnActualizare"));
    topBar()->addWidget(m_label1);
    topBar()->addStretch();
    topBar()->addWidget(m_btnActualizare);
    // The address is worked out at the click, not when the window is built.
    topBar()->addWidget(codeListLinkLabel(
        S("Lista entitatilor publice (ANAF)"), [] { openHelpUrl(QUrl(listaUrl())); }, this));
    connect(m_btnActualizare, &QPushButton::clicked, this, [this] { runGuarded([this] { actualizareBugetar(); }); });
}

void TfrmEntitatiPublice::reopen() {
    QJsonArray rows;
    // The central read comes before the dataset is closed, so an exception here leaves the old
    // list and m_entitati as they were. The result is read by position: column 0 is the code,
    // column 1 the publication date.
    const Result r = PartnerService(*roleConnection(ConnectionRole::PgConQirGen)).publicEntities();
    for (int i = 0; i < r.rowCount(); ++i) {
        QJsonObject o;
        o.insert(S("cif"), r.value(i, 0).asString());
        const Value d = r.value(i, 1);
        // A missing date is sent as JSON null and arrives as SQL null; a present one goes in ISO
        // form, which PostgreSQL reads the same way under any date style.
        o.insert(S("data_publicare"), d.isNull() ? QJsonValue() : QJsonValue(d.asDate().toString(Qt::ISODate)));
        rows.append(o);
    }
    m_entitati = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    ds().close();
    ds().setParam(S("pentitati"), Value(m_entitati));
    ds().open();
    // The first row's date stands for the whole list. An empty list and a missing date are treated
    // alike: the dataset is closed again and the heading shows the message instead.
    const Value first = ds().isEmpty() ? Value() : ds().valueAt(0, S("data_publicare"));
    if (first.isNull()) {
        ds().close();
        m_label1->setText(S("Data publicare necompletata, contactati QIR."));
    } else {
        m_label1->setText(S("Entitati publice la data ") + first.asDate().toString(S("dd.MM.yyyy")));
    }
}

void TfrmEntitatiPublice::actualizareBugetar() {
    // Empty only before the first read: a read that finds no entities still stores the text [], so
    // it does not cause a second one here.
    if (m_entitati.isEmpty()) reopen();
    PartnerService(*ds().connection()).markBudgetFunded(m_entitati);
    // Sent after the update, so that a listener reading partener again finds the new flags; this
    // window then refreshes itself through reopen.
    ChangeNotice::publish({S("partener"), TableChange::Kind::Posted, nullptr});
    reopen();
    dialogs().message(S("Partenerii au fost actualizati."), MessageKind::Information);
}

QIR_REGISTER_WINDOW(TfrmIsoTara)
QIR_REGISTER_WINDOW(TfrmEntitatiPublice)

} // namespace qir
