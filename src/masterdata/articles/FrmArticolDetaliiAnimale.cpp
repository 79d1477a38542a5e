/*
 * Edits the single animal record of an article and lets that record come into being with the first
 * change. openOnArticle sets the article parameter and opens the dataset; a new record takes its
 * key from that same parameter. Typing and the pick buttons both go through the binder's
 * beforeChange, which puts the dataset into append or edit first. The Salvare button checks the
 * sex against the dsSex list before posting, so FormShow has to have opened that list.
 */
#include "masterdata/articles/FrmArticolDetaliiAnimale.h"

#include "ui_FrmArticolDetaliiAnimale.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "core/FieldBinder.h"
#include <QPushButton>
#include <QToolButton>

namespace qir {

using S = QString;

namespace {
// field names both the record's column and, after "pick_", its button; from is the column read in
// the chosen row. They differ where two columns share a list: magazie_sursa and magazie_curenta
// both take magazie.
struct PickDef {
    const char* field;
    KeyOf<PickList> list;
    const char* from;
};
const PickDef kPicks[] = {{"categorie", win::TfrmCategorie, "categorie"},
                          {"magazie_sursa", win::TfrmMagazie, "magazie"},
                          {"magazie_curenta", win::TfrmMagazie, "magazie"},
                          {"tip_ies_mif", win::TfrmTip_ies_mif, "tip_ies_mif"}};
} // namespace

TfrmArticolDetaliiAnimale::TfrmArticolDetaliiAnimale(QWidget* parent)
    : Form(S("frmArticolDetaliiAnimale"), parent),
      dsArticol_detalii_animale(roleConnection(ConnectionRole::PgConn),
                                S("select * from articol_detalii_animale where articol = :articol ;"), this),
      dsSex(roleConnection(ConnectionRole::PgConn), S("select * from sex order by sex;"), this),
      ui(new Ui::TfrmArticolDetaliiAnimale) {
    ui->setupUi(this);
    setTranslated(false);
    setCloseText(CloseText::ApasatiCommit);
    dsArticol_detalii_animale.setObjectName(S("dsArticol_detalii_animale"));
    dsArticol_detalii_animale.setUpdateTable(S("articol_detalii_animale"), {S("articol")});
    // The key of a new record is the parameter the query was opened with, so the record belongs to
    // the article on show without the operator typing it.
    dsArticol_detalii_animale.onNewRecord += [](Dataset& d) { d.setValue(S("articol"), d.param(S("articol"))); };
    watchDataset(&dsArticol_detalii_animale, this);

    m_binder = new FieldBinder(&dsArticol_detalii_animale, this);
    // no record yet: the first typed value starts the article's record
    m_binder->beforeChange = [this] {
        Dataset& d = dsArticol_detalii_animale;
        // An edit already under way is kept; without this check a second change to a new record
        // could append another one.
        if (d.isEditing()) return;
        if (d.isEmpty())
            d.append();
        else
            d.edit();
    };
    for (const char* f : {"sex", "categorie", "magazie_sursa", "magazie_curenta", "data_nastere", "data_iesire",
                          "tip_ies_mif", "explicatie", "informatii_generale"})
        if (QWidget* w = findChild<QWidget*>(S(f))) m_binder->bind(w, S(f));
    for (const PickDef& p : kPicks)
        if (auto* b = findChild<QToolButton*>(S("pick_") + p.field))
            connect(b, &QToolButton::clicked, this, [this, f = S(p.field)] { runGuarded([&] { pick(f); }); });
    connect(ui->btnSalvare, &QPushButton::clicked, this, [this] { runGuarded([this] { salveaza(); }); });
    connect(ui->btnAnulare, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            // Cancel drops the typed values from the dataset only, so the editors are refreshed to
            // show what the record holds again.
            dsArticol_detalii_animale.cancel();
            m_binder->refresh();
        });
    });
    connect(ui->btnRefresh, &QPushButton::clicked, this, [this] { runGuarded([this] { FormShow(); }); });
}

TfrmArticolDetaliiAnimale::~TfrmArticolDetaliiAnimale() { delete ui; }

void TfrmArticolDetaliiAnimale::openOnArticle(const Value& articol) {
    Dataset& d = dsArticol_detalii_animale;
    // The pending edit is posted while the parameter still names the old article.
    if (d.isEditing()) d.post();
    d.close();
    d.setParam(S("articol"), articol);
    d.open();
    m_binder->refresh();
}

void TfrmArticolDetaliiAnimale::FormShow() {
    ui->lblArticol->setText(dsArticol_detalii_animale.param(S("articol")).asString());
    for (Dataset* d : {&dsArticol_detalii_animale, &dsSex}) {
        // A dataset being edited is skipped, because rereading it here would discard what the
        // operator has typed; btnRefresh runs this same method.
        if (d->isEditing()) continue;
        if (d->isActive())
            d->refresh();
        else
            d->open();
    }
    m_binder->refresh();
}

void TfrmArticolDetaliiAnimale::pick(const QString& field) {
    for (const PickDef& p : kPicks) {
        if (field != QLatin1String(p.field)) continue;
        const std::optional<PickedRow> row = qir::pick({p.list});
        if (!row) return;
        // setValue does not come from an editor, so the step that starts the edit or the new
        // record is called by hand. It comes after the choice, so a cancelled pick leaves the
        // record untouched.
        m_binder->beforeChange();
        dsArticol_detalii_animale.setValue(field, row->value(S(p.from)));
        m_binder->refresh();
        return;
    }
}

void TfrmArticolDetaliiAnimale::salveaza() {
    Dataset& d = dsArticol_detalii_animale;
    if (!d.isEditing()) return;
    const QString sex = d.asString(S("sex"));
    // An empty sex is accepted. Any other value must be found in dsSex, otherwise the error lists
    // the values of its first column and the record stays in edit.
    if (!sex.isEmpty() && !dsSex.locate(S("sex"), Value(sex), true))
        throw UserError(S("Sexul trebuie sa fie unul din lista: ") + [this] {
            QStringList l;
            for (int i = 0; i < dsSex.recordCount(); ++i) l << dsSex.valueAt(i, 0).asString();
            return l.join(S(", "));
        }());
    d.post();
    m_binder->refresh();
}

QIR_REGISTER_WINDOW(TfrmArticolDetaliiAnimale)

} // namespace qir
