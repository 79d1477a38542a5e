/*
 * Lets one consumption voucher be changed after it was entered: the expense account of its lines
 * in one window, the post-calculation fields of its header and lines in the other. The shared base
 * class owns the two datasets, opens them on the voucher's key, runs the window modally and writes
 * back what is pending. The derived classes build only the screen and the pickers. A "..." button
 * opens a list, and the chosen row is copied into the current record, which stays in edit until
 * the grid or the closing posts it. The constructors need the datasets, so the base has to create
 * them first.
 */
#include "stock/FrmBonConsumContare.h"
#include "app/services/AppService.h"
#include "app/families/DocPickSources.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {


// Identifies the voucher's row in doc; a row of doc_poz needs scv as well, because all lines of a
// voucher share these three values.
const QStringList kKey = {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};

// The voucher's number and date ("nr_doc", "data_doc"), read-only.
QWidget* voucherBox(QWidget* parent, FieldBinder* binder, QGridLayout*& layout) {
    // Row 0 takes four grid columns: caption and box for the number in 0 and 1, for the date in 2
    // and 3. The layout is handed back through the reference so that a caller can add its own rows
    // from row 1 on.
    auto* box = new QWidget(parent);
    layout = new QGridLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    int col = 0;
    for (const auto& [f, caption] : {std::pair{"nr_doc", "Numar"}, std::pair{"data_doc", "Data"}}) {
        layout->addWidget(new QLabel(QString::fromLatin1(caption), box), 0, col++);
        auto* ed = new QLineEdit(box);
        ed->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(f));
        binder->bind(ed, QString::fromLatin1(f), true);
        layout->addWidget(ed, 0, col++);
    }
    return box;
}

// The voucher's lines: scv, articol, pret and cant read-only, then the given
// columns, each with a "..." running `pick` on the clicked row.
grid::GridWidget* linesGrid(QWidget* parent, Dataset* lines, const QStringList& buttons, const QStringList& plain,
                            const std::function<void(const QString&)>& pick) {
    auto* g = new grid::GridWidget(parent);
    g->setObjectName(QStringLiteral("gridPozitii"));
    g->setDataset(lines, false);
    grid::GridView& v = g->grid();
    for (const char* f : {"scv", "articol", "pret", "cant"})
        v.addColumn(QString::fromLatin1(f), QString::fromLatin1(f)).readOnly = true;
    for (const QString& f : buttons) {
        grid::GridColumn& c = v.addColumn(f, f);
        c.kind = grid::ColumnKind::Button;
        // The handler outlives this call, so it keeps its own copies of `pick` and `f`. The focus
        // moves first because the pickers write into the dataset's current record, not into a row
        // number they are given.
        c.onButton = [pick, f](grid::GridView& gv, int row) {
            gv.setFocusedRow(row);
            runGuarded([pick, f] { pick(f); });
        };
    }
    for (const QString& f : plain) v.addColumn(f, f);
    emit v.columnsChanged();
    g->setEnterMovesToNextCell(true);
    return g;
}

// The post-calculation's "..." pickers: the lists of the editor's pickers of
// the same fields, with the same copies.
struct PostcalcPick {
    DocPart part;
    const char* field;
    KeyOf<PickList> list;
    QList<DocCopy> copy;
};

// The lookup key is part plus field, since com_int and loc occur in both the header and the lines.
// Choosing an internal order also brings its loc, overwriting the one already there; choosing a
// loc leaves com_int as it is.
const QList<PostcalcPick>& postcalcPicks() {
    static const QList<PostcalcPick> picks = {
        {DocPart::Header, "com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}}},
        {DocPart::Header, "loc", win::TfrmLoc, {{"loc", "loc"}}},
        {DocPart::Lines, "com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}}},
        {DocPart::Lines, "loc", win::TfrmLoc, {{"loc", "loc"}}},
        {DocPart::Lines,
         "gr_chelt_ven_postc",
         win::TfrmGr_Chelt_Ven_Postc,
         {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}},
    };
    return picks;
}

} // namespace

// ----------------------------------------------------------------- the voucher's own rows

TBonConsumSatellite::TBonConsumSatellite(const QString& name) : Form(name) {
    // the editor's connection role (conQIR)
    Connection* c = roleConnection(ConnectionRole::ConQIR);
    m_header = new Dataset(c, AppService::sqlDocumentHeader(), this);
    m_header->setObjectName(QStringLiteral("dsDoc"));
    m_header->setUpdateTable(QStringLiteral("doc"), kKey);
    m_lines = new Dataset(c, AppService::sqlDocumentLines(), this);
    m_lines->setObjectName(QStringLiteral("dsDoc_Poz"));
    m_lines->setUpdateTable(QStringLiteral("doc_poz"), kKey + QStringList{QStringLiteral("scv")});
}

// The datasets are reused between showings, so each is closed before the new key is bound and then
// opened with it. The line can be located only after that, and with scv 0 the cursor stays where
// opening put it.
void TBonConsumSatellite::showOn(const DocumentKey& key, int scv) {
    m_key = key;
    for (Dataset* d : {m_header, m_lines}) {
        d->close();
        bindDocumentKey(*d, key);
        d->open();
    }
    if (scv > 0) m_lines->locate(QStringLiteral("scv"), scv);
    showModal();
    postPending(); // closed without the closing's own post (a hidden window)
    m_lines->close();
    m_header->close();
}

// The grid's open cell has to be committed before the isEditing tests, or a value still being
// typed would not be part of what is posted. If posting the line throws, the header is not posted.
void TBonConsumSatellite::postPending() {
    for (auto* g : findChildren<grid::GridWidget*>()) g->commitEditor(); // typed text is not lost
    if (m_lines->isEditing()) m_lines->post();
    if (m_header->isEditing()) m_header->post();
}

// The result code plays no part in the decision: a closing that comes through here posts first,
// whatever `r` is. When the post fails, runGuarded returns false and the base's done is not
// reached, so the window stays up with the edits still in it.
void TBonConsumSatellite::done(int r) {
    if (!runGuarded([this] { postPending(); })) return;
    Form::done(r);
}

// ----------------------------------------------------------------- posting proposal

TfrmPropunere_ContareBC::TfrmPropunere_ContareBC() : TBonConsumSatellite(QStringLiteral("frmPropunere_ContareBC")) {
    setWindowTitle(QStringLiteral("Propunere contare bon de consum"));
    auto* root = new QVBoxLayout(this);
    auto* binder = new FieldBinder(m_header, this);
    QGridLayout* top = nullptr;
    root->addWidget(voucherBox(this, binder, top));
    auto* box = new QGroupBox(QStringLiteral(" Conturi Cheltuiala "), this);
    auto* bl = new QVBoxLayout(box);
    // Only conts gets a "..."; conta stands beside it as a plain column and is filled by the same
    // pick.
    m_grid = linesGrid(box, m_lines, {QStringLiteral("conts")}, {QStringLiteral("conta")},
                       [this](const QString&) { pickAccount(); });
    bl->addWidget(m_grid);
    root->addWidget(box, 1);
}

bool TfrmPropunere_ContareBC::pickAccount() {
    Dataset& lines = *m_lines;
    // A first line that is inserted but not yet posted counts as a row to write to, hence the
    // second test on isEditing.
    if (!lines.isActive() || (lines.isEmpty() && !lines.isEditing())) return false;
    // the expense accounts only, for this pick
    const auto row = pick({win::TfrmConta, {.conts = QStringLiteral("60%")}});
    if (!row) return false;
    // Both halves of the account come from the same chosen row, so conts and conta keep matching.
    // Nothing is posted here.
    copyPicked(*row, {{"conts", "conts"}, {"conta", "conta"}}, lines);
    return true;
}

// ----------------------------------------------------------------- post-calculation

TfrmPostcalcul_BC::TfrmPostcalcul_BC() : TBonConsumSatellite(QStringLiteral("frmPostcalcul_BC")) {
    setWindowTitle(QStringLiteral("Postcalcul bon de consum"));
    auto* root = new QVBoxLayout(this);
    auto* binder = new FieldBinder(m_header, this);
    QGridLayout* top = nullptr;
    root->addWidget(voucherBox(this, binder, top));
    // Row 0 already holds the number and date. Each box spans columns 1 and 2, which puts its
    // button in column 3, under the date.
    int row = 1;
    for (const auto& [field, caption] : {std::pair{"com_int", "Comanda"}, std::pair{"loc", "Loc"}}) {
        const QString f = QString::fromLatin1(field);
        top->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        auto* ed = new QLineEdit(this);
        ed->setObjectName(QStringLiteral("ed_") + f);
        binder->bind(ed, f, true);
        top->addWidget(ed, row, 1, 1, 2);
        auto* b = new QToolButton(this);
        b->setText(QStringLiteral("..."));
        b->setObjectName(QStringLiteral("btn_") + f);
        connect(b, &QToolButton::clicked, this, [this, f] { runGuarded([this, f] { pickHeader(f); }); });
        top->addWidget(b, row, 3);
        ++row;
    }
    m_grid = linesGrid(this, m_lines,
                       {QStringLiteral("com_int"), QStringLiteral("loc"), QStringLiteral("gr_chelt_ven_postc")}, {},
                       [this](const QString& f) { pickLine(f); });
    root->addWidget(m_grid, 1);
}

namespace {
// Picks from the list of `part`'s `field` and copies into `ds` (put in edit);
// false when there is no such picker, no row to take it or no "Ok".
bool postcalcPick(DocPart part, const QString& field, Dataset& ds) {
    const auto& picks = postcalcPicks();
    // Comparing the field alone would find the header's com_int for a line too, because the header
    // entries come first.
    const auto it = std::find_if(picks.begin(), picks.end(), [&](const PostcalcPick& p) {
        return p.part == part && field == QLatin1String(p.field);
    });
    if (it == picks.end()) return false;
    // Tested before the list opens, so the operator is not asked to choose a row that could not be
    // stored anywhere.
    if (!ds.isActive() || (!ds.isEditing() && ds.isEmpty())) return false;
    const auto row = pick({it->list});
    if (!row) return false;
    copyPicked(*row, it->copy, ds);
    return true;
}
} // namespace

bool TfrmPostcalcul_BC::pickHeader(const QString& field) { return postcalcPick(DocPart::Header, field, *m_header); }

bool TfrmPostcalcul_BC::pickLine(const QString& field) { return postcalcPick(DocPart::Lines, field, *m_lines); }

QIR_REGISTER_WINDOW(TfrmPropunere_ContareBC)
QIR_REGISTER_WINDOW(TfrmPostcalcul_BC)

} // namespace qir
