/*
 * Turns the operator's menu rights into a tree and opens the windows behind its nodes. FormCreate
 * runs the menu query, rowsOf copies the result into plain rows and buildTree makes the nodes,
 * which carry their untranslated text as hidden data. A left click passes through eventFilter to
 * TreeView1Click and dispatch, which looks that hidden text up in the static dispatch table;
 * runEntry then gets the windows and shows them in the order the entry needs. The constructor only
 * prepares the widgets and the query, so the tree stays empty until FormCreate has run.
 */
#include "app/windows/FrmMenuProductie.h"
#include "app/door/NotAvailable.h"
#include "app/services/AppService.h"
#include "core/SqlCatalog.h"
#include "core/Session.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace qir {

const QString TfrmMenuProductie::statusText = QStringLiteral("ZADi Rivizuvoz XE v. 27.03.2025 15:25");

namespace {
// Non-owning: the constructor sets it and the destructor clears it, so frmMenuProductie() gives
// null outside the window's lifetime.
TfrmMenuProductie* g_menu = nullptr;

// Data role of the untranslated text on column 0. addNode writes it and idMenu reads it, so both
// must use the same role and column.
constexpr int IdRole = Qt::UserRole + 1;

// A null parent makes a top-level item. The item is appended after its existing siblings and
// belongs to the tree from then on, so the order of calls is the order shown.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& label, const QString& id) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, label);
    item->setData(0, IdRole, id);
    return item;
}

// The first node with exactly this label, in the tree's overall order
// (top to bottom, parents before children).
QTreeWidgetItem* findFirst(QTreeWidget* tree, const QString& label) {
    // The iterator yields null after the last item, which ends the loop. The comparison is exact
    // and case-sensitive, and uses the label shown rather than the hidden id.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == label) return *it;
    return nullptr;
}

// Turns a null answer of the registry into a UserError naming the class, so callers can use the
// returned pointer without a test.
Form* menuWindow(const QString& className) {
    Form* f = WindowRegistry::instance(className);
    if (!f) throw UserError(QStringLiteral("Fereastra %1 nu este disponibila.").arg(className));
    return f;
}

} // namespace

// Union of both lists, creation order first. For "Proces Verbal de Dezasamblare" the two lists
// hold the same two names in opposite order, and the result is TfrmPVD, TfrmPVD_Cauta.
QStringList MenuEntry::windows() const {
    QStringList all = create;
    for (const QString& s : show)
        if (!all.contains(s)) all << s;
    return all;
}

TfrmMenuProductie* frmMenuProductie() { return g_menu; }

TfrmMenuProductie::TfrmMenuProductie() : Form(QStringLiteral("frmMenuProductie")) {
    g_menu = this;
    setWindowTitle(QStringLiteral("Meniu Productie"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setStyleSheet(QStringLiteral("QTreeWidget { background-color: #FFFFD9; }"));
    // Stretch 1 gives the tree the spare height; the status label keeps its own.
    lay->addWidget(TreeView1, 1);

    lblStatus = new QLabel(statusText, this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont f = lblStatus->font();
    f.setBold(true);
    lblStatus->setFont(f);
    lblStatus->setStyleSheet(QStringLiteral("QLabel { background-color: #EDB712; }"));
    lblStatus->setAutoFillBackground(true);
    lay->addWidget(lblStatus);

    resize(360, 640);
    move(0, 0);

    // Expanding or collapsing a node selects it first.
    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { TreeView1->setCurrentItem(item); });
    // TreeView1Click works from the current item, so the node being opened or closed has to become
    // current here as well.
    connect(TreeView1, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { TreeView1->setCurrentItem(item); });
    // Mouse events of an item view arrive at its viewport, not at the tree widget itself, so a
    // filter on TreeView1 would not see the clicks.
    TreeView1->viewport()->installEventFilter(this);

    dsMeniu.setObjectName(QStringLiteral("dsMeniu"));
    dsMeniu.setSql(menuSql());
    // Only a first binding: FormCreate sets the connection again, to the session's conQIR, before
    // it opens the dataset.
    dsMeniu.setConnection(roleConnection(ConnectionRole::ConQIR));
}

// The tree is a child widget and is destroyed only after this body, so the filter is taken off
// first. The global pointer is cleared only if it still points here, which leaves a newer instance
// registered.
TfrmMenuProductie::~TfrmMenuProductie() {
    if (TreeView1) TreeView1->viewport()->removeEventFilter(this);
    if (g_menu == this) g_menu = nullptr;
}

// One row is one path: b is a top item (no menuqir_sup) granted to the operator, and c, d and e
// are the levels below it, null where the path ends. The coalesce in the where clause picks the
// deepest item present and requires a right on it. For a path b, c, d without e, d is tested and c
// needs no right of its own. An item that has children therefore appears only through a granted
// path below it.
QString TfrmMenuProductie::menuSql() {
    // The sort matters to buildTree: ordering by scv_1 and nod_1 first keeps the rows of a top
    // item together, and buildTree starts a new top item whenever that label differs from the
    // previous row's. Labels fall back to the item text when the operator's language has no
    // translation.
    return QStringLiteral("select a.emitent, a.aplicatie,\n"
                          "       coalesce(lb.menuqir_lang, b.menuqir) as nod_1,\n"
                          "       coalesce(lc.menuqir_lang, c.menuqir) as nod_2,\n"
                          "       coalesce(ld.menuqir_lang, d.menuqir) as nod_3,\n"
                          "       coalesce(le.menuqir_lang, e.menuqir) as nod_4,\n"
                          "       b.scv as scv_1, c.scv as scv_2, d.scv as scv_3, e.scv as scv_4,\n"
                          "       b.menuqir as id_traducere, c.menuqir as id_traducere_1,\n"
                          "       d.menuqir as id_traducere_2, e.menuqir as id_traducere_3\n"
                          "  from emitent_menuqir a\n"
                          "  join emitent em on em.emitent = a.emitent\n"
                          "  join menuqir b on b.menuqir = a.menuqir and b.aplicatie = a.aplicatie\n"
                          "                and b.menuqir_sup is null\n"
                          "  left join menuqir c on c.menuqir_sup = b.menuqir and c.aplicatie = b.aplicatie\n"
                          "  left join menuqir d on d.menuqir_sup = c.menuqir and d.aplicatie = c.aplicatie\n"
                          "  left join menuqir e on e.menuqir_sup = d.menuqir and e.aplicatie = d.aplicatie\n"
                          "  left join menuqir_lang lb on lb.menuqir = b.menuqir and lb.aplicatie = b.aplicatie\n"
                          "                           and lb.lang = em.lang\n"
                          "  left join menuqir_lang lc on lc.menuqir = c.menuqir and lc.aplicatie = c.aplicatie\n"
                          "                           and lc.lang = em.lang\n"
                          "  left join menuqir_lang ld on ld.menuqir = d.menuqir and ld.aplicatie = d.aplicatie\n"
                          "                           and ld.lang = em.lang\n"
                          "  left join menuqir_lang le on le.menuqir = e.menuqir and le.aplicatie = e.aplicatie\n"
                          "                           and le.lang = em.lang\n"
                          " where a.emitent = :emitent\n"
                          "   and a.aplicatie = 'Rivizuvoz'\n"
                          "   and coalesce(e.menuqir, d.menuqir, c.menuqir, b.menuqir) in\n"
                          "       (select menuqir from emitent_menuqir where emitent = :emitent1)\n"
                          " order by a.emitent, scv_1, nod_1, scv_2, nod_2, scv_3, nod_3, scv_4, nod_4");
}

// Needs an open dataset. The rows are copied out, so the caller may close the dataset as soon as
// this returns.
QList<MenuRow> TfrmMenuProductie::rowsOf(Dataset& ds) {
    static const char* nod[4] = {"nod_1", "nod_2", "nod_3", "nod_4"};
    // The suffixes run one behind those of the labels: nod_1 goes with id_traducere, nod_2 with
    // id_traducere_1, and so on. Both arrays must keep the same level order.
    static const char* ids[4] = {"id_traducere", "id_traducere_1", "id_traducere_2", "id_traducere_3"};
    QList<MenuRow> rows;
    for (int r = 0; r < ds.recordCount(); ++r) {
        MenuRow row;
        for (int k = 0; k < 4; ++k) {
            row.nod[k] = ds.valueAt(r, nod[k]).asString();
            row.id[k] = ds.valueAt(r, ids[k]).asString();
        }
        rows << row;
    }
    return rows;
}

// Adds to whatever the tree already holds, so FormCreate clears it first. With rows A/B/C and
// A/B/D, the first row creates A, B and C; the second finds A and B by label and adds only D under
// B.
void TfrmMenuProductie::buildTree(QTreeWidget* tree, const QList<MenuRow>& rows) {
    QString lastTop;
    // Forces the first row into the new-item branch; comparing with the still empty lastTop would
    // not do so if the first label were empty too.
    bool first = true;
    for (const MenuRow& row : rows) {
        if (first || row.nod[0] != lastTop) {
            // A new top item whenever the first label changes between rows;
            // its path is added as it is.
            first = false;
            QTreeWidgetItem* parent = addNode(tree, nullptr, row.nod[0], row.id[0]);
            lastTop = row.nod[0];
            // parent moves down with each added node. An empty level is skipped, so a later label
            // would hang under the last node made.
            for (int k = 1; k < 4; ++k)
                if (!row.nod[k].isEmpty()) parent = addNode(tree, parent, row.nod[k], row.id[k]);
        } else {
            // Same top item: a label that exists anywhere in the tree is
            // reused (the first one in tree order); the others are added
            // under the current parent.
            QTreeWidgetItem* parent = nullptr;
            // Starts at level 0 so that parent is set from the existing top item before the deeper
            // labels are handled. A reused node keeps the id of the row that created it.
            for (int k = 0; k < 4; ++k) {
                if (row.nod[k].isEmpty()) continue;
                if (QTreeWidgetItem* found = findFirst(tree, row.nod[k]))
                    parent = found;
                else
                    parent = addNode(tree, parent, row.nod[k], row.id[k]);
            }
        }
    }
}

// A null item gives an empty ID. No table entry has an empty id, so dispatch treats it like a
// category node.
TIDMenu TfrmMenuProductie::idMenu(const QTreeWidgetItem* item) {
    if (!item) return {};
    return {item->data(0, IdRole).toString()};
}

// Can run again on the same window: the tree is emptied and an open dataset closed before the
// rights are read anew. An exception along the way leaves the later steps undone.
void TfrmMenuProductie::FormCreate() {
    move(0, 0);
    TreeView1->clear();
    Session& s = session();
    const QString emitent = s.profile().gEmitent;
    s.editProfile().gLang = AppService(s).operatorLanguage(emitent);

    if (dsMeniu.isActive()) dsMeniu.close();
    dsMeniu.setConnection(&s.conQIR);
    // The query names the operator in two places under two parameter names; both must get the same
    // value.
    dsMeniu.setParam("emitent", emitent);
    dsMeniu.setParam("emitent1", emitent);
    dsMeniu.open();
    // Without any menu row the operator is told why, and AbortSilently ends the creation without a
    // second message. The tree is then empty and the caption hook is not installed.
    if (dsMeniu.isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti acordate drepturi detaliate pentru modulul Rivizuvoz !"),
                          MessageKind::Warning);
        dsMeniu.close();
        throw AbortSilently();
    }
    buildTree(TreeView1, rowsOf(dsMeniu));
    dsMeniu.close();

    // The lambda holds the session by reference and reads gBazaDate when it is called, so a later
    // change of database is picked up; the session must outlive the hook.
    CaptionHook::install([&s] { return s.profile().gBazaDate; });
}

void TfrmMenuProductie::refreshLockDates() { AppService(session()).refreshLockDates(); }

// The lock dates are refreshed before anything else, even for a category node. If that throws, no
// window is opened.
void TfrmMenuProductie::TreeView1Click() {
    refreshLockDates();
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) return;
    dispatch(idMenu(item).ID, item->text(0));
}

// True means the id has an entry, not that a window opened: the answer is also true after the
// message about an unavailable window.
bool TfrmMenuProductie::dispatch(const QString& id, const QString& label) {
    const MenuEntry* e = entryOf(id);
    if (!e) return false; // a category node
    QStringList missing;
    // All the entry's windows are checked before the first is opened. If "NIR" had TfrmNIR
    // registered but not TfrmNir_Cauta, the operator would get the message and neither window
    // would appear.
    for (const QString& w : e->windows())
        if (!WindowRegistry::has(w)) missing << w;
    if (!missing.isEmpty()) {
        dialogs().message(notAvailableText(label.isEmpty() ? id : label), MessageKind::Information);
        return true;
    }
    runEntry(*e);
    return true;
}

void TfrmMenuProductie::runEntry(const MenuEntry& e) {
    switch (e.kind) {
        case MenuEntry::Kind::SendBehindFirst:
            // The menu is lowered before the windows are shown, then control falls through to the
            // ordinary Show loop.
            lower();
            [[fallthrough]];
        case MenuEntry::Kind::Show:
            for (const QString& w : e.show) menuWindow(w)->showForm();
            break;
        case MenuEntry::Kind::CreateAllFirst: {
            // The returned pointers are dropped on purpose; the loop only makes sure the instances
            // exist. A failure here throws before any window is shown.
            for (const QString& w : e.create) menuWindow(w);
            for (const QString& w : e.show) menuWindow(w)->showForm();
            break;
        }
        // For this and the next two kinds the entry's window lists serve only the check in
        // dispatch; runUp and runGantt name their windows themselves, so a change must be made in
        // both places.
        case MenuEntry::Kind::UpProiectare:
            runUp(true);
            break;
        case MenuEntry::Kind::UpExecutie:
            runUp(false);
            break;
        case MenuEntry::Kind::Gantt:
            runGantt();
            break;
    }
}

// Both follow-up entries share the one TfrmUP window and differ only in the mode, which is set
// before showForm so that the window appears with it already in force.
void TfrmMenuProductie::runUp(bool proiectare) {
    WorkPlanWindow& up = contractOf<WorkPlanWindow>(win::TfrmUP);
    Form& cauta = windowOf(win::TfrmUP_Cauta);
    up.setFollowUpMode(proiectare ? FollowUpMode::Proiectare : FollowUpMode::Executie);
    windowOf(win::TfrmUP).showForm();
    cauta.showForm();
}

// Only fetches the two windows through their contracts; showing them and the work in between is
// left to runAnalysis.
void TfrmMenuProductie::runGantt() {
    GanttPeriodDialog& perioada = contractOf<GanttPeriodDialog>(win::TfrmPerioada);
    GanttChartWindow& gantt = contractOf<GanttChartWindow>(win::TfrmGanttPer);
    GanttChartWindow::runAnalysis(session(), perioada, gantt);
}

// A set onClose replaces the quit, so that callback must itself see to ending the program. Without
// an application object there is no loop to stop.
void TfrmMenuProductie::FormClose() {
    if (onClose)
        onClose();
    else if (QCoreApplication::instance())
        QCoreApplication::quit();
}

// The base filter's answer is returned in every case, so the click is not swallowed here.
// TreeView1Click can throw, and exceptions must not travel through Qt's event delivery, hence
// runGuarded.
bool TfrmMenuProductie::eventFilter(QObject* watched, QEvent* e) {
    if (TreeView1 && watched == TreeView1->viewport() && e->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(e);
        // a click below the last node selects nothing new: it opens nothing
        if (me->button() == Qt::LeftButton && TreeView1->itemAt(me->position().toPoint()))
            runGuarded([this] { TreeView1Click(); });
    }
    return Form::eventFilter(watched, e);
}

// --- the dispatch table ----------------------------------------------------

const QList<MenuEntry>& TfrmMenuProductie::dispatchTable() {
    using K = MenuEntry::Kind;
    // The same class goes into both lists: `show` is what runEntry opens, `create` completes the
    // entry for windows().
    auto one = [](const char* id, const char* w) {
        return MenuEntry{QString::fromUtf8(id), K::Show, {QString::fromUtf8(w)}, {QString::fromUtf8(w)}};
    };
    auto two = [](const char* id, K kind, QStringList create, QStringList show) {
        return MenuEntry{QString::fromUtf8(id), kind, std::move(create), std::move(show)};
    };
    // Built once, on the first call, and kept until the program ends, which is why entryOf may
    // hand out pointers into it. The ids must equal the menuqir texts of the database character
    // for character. Several ids may open the same window, as the two with
    // TfrmGrupa_Articol_Defecte do.
    static const QList<MenuEntry> table = {
        one("Structuri Constructive", "TfrmStructuri"),
        two("Plan Lansare", K::SendBehindFirst, {"TfrmLansare", "TfrmLansare_Cauta"},
            {"TfrmLansare", "TfrmLansare_Cauta"}),
        one("Necesar de Materiale pe Comanda", "TfrmNecesarCauta"),
        one("Antecalculatie Pret", "TfrmAntecalculatie"),
        one("Import structuri format matriceal", "TfrmImportStructuriFormatMatriceal"),
        one("Calcul Pret pe Produs", "TfrmPostcalculatie"),
        one("Calcul Pret pe Comanda", "TfrmPostcalculatie_Comanda"),
        one("Verificare Emitere NIR / BC", "TfrmVerificareNIRBC"),
        one("Analiza Cantitativa Retete Produse", "TfrmProductie_AnalizaCantitativa_ReteteProduse"),
        one("Analiza Cantitativa Retete Produse - Cumulat", "TfrmProductie_AnalizaCantitativa_ReteteProduse_Cumulat"),
        one("Analiza Adaos pe Produse", "TfrmProductie_Analiza_Adaos"),
        one("Componente in Structuri Superioare", "TfrmComponenteInStructuri"),
        one("Analiza Pret de Cost pe Produse", "TfrmProductie_analiza_pret_cost"),
        one("Analiza Profitabilitate", "TfrmProductie_Analiza_Profitabilitate"),
        two("Bon de Consum", K::Show, {"TfrmBonConsum", "TfrmBonConsum_Cauta"},
            {"TfrmBonConsum", "TfrmBonConsum_Cauta"}),
        two("NIR", K::Show, {"TfrmNIR", "TfrmNir_Cauta"}, {"TfrmNIR", "TfrmNir_Cauta"}),
        two("Factura Client", K::Show, {"TfrmClientFacturiInterne_pg", "TfrmClientFacturiInterne_Cauta"},
            {"TfrmClientFacturiInterne_pg", "TfrmClientFacturiInterne_Cauta"}),
        two("Comenzi Client", K::Show, {"TfrmCmd_C", "TfrmCmd_Cauta"}, {"TfrmCmd_C", "TfrmCmd_Cauta"}),
        one("Aviz Client", "TfrmAVZ_C_"),
        one("Emitere BC colectiv", "TfrmEmitBCLans"),
        one("Emitere Bon Consum din Note de Predare", "TfrmEmitBCdinNP"),
        one("Emitere Bon de Transfer din Plan", "TfrmEmitBTLans"),
        one("Comanda tipografie", "TfrmComintTipografie"),
        one("Retete Lipsa in perioada", "TfrmReteteLipsa"),
        one("Diferente NP - Plan Lansare in perioada", "TfrmDifNPPlan"),
        one("Comenzi interne", "TfrmCom_int"),
        one("Analiza Consumuri-Produse", "TfrmAnalizaConsumuriProduse"),
        one("Necesar de aprovizionat in perioada", "TfrmProductie_Consumuri_Lansare_Perioada"),
        one("Analiza Necesar de Comandat", "TfrmAnaliza_Necesar_de_Comandat"),
        two("Certificate de garantie", K::Show, {"TfrmProdCertificateGarantie", "TfrmProdCertGarCauta"},
            {"TfrmProdCertificateGarantie", "TfrmProdCertGarCauta"}),
        two("Reparatii in service", K::Show, {"TfrmProdReparatiiInService", "TfrmProdRepServCauta"},
            {"TfrmProdReparatiiInService", "TfrmProdRepServCauta"}),
        one("Analiza Reparatii in service", "TfrmAnalizaService"),
        one("Nomenclatoare Service", "TfrmGrupa_Articol_Defecte"),
        one("Stoc curent magazia Service", "TfrmStoc_curent"),
        two("Proces Verbal de Dezasamblare", K::CreateAllFirst, {"TfrmPVD", "TfrmPVD_Cauta"},
            {"TfrmPVD_Cauta", "TfrmPVD"}),
        one("Manopera pe Grupe de produs", "TfrmGrupa_Articol_Defecte"),
        one("Analiza Dezasamblare Produse", "TfrmAnaliza_Dezasamblare"),
        two("Aparate cu contorizare", K::CreateAllFirst, {"TfrmAparateContor", "TfrmAparateContorCauta"},
            {"TfrmAparateContor", "TfrmAparateContorCauta"}),
        one("Analiza activitate de service", "TfrmAnalizaReparatiiService"),
        one("Analiza Raport productie Service", "TfrmAnalizaRaportService"),
        one("Analiza planuri de munca", "TfrmAnalizaPlanuriMunca"),
        one("Analiza Materiale si Manopera", "TfrmAnalizaMaterialeManopera"),
        two("Urmarire activitati de proiectare", K::UpProiectare, {"TfrmUP", "TfrmUP_Cauta"},
            {"TfrmUP", "TfrmUP_Cauta"}),
        two("Urmarire executie", K::UpExecutie, {"TfrmUP", "TfrmUP_Cauta"}, {"TfrmUP", "TfrmUP_Cauta"}),
        two("Analiza activitati - Grafice Gantt", K::Gantt, {"TfrmPerioada", "TfrmGanttPer"},
            {"TfrmPerioada", "TfrmGanttPer"}),
        one("Activitati", "TfrmUp_Activitati"),
        one("Operatii", "TfrmUp_operatii"),
        one("Activitati standard pe grupe de produse", "TfrmUp_plan_model"),
    };
    return table;
}

// The first exact, case-sensitive match wins, so a second entry with the same id would never be
// reached.
const MenuEntry* TfrmMenuProductie::entryOf(const QString& id) {
    for (const MenuEntry& e : dispatchTable())
        if (e.id == id) return &e;
    return nullptr;
}

QStringList TfrmMenuProductie::entriesWithoutWindow() {
    QStringList out;
    for (const MenuEntry& e : dispatchTable()) {
        for (const QString& w : e.windows()) {
            if (!WindowRegistry::has(w)) {
                out << e.id;
                // One unregistered window is enough; stopping here keeps an id from being listed
                // twice.
                break;
            }
        }
    }
    return out;
}

namespace {
// Uses menuSql() as the constructor does, so there is a single text of the query to maintain.
QIR_SQL_STATEMENT("app", "dsMeniu", TfrmMenuProductie::menuSql())
}

} // namespace qir
