#include "delivery/lines/AvzLinesFrom.h"
#include "app/door/Pick.h"
#include "app/door/WindowRegistry.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include "delivery/generation/AvzGenerationService.h"
#include <QDateEdit>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {
QDateEdit* dateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    return d;
}
} // namespace

TfrmAnalizaNecesarInPerioada::TfrmAnalizaNecesarInPerioada() : Form(QStringLiteral("frmAnalizaNecesarInPerioada")) {
    setWindowTitle(QStringLiteral("frmAnalizaNecesarInPerioada"));
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), delivery::needsSql(), this);
    m_ds->setObjectName(QStringLiteral("dstempnecesar"));
    m_ds->setUpdateTable(QStringLiteral("tempnecesar"), {QStringLiteral("cheie")});
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Perioada "), this);
    auto* g = new QGridLayout(box);
    m_incepAnaliza = dateEdit(box, QStringLiteral("cxDateEdit_DataIncepAnaliza"));
    m_sfAnaliza = dateEdit(box, QStringLiteral("cxDateEdit_DataSfAnaliza"));
    m_incepCrt = dateEdit(box, QStringLiteral("cxDateEdit_DataIncepCrt"));
    m_sfCrt = dateEdit(box, QStringLiteral("cxDateEdit_DataSfCrt"));
    m_stoc = dateEdit(box, QStringLiteral("cxDateEdit_DataStoc"));
    g->addWidget(new QLabel(QStringLiteral("Vanzari in perioada"), box), 0, 0);
    g->addWidget(m_incepAnaliza, 0, 1);
    g->addWidget(m_sfAnaliza, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Aprovizionari in perioada"), box), 1, 0);
    g->addWidget(m_incepCrt, 1, 1);
    g->addWidget(m_sfCrt, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Intrari de la data"), box), 2, 0);
    g->addWidget(m_stoc, 2, 1);
    root->addWidget(box);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGridNecesar"));
    m_grid->setAppendAllowed(false);
    root->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& caption, const QString& name, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [run] { runGuarded(run); });
        buttons->addWidget(b);
    };
    add(QStringLiteral("Cauta"), QStringLiteral("btnCauta"), [this] { cauta(); });
    add(QStringLiteral("Generare Pozitii Document"), QStringLiteral("btnGenerare"), [this] { generarePozitii(); });
    buttons->addStretch();
    root->addLayout(buttons);
}

void TfrmAnalizaNecesarInPerioada::setNote(const DocumentKey& note, std::function<void()> rereadLines) {
    m_note = note;
    m_reread = std::move(rereadLines);
    if (m_ds->isActive()) m_ds->close();
}

void TfrmAnalizaNecesarInPerioada::proposeDates(const QDate& today) {
    m_incepAnaliza->setDate(QDate(today.year() - 1, 1, 1));
    m_sfAnaliza->setDate(today.addDays(-1));
    const QDate in30 = today.addDays(30);
    m_incepCrt->setDate(QDate(in30.year(), in30.month(), 1));
    // to the end of the year, of the next one when the supplies start there
    // (from early December): never a period that ends before it starts
    m_sfCrt->setDate(QDate(std::max(today.year(), in30.year()), 12, 31));
    m_stoc->setDate(today.addDays(-30));
}

void TfrmAnalizaNecesarInPerioada::cauta() {
    BusyCursor busy;
    if (m_ds->isActive()) m_ds->close();
    delivery::prepareNeeds(*m_ds->connection(), m_incepCrt->date(), m_sfCrt->date(), m_incepAnaliza->date(),
                           m_sfAnaliza->date(), m_note, m_stoc->date());
    m_ds->open();
    const QStringList editable{QStringLiteral("cod_art"),         QStringLiteral("cant_total"),
                               QStringLiteral("stoc_crt_pl"),     QStringLiteral("stoc_crt_sediu"),
                               QStringLiteral("cant_statistica"), QStringLiteral("cant_de_livrat"),
                               QStringLiteral("cant_propus"),     QStringLiteral("isbn_carte")};
    for (const QString& f : m_ds->fieldNames())
        if (!editable.contains(f)) m_ds->setReadOnly(f);
    m_grid->setDataset(m_ds, true);
    if (auto* c = m_grid->grid().column(QStringLiteral("cheie"))) c->visible = false;
}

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
    : Form(QStringLiteral("frmDoc_sursa_licitatie_client")) {
    setWindowTitle(QStringLiteral("frmDoc_sursa_licitatie_client"));
    m_ds = new Dataset(roleConnection(ConnectionRole::ConQIR), delivery::tenderListSql(), this);
    m_ds->setObjectName(QStringLiteral("dsDoc_sursa"));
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
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { this->ok(); }); });
    buttons->addWidget(ok);
    root->addLayout(buttons);
}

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
    for (const char* hidden : {"id", "session_key"})
        if (auto* c = m_grid->grid().column(QString::fromLatin1(hidden))) c->visible = false;
}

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
std::function<void()> rereadOf(TDocEditorWindow& w) {
    return [p = QPointer<TDocEditorWindow>(&w)] {
        if (!p || !p->hasDocument()) return;
        p->refreshHeader();
        if (p->lines().isActive() && !p->lines().isEditing()) p->lines().refresh();
    };
}
} // namespace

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

void generareDinIstoric(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    auto& n = form<TfrmAnalizaNecesarInPerioada>();
    n.setNote(w.key(), rereadOf(w));
    n.proposeDates(QDate::currentDate());
    n.showForm();
}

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
