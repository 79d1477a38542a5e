/*
 * Fills a delivery note from three sources: a client order, the needs estimated for a period, and
 * the items of a tender. Each entry function returns at once without a document; otherwise it
 * picks an order or opens a window, and the lines are written by the database, after which
 * rereadOf brings them into the editor. The two windows show rows the database has prepared
 * beforehand, and post a pending edit before generating lines from them. Both need setNote before
 * they generate lines.
 */
#include "delivery/lines/AvzLinesFrom.h"
#include "app/families/WindowDataset.h"
#include "app/door/Pick.h"
#include "app/door/NeedsAnalysis.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/GridButtons.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "delivery/FrmAVZ_C.h"
#include "delivery/NoteReread.h"
#include "delivery/generation/AvzGenerationService.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

TfrmAnalizaNecesarInPerioada::TfrmAnalizaNecesarInPerioada() : Form(QStringLiteral("frmAnalizaNecesarInPerioada")) {
    setWindowTitle(QStringLiteral("Analiza necesar in perioada"));
    m_ds = windowDataset(*this, QStringLiteral("dstempnecesar"), delivery::needsSql());
    // Edits are written back to tempnecesar by cheie, so the query has to keep returning that
    // column although cauta hides it.
    m_ds->setUpdateTable(QStringLiteral("tempnecesar"), {QStringLiteral("cheie")});
    auto* root = new QVBoxLayout(this);
    m_period = new NeedsPeriodBox(QStringLiteral(" Perioada "), this);
    root->addWidget(m_period);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridNecesar"));
    // Appending is off and the navigator offers only edit and post: the operator adjusts the rows
    // that cauta prepared.
    m_grid->setAppendAllowed(false);
    m_grid->setEnterMovesToNextCell(true);
    m_grid->setNavigatorButtons(grid::NavEdit | grid::NavPost);
    root->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    addNeedsAnalysisButtons(
        this, buttons, [this] { cauta(); }, [this] { generarePozitii(); });
    addLayoutButton(this, buttons, m_grid, QStringLiteral("NecesarInPerioada"),
                    {QStringLiteral("E&xportGrid"), QStringLiteral("&Deschide"),
                     QStringLiteral("Salvare/Restaurare Mod Prezentare Grid")});
    addExportButtons(this, buttons, m_grid, QStringLiteral("lblUltimulFisier"));
    addPrintButton(this, buttons, m_grid, windowTitle());
    buttons->addStretch();
    root->addLayout(buttons);
}

// Closing the dataset drops the needs shown for the previous note; cauta has to run again for this
// one.
void TfrmAnalizaNecesarInPerioada::setNote(const DocumentKey& note, std::function<void()> rereadLines) {
    m_note = note;
    m_reread = std::move(rereadLines);
    if (m_ds->isActive()) m_ds->close();
}

// prepareNeeds has to come before the opening, or the grid would show the former calculation. It
// runs on the dataset's own connection, and if it throws the dataset stays closed.
void TfrmAnalizaNecesarInPerioada::cauta() {
    BusyCursor busy;
    if (m_ds->isActive()) m_ds->close();
    delivery::prepareNeeds(*m_ds->connection(), dataIncepCrt()->date(), dataSfCrt()->date(), dataIncepAnaliza()->date(),
                           dataSfAnaliza()->date(), m_note, dataStoc()->date());
    m_ds->open();
    const QStringList editable{QStringLiteral("cod_art"),         QStringLiteral("cant_total"),
                               QStringLiteral("stoc_crt_pl"),     QStringLiteral("stoc_crt_sediu"),
                               QStringLiteral("cant_statistica"), QStringLiteral("cant_de_livrat"),
                               QStringLiteral("cant_propus"),     QStringLiteral("isbn_carte")};
    // The list names what may be edited, so a field added to the query later is read-only until it
    // is added there too.
    for (const QString& f : m_ds->fieldNames())
        if (!editable.contains(f)) m_ds->setReadOnly(f);
    m_grid->setDataset(m_ds, true);
    static const QList<QPair<const char*, const char*>> captions{
        {"articol", "Articol"},          {"cod_art", "CodArt"},
        {"cant_total", "Vanzari"},       {"stoc_crt_pl", "StocPL"},
        {"stoc_crt_sediu", "StocSediu"}, {"cant_statistica", "Statistica"},
        {"cant_de_livrat", "DeLivrat"},  {"cant_propus", "Propus"},
        {"autori", "Autori"},            {"producator", "Producator"},
        {"pret_amanunt", "PretAmanunt"}, {"isbn_carte", "ISBN Carte"},
        {"an_aparitie_carte", "AnAparitieCarte"}, {"magazie_sursa", "MagazieSursa"},
        {"data_incep_crt", "DataIncepCrt"}, {"data_sf_crt", "DataSfCrt"}};
    // A caption whose column the query does not return is passed over.
    for (const auto& [f, caption] : captions)
        if (auto* c = m_grid->grid().column(QString::fromLatin1(f))) c->caption = QString::fromLatin1(caption);
    if (auto* c = m_grid->grid().column(QStringLiteral("cheie"))) c->visible = false;
    emit m_grid->grid().columnsChanged();
}

// A row still in edit is posted first, because linesFromNeeds works in the database and would miss
// the last typed value. If posting or generating throws, done is not reached and the window stays
// open with its rows; otherwise it closes before the opener's callback re-reads the note.
void TfrmAnalizaNecesarInPerioada::generarePozitii() {
    {
        BusyCursor busy;
        if (m_ds->isEditing()) m_ds->post();
        delivery::linesFromNeeds(*m_ds->connection(), m_note);
    }
    done(QDialog::Accepted);
    if (m_reread) m_reread();
}

// ---------------------------------------------------------------- the tender's items

TfrmDoc_sursa_licitatie_client::TfrmDoc_sursa_licitatie_client()
    : TNoteGridForm(QStringLiteral("frmDoc_sursa_licitatie_client")) {
    setWindowTitle(QStringLiteral("Documente sursa licitatie client"));
    // m_ds, m_grid and m_note are inherited. A row is identified by session_key and id together
    // when its tick is written back.
    m_ds = windowDataset(*this, QStringLiteral("dsDoc_sursa"), delivery::tenderListSql(), ConnectionRole::ConQIR);
    m_ds->setUpdateTable(QStringLiteral("temp_doc_sursa_licitatie"),
                         {QStringLiteral("session_key"), QStringLiteral("id")});
    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridDoc_sursa"));
    m_grid->setAppendAllowed(false);
    root->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    // The this-> is needed: within the constructor the plain name ok means the button pointer, not
    // the method.
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { this->ok(); }); });
    buttons->addWidget(ok);
    root->addLayout(buttons);
}

// Opens the query afresh at each showing, so the list the editor has just prepared is the one that
// appears. The tick in selectat is the only value that can be changed.
void TfrmDoc_sursa_licitatie_client::FormShow() {
    if (m_ds->isActive()) m_ds->close();
    m_ds->open();
    for (const QString& f : m_ds->fieldNames())
        if (f != QLatin1String("selectat")) m_ds->setReadOnly(f);
    m_grid->setDataset(m_ds, true);
    static const QList<QPair<const char*, const char*>> captions{{"licitatie", "Licitatie"},
                                                                 {"data_licitatie", "DataLicitatie"},
                                                                 {"nr_contract", "NrContract"},
                                                                 {"detalii_contract", "DetaliiContract"},
                                                                 {"selectat", "Selectat"},
                                                                 {"articol", "Articol"},
                                                                 {"deponent", "Deponent"},
                                                                 {"autor", "Autor"},
                                                                 {"data_doc_iesire", "DataDocIesire"},
                                                                 {"tip_doc_iesire", "TipDocIesire"},
                                                                 {"nr_doc_iesire", "NrDocIesire"},
                                                                 {"scv_doc_iesire", "ScvDocIesire"}};
    for (const auto& [f, caption] : captions)
        if (auto* c = m_grid->grid().column(QString::fromLatin1(f))) c->caption = QString::fromLatin1(caption);
    // Hidden rather than left out of the query, since together they are the update key.
    for (const char* hidden : {"id", "session_key"})
        if (auto* c = m_grid->grid().column(QString::fromLatin1(hidden))) c->visible = false;
}

// The last tick may still be in edit; left unposted, the database would not see it. An exception
// keeps the window open. The note is not re-read here: generareDinLicitatii does that once the
// window has closed.
void TfrmDoc_sursa_licitatie_client::ok() {
    if (m_ds->isActive() && m_ds->isEditing()) m_ds->post();
    {
        BusyCursor busy;
        delivery::linesFromTender(*m_ds->connection(), m_note);
    }
    done(QDialog::Accepted);
}

namespace avzlines {

namespace {
using delivery::rereadOf;
} // namespace

// The note is re-read also when no order was chosen. On a DbError the re-read comes before the
// message, so the editor is already up to date behind it; other exceptions go up without a
// re-read.
void generareDinComanda(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    const Dataset& h = w.header();
    // the partner's open client orders only
    const auto chosen = pick({win::TfrmComanda_Contract,
                              {.partener = h.value(QStringLiteral("partener")), .tipDoc = QStringLiteral("Cmd_C")}});
    if (chosen) {
        const DocumentKey order{chosen->value(QStringLiteral("data_doc")).asDate(),
                                chosen->value(QStringLiteral("tip_doc")).asString(),
                                chosen->value(QStringLiteral("nr_doc")).asString()};
        try {
            BusyCursor busy;
            delivery::linesFromOrder(w.conn(), order, w.key());
        } catch (const DbError& e) {
            rereadOf(w)();
            dialogs().message(e.message(), MessageKind::Error);
            return;
        }
    }
    rereadOf(w)();
}

// Does not re-read the note itself: the window is given the callback instead, and in the newer
// analysis generarePozitii runs it once the lines are generated.
void generareDinIstoric(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    // the older editor keeps the older analysis (the same dates, the same
    // database functions on the note's key)
    if (auto* e = qobject_cast<TfrmAVZ_C_*>(&w); e && e->older()) {
        contractOf<NeedsAnalysisWindow>(win::TfrmAnalizaNecesar).analyseFor(w.key(), rereadOf(w));
        return;
    }
    auto& n = form<TfrmAnalizaNecesarInPerioada>();
    n.setNote(w.key(), rereadOf(w));
    n.proposeDates(QDate::currentDate());
    n.showForm();
}

// The list is prepared before the window is shown, because its FormShow opens the query straight
// away. The inner scope ends the busy cursor before the modal window waits for the operator.
void generareDinLicitatii(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    const DocumentKey k = w.key();
    {
        BusyCursor busy;
        delivery::prepareTenderList(w.conn(), k);
    }
    auto& t = form<TfrmDoc_sursa_licitatie_client>();
    t.setNote(k);
    t.showModal();
    // the note re-read whatever the window did
    rereadOf(w)();
}

} // namespace avzlines

} // namespace qir
