/*
 * Lists the persons marked as operators in an editable code list, with their rights and default
 * values as columns. The specification built here holds the query, the columns and the pick lists,
 * and the base class is constructed from it. Two buttons are added to the top bar: one puts
 * another query into the same dataset and grid, the other opens the person card as a modal window.
 */
#include "masterdata/company/FrmEmitent.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "masterdata/company/FrmEmitentForma.h"
#include "masterdata/company/FrmEmitenti.h"
#include "masterdata/company/CompanyCodeLists.h"
#include <QHBoxLayout>
#include <QPushButton>

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmEmitent"), QStringLiteral("Operatori"), QStringLiteral("Emitent"),
                   QStringLiteral("emitent"), {QStringLiteral("emitent")});
    // Only rows with `este_emitent` true are listed; a row where it is false or null drops out at
    // the next read.
    s.sql = QStringLiteral("select * from emitent where este_emitent order by emitent");
    // Builds a column from its field, caption and width; without a caption the field name serves.
    // So `c("emitent", "persoana", 25)` is headed `persoana`, while `c("casa", nullptr, 15)` is
    // headed `casa`. The `nullptr` is needed wherever a width is given without a caption, since
    // the arguments go by position.
    auto c = [](const char* f, const char* cap = nullptr, int w = 0) {
        return CodeListColumn{QString::fromUtf8(f), QString::fromUtf8(cap ? cap : f), w};
    };
    s.columns = {c("emitent", "persoana", 25),
                 c("este_emitent"),
                 c("este_operator"),
                 c("este_comisionar"),
                 c("este_sofer"),
                 c("eu_punct_lucru", nullptr, 20),
                 c("magazie_sursa_default", nullptr, 5),
                 c("da_nu_schimbare_pl", "sch_pl"),
                 c("da_nu_adaugare_partener"),
                 c("banca_eu_default", "banca_default", 20),
                 c("cont_banca_eu_default", "cont_banca_default", 34),
                 c("casa", nullptr, 15),
                 c("nr_zile_prezentare_doc"),
                 c("da_nu_adaugare_articol"),
                 c("da_nu_acces_la_politica_pret"),
                 c("da_nu_acces_limita_creditare"),
                 c("da_nu_modif_nr_fact_pe_calc"),
                 c("prez_of_stoc_fact_cl"),
                 c("prez_of_stoc_av_exp"),
                 c("prez_of_stoc_bte"),
                 c("prez_of_stoc_bc"),
                 c("pret_fact_cl_cu_tva"),
                 c("da_nu_fact_pe_calc"),
                 c("da_nu_fact_autocopy"),
                 c("da_nu_aviz_autocopy"),
                 c("da_nu_fact_ci_rosu", "pret_fact_cl_rosu"),
                 c("ci_nume", nullptr, 20),
                 c("ci_serie", nullptr, 3),
                 c("ci_nr", nullptr, 10),
                 c("ci_data_elib"),
                 c("ci_elib", nullptr, 15),
                 c("cnp", nullptr, 13),
                 c("moneda", nullptr, 3),
                 c("functie", nullptr, 15),
                 c("cod_casier_pos", nullptr, 10),
                 c("com_int", nullptr, 15),
                 c("loc", nullptr, 15),
                 c("da_nu_modif_data_listare"),
                 c("data_export"),
                 c("data_import"),
                 c("discontinued", "inactiv"),
                 c("da_nu_generare_op")};
    // The caption matches the heading given above to the `discontinued` column.
    s.inactiv = InactivFilter::OnEachShow;
    s.inactivCaption = QStringLiteral("inactiv");
    s.filterRow = true;
    // In each pair the first name is the column read from the pick list and the second the column
    // of this list that receives it, so the chosen `magazie` goes into `magazie_sursa_default`.
    // The bank picker fills two columns from one choice, because own accounts are keyed by bank
    // and IBAN together: the bank alone would not tell which account is meant, and a bank changed
    // without its IBAN would leave a pair that does not belong together.
    s.pickers = {listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                            {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
                 listPicker(QStringLiteral("magazie_sursa_default"), win::TfrmMagazie,
                            {{QStringLiteral("magazie"), QStringLiteral("magazie_sursa_default")}}),
                 listPicker(QStringLiteral("banca_eu_default"), win::TfrmEu_Banca,
                            {{QStringLiteral("banca"), QStringLiteral("banca_eu_default")},
                             {QStringLiteral("cont_banca"), QStringLiteral("cont_banca_eu_default")}}),
                 listPicker(QStringLiteral("casa"), win::TfrmCasa, {{QStringLiteral("casa"), QStringLiteral("casa")}})};
    return s;
}

TfrmEmitent::TfrmEmitent(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    auto* bCom = new QPushButton(QStringLiteral("Comisionari"), this);
    bCom->setObjectName(QStringLiteral("btnComisionari"));
    bCom->setAutoDefault(false);
    auto* bAdd = new QPushButton(QStringLiteral("Adauga"), this);
    bAdd->setObjectName(QStringLiteral("btnAdauga"));
    bAdd->setAutoDefault(false);
    // Positions 0 and 1 put both buttons ahead of whatever the base class has already placed in
    // the bar.
    topBar()->insertWidget(0, bCom);
    topBar()->insertWidget(1, bAdd);
    connect(bCom, &QPushButton::clicked, this, [this] { runGuarded([this] { comisionari(); }); });
    connect(bAdd, &QPushButton::clicked, this, [this] { runGuarded([this] { adauga(); }); });
}

void TfrmEmitent::comisionari() {
    // Comes before the dataset is closed, so that the query is not replaced under a row still
    // being edited.
    requireBrowse(ds(), &gridWidget());
    // The dataset is closed first, then given the new text and opened, so the rows come from the
    // new query. The grid keeps the columns and pickers of `windowSpec()`, so `sqlComisionari` has
    // to return fields that fit them. Nothing in this method puts the first query back.
    ds().close();
    ds().setSql(TfrmEmitenti::sqlComisionari);
    ds().open();
}

// The list is not re-read when the card closes: new persons appear at its
// next showing.
void TfrmEmitent::adauga() { form<TfrmEmitentForma>().showModal(); }

QIR_REGISTER_WINDOW(TfrmEmitent)

} // namespace qir
