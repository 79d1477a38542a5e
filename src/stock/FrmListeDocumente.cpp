/*
 * Defines five small code lists, each as a CodeListSpec handed to the shared TCodeListWindow,
 * which does the work of the window. The spec functions differ in their columns, new-row values,
 * inactive filter and closing check, and fields they leave alone keep CodeListSpec's defaults.
 * Only TfrmAleg_Lang adds something of its own, a cancel button placed next to the base window's
 * Ok.
 */
#include "stock/FrmListeDocumente.h"
#include "app/door/WindowRegistry.h"
#include <QBoxLayout>
#include <QPushButton>

namespace qir {

namespace {

CodeListSpec mifAutoSpec() {
    CodeListSpec s("frmMifAuto", "Mijloace auto", "MifAuto", "mifauto", {"nr_inv"});
    s.sql = QStringLiteral("select * from mifauto order by nr_auto");
    // Sorted by nr_auto, although nr_inv is the first column shown.
    s.columns = {{"nr_inv", "nr_inv", 10},
                 {"nr_auto", "nr_auto", 10},
                 {"marca", "marca", 15},
                 {"model", "model", 15},
                 {"tip_motor", "tip_motor", 12},
                 {"tip_caroserie", "tip_caroserie", 12},
                 {"serie_caroserie", "serie_caroserie", 18},
                 {"serie_motor", "serie_motor", 18}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    s.translate = true;
    return s;
}

CodeListSpec alegLangSpec() {
    CodeListSpec s("frmAleg_Lang", "Alegere limba", "Lang", "lang", {"lang"});
    s.sql = QStringLiteral("select * from lang where da_nu_traducere_articol");
    s.columns = {{"lang", "lang", 15}};
    // The list reads only rows where da_nu_traducere_articol is true, so a new language must start
    // with it set or it would be gone from the list at the next load.
    s.newRow = {{"da_nu_traducere_articol", Value(true)}, {"discontinued", Value(false)}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    return s;
}

CodeListSpec detaliuArticolSpec() {
    CodeListSpec s("frmDetaliu_articol", "Detalii articol", "Detaliu_articol", "detaliu_articol",
                   {"detaliu_articol"});
    // No sql is assigned here or in the two specs below, so the statement stays whatever
    // CodeListSpec provides.
    s.columns = {{"detaliu_articol", "detaliu_articol", 50}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.filterRow = true;
    return s;
}

CodeListSpec bsiSpec() {
    CodeListSpec s("frmBSI", "BSI", "BSI", "bsi", {"bsi"});
    s.columns = {{"bsi", "bsi", 10}, {"discontinued", "Inactiv"}};
    // Gives a new row a definite false, so it starts as active without the operator touching the
    // Inactiv column.
    s.newRow = {{"discontinued", Value(false)}};
    return s;
}

CodeListSpec locatieSpec() {
    CodeListSpec s("frmLocatieMagazie", "Locatii magazie", "Locatie_magazie", "locatie_magazie", {"locatie_magazie"});
    s.columns = {{"locatie_magazie", "LocatieMagazie", 25}};
    s.inactiv = InactivFilter::None;
    return s;
}

} // namespace

TfrmMifAuto::TfrmMifAuto(QWidget* parent) : TCodeListWindow(mifAutoSpec(), parent) {}

TfrmAleg_Lang::TfrmAleg_Lang(QWidget* parent) : TCodeListWindow(alegLangSpec(), parent) {
    m_cancel = new QPushButton(QStringLiteral("Renunta"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Ends the dialog directly with Rejected, so the opener can tell leaving from choosing a
    // language.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // beside "Ok", in the button row under the grid
    const auto rows = layout()->findChildren<QBoxLayout*>();
    // The base window builds its own layouts, so the row is found by its content: indexOf gives -1
    // for a layout that does not directly hold the Ok button. The search covers nested layouts
    // too.
    for (QBoxLayout* row : rows) {
        if (row->indexOf(okButton()) >= 0) {
            row->addWidget(m_cancel);
            // Stops at the first match, so the button is placed once and the fallback below is
            // skipped.
            return;
        }
    }
    // Reached only when no nested box layout holds Ok; the top bar keeps the button visible and
    // usable.
    topBar()->addWidget(m_cancel);
}

TfrmDetaliu_articol::TfrmDetaliu_articol(QWidget* parent) : TCodeListWindow(detaliuArticolSpec(), parent) {}
TfrmBSI::TfrmBSI(QWidget* parent) : TCodeListWindow(bsiSpec(), parent) {}
TfrmLocatie_magazie::TfrmLocatie_magazie(QWidget* parent) : TCodeListWindow(locatieSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmMifAuto)
QIR_REGISTER_WINDOW(TfrmAleg_Lang)
QIR_REGISTER_WINDOW(TfrmDetaliu_articol)
QIR_REGISTER_WINDOW(TfrmBSI)
QIR_REGISTER_WINDOW(TfrmLocatie_magazie)

} // namespace qir
