#include "stock/FrmBonConsumContare.h"
#include "app/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "app/WindowContracts.h"
#include "stock/FrmBonConsum.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qir {

namespace {

// "nr_doc" and "data_doc" of the editor's voucher, read-only.
QWidget* voucherBox(QWidget* parent, FieldBinder* binder, QGridLayout*& layout) {
    auto* box = new QWidget(parent);
    layout = new QGridLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    int col = 0;
    for (const char* f : {"nr_doc", "data_doc"}) {
        layout->addWidget(new QLabel(QString::fromLatin1(f), box), 0, col++);
        auto* ed = new QLineEdit(box);
        ed->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(f));
        binder->bind(ed, QString::fromLatin1(f), true);
        layout->addWidget(ed, 0, col++);
    }
    return box;
}

// The editor's lines: scv, articol, pret and cant read-only, then the given
// columns, each with a "..." running `pick` on the clicked row.
grid::GridWidget* linesGrid(QWidget* parent, TfrmBonConsum& editor, const QStringList& buttons,
                            const QStringList& plain, const std::function<void(const QString&)>& pick) {
    auto* g = new grid::GridWidget(parent);
    g->setObjectName(QStringLiteral("gridPozitii"));
    g->setDataset(&editor.lines(), false);
    grid::GridView& v = g->grid();
    for (const char* f : {"scv", "articol", "pret", "cant"}) v.addColumn(QString::fromLatin1(f), QString::fromLatin1(f)).readOnly = true;
    for (const QString& f : buttons) {
        grid::GridColumn& c = v.addColumn(f, f);
        c.kind = grid::ColumnKind::Button;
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

} // namespace

// ----------------------------------------------------------------- posting proposal

TfrmPropunere_ContareBC::TfrmPropunere_ContareBC() : Form(QStringLiteral("frmPropunere_ContareBC")) {
    setWindowTitle(QStringLiteral("frmPropunere_ContareBC"));
    TfrmBonConsum& editor = form<TfrmBonConsum>();
    auto* root = new QVBoxLayout(this);
    auto* binder = new FieldBinder(&editor.header(), this);
    QGridLayout* top = nullptr;
    root->addWidget(voucherBox(this, binder, top));
    auto* box = new QGroupBox(QStringLiteral(" Conturi Cheltuiala "), this);
    auto* bl = new QVBoxLayout(box);
    m_grid = linesGrid(box, editor, {QStringLiteral("conts")}, {QStringLiteral("conta")},
                       [this](const QString&) { pickAccount(); });
    bl->addWidget(m_grid);
    root->addWidget(box, 1);
}

bool TfrmPropunere_ContareBC::pickAccount() {
    TfrmBonConsum& editor = form<TfrmBonConsum>();
    if (editor.lines().isEmpty() && !editor.lines().isEditing()) return false;
    // the filter is taken off again whatever the answer
    const std::optional<AccountPair> c =
        contractOf<AccountPickWindow>(QStringLiteral("TfrmConta")).pickAccountPair(QStringLiteral("60%"));
    if (!c) return false;
    Dataset& lines = editor.lines();
    if (!lines.isEditing()) lines.edit();
    lines.setValue(QStringLiteral("conts"), Value(c->conts));
    lines.setValue(QStringLiteral("conta"), Value(c->conta));
    return true;
}

// ----------------------------------------------------------------- post-calculation

TfrmPostcalcul_BC::TfrmPostcalcul_BC() : Form(QStringLiteral("frmPostcalcul_BC")) {
    setWindowTitle(QStringLiteral("frmPostcalcul_BC"));
    TfrmBonConsum& editor = form<TfrmBonConsum>();
    auto* root = new QVBoxLayout(this);
    auto* binder = new FieldBinder(&editor.header(), this);
    QGridLayout* top = nullptr;
    root->addWidget(voucherBox(this, binder, top));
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
    m_grid = linesGrid(this, editor,
                       {QStringLiteral("com_int"), QStringLiteral("loc"), QStringLiteral("gr_chelt_ven_postc")}, {},
                       [this](const QString& f) { pickLine(f); });
    root->addWidget(m_grid, 1);
}

bool TfrmPostcalcul_BC::pickHeader(const QString& field) {
    return form<TfrmBonConsum>().runPicker(DocPart::Header, field);
}

bool TfrmPostcalcul_BC::pickLine(const QString& field) {
    return form<TfrmBonConsum>().runPicker(DocPart::Lines, field);
}

QIR_REGISTER_WINDOW(TfrmPropunere_ContareBC)
QIR_REGISTER_WINDOW(TfrmPostcalcul_BC)

} // namespace qir
