/*
 * Builds three lists over partener_punct_lucru: one partner's work points, those of all partners,
 * and those offered to a document. Two spec functions supply the query and columns, then
 * addWorkPointPickers turns some of the columns into buttons that open other lists and copy the
 * chosen values into the current row. The pickers find columns by name, so a column renamed in a
 * spec loses its button unless the picker table follows. The two lists bound to a partner also
 * re-read their rows after a save.
 */
#include "masterdata/partners/FrmPartener_Punct_Lucru_Partener.h"
#include "app/door/NotAvailable.h"

#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"

namespace qir {

namespace {

// The columns of a partner's work points; the list of all partners shows the
// partner and the goods-reception hours too.
CodeListSpec punctLucruSpec(bool allPartners) {
    CodeListSpec s(allPartners ? QStringLiteral("frmPartener_punct_lucru")
                               : QStringLiteral("frmPartener_Punct_Lucru_Partener"),
                   allPartners ? QStringLiteral("Puncte de lucru") : QStringLiteral("Puncte de lucru partener"),
                   QStringLiteral("Partener_punct_lucru"), QStringLiteral("partener_punct_lucru"),
                   {QStringLiteral("partener"), QStringLiteral("partener_punct_lucru")});
    // The list of all partners has no parameter and can be read at once; it sorts by partner
    // first, so one partner's points stay together. The other query needs partener set before it
    // is opened.
    s.sql = allPartners ? QStringLiteral("select * from partener_punct_lucru order by partener, partener_punct_lucru")
                        : QStringLiteral("select * from partener_punct_lucru where partener = :partener "
                                         "order by partener_punct_lucru");
    if (!allPartners) {
        // the list of one partner, as the documents and the partner card open it
        const auto c = [](const char* f, const char* cap, int w = 0) {
            // Names and captions pass through fromLatin1, so keep them plain ASCII: a letter
            // stored as two UTF-8 bytes would show as two wrong characters.
            return CodeListColumn{QString::fromLatin1(f), QString::fromLatin1(cap), w};
        };
        s.columns = {c("partener_punct_lucru", "PartenerPunctLucru", 30),
                     c("localit_punct_lucru", "LocalitPunctLucru", 20),
                     c("strada_pl", "StradaPunctLucru", 20),
                     c("nr_strada_pl", "NrStradaPunctLucru", 6),
                     c("adresa_punct_lucru", "AdresaPunctLucru", 40),
                     c("cod_postal_adresa_pl", "CodPostalPunctLucru", 6),
                     c("cod_fiscal_partener_punct_lucru", "CUI PartenerPunctLucru", 15),
                     c("gln_pl", "GLN PunctLucru", 13),
                     c("telefon_pl", "TelefonPunctLucru", 15),
                     c("email_adr_pl", "EmailPunctLucru", 20),
                     c("magazie_pl", "MagaziePunctLucru", 5),
                     c("comisionar", "Comisionar", 20),
                     c("adr_pl_localitate", "Adr PL Localitate", 20),
                     c("adr_pl_judet", "Adr PL Judet", 15),
                     c("adr_pl_cod_iso_tara", "Adr PL CodIsoTara", 4),
                     c("adr_pl_cod_iso_judet", "Adr PL CodIsoJudet", 4),
                     c("adr_pl_strada", "Adr PL Strada", 20),
                     c("adr_pl_nr_strada", "Adr PL NrStrada", 6),
                     c("adr_pl_adresa", "Adr PL Adresa", 30),
                     c("gr_partener_pl", "GrPartenerPL", 15),
                     c("discontinued", "Inactiv")};
    }
    // The partner column has to be in this list, because its button is how a row gets its partner
    // here.
    if (allPartners) s.columns = {{QStringLiteral("partener"), QStringLiteral("Partener"), 30}};
    if (allPartners)
        s.columns += {{QStringLiteral("partener_punct_lucru"), QStringLiteral("PunctLucru"), 30},
                      {QStringLiteral("localit_punct_lucru"), QStringLiteral("Localitate"), 20},
                      {QStringLiteral("adresa_punct_lucru"), QStringLiteral("Adresa"), 40},
                      {QStringLiteral("adr_pl_cod_iso_tara"), QStringLiteral("CodIsoTara"), 4},
                      {QStringLiteral("adr_pl_judet"), QStringLiteral("Judet"), 15},
                      {QStringLiteral("adr_pl_localitate"), QStringLiteral("LocalitateNoua"), 20},
                      {QStringLiteral("adr_pl_strada"), QStringLiteral("Strada"), 20},
                      {QStringLiteral("adr_pl_nr_strada"), QStringLiteral("Nr"), 6},
                      {QStringLiteral("cod_postal_adresa_pl"), QStringLiteral("CodPostal"), 6},
                      {QStringLiteral("telefon_pl"), QStringLiteral("Telefon"), 15},
                      {QStringLiteral("email_adr_pl"), QStringLiteral("Email"), 20},
                      {QStringLiteral("gln_pl"), QStringLiteral("GLN"), 13},
                      {QStringLiteral("magazie_pl"), QStringLiteral("Magazie"), 5},
                      {QStringLiteral("comisionar"), QStringLiteral("AgentVanzari"), 20},
                      {QStringLiteral("gr_partener_pl"), QStringLiteral("GrupaPartener"), 15},
                      {QStringLiteral("orar_receptie_marfa"), QStringLiteral("OrarReceptie"), 15},
                      {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // A new work point starts as active with an explicit false, not a null.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::ApasatiCommit;
    s.exportOpen = true;
    s.helpLabel = false;
    return s;
}

// One button of a work-point list: the column it sits on, the list it opens and the fields that
// come back from the chosen row. The caption names the list when it is not available.
struct WorkPointPick {
    const char* column;
    KeyOf<PickList> list;
    const char* caption;
    QList<PickCopy> copy; // (field of the chosen row, field of the work point)
    // Off unless an entry sets it; in the table below only comisionar does.
    bool commissionAgentsOnly = false;
};

// The "..." buttons of both work-point lists: the lists belong to other
// windows, reached by their registered names; the partner comes from the
// partner list (its card hands the chosen partner over).
void addWorkPointPickers(TCodeListWindow& w, bool allPartners) {
    // Built once, at the first call, and shared by the three windows. An entry may fill more than
    // its own column: choosing a locality for adr_pl_localitate also writes the country code,
    // county code and county, so the four agree. The adr_pl_cod_iso_tara button writes the country
    // code alone and leaves locality and county as they were.
    static const QList<WorkPointPick> picks = {
        {"adr_pl_localitate",
         win::Tfrmlocalitate_judet_tara,
         "Localitate",
         {{"localitate", "adr_pl_localitate"},
          {"cod_iso_tara", "adr_pl_cod_iso_tara"},
          {"cod_judet", "adr_pl_cod_iso_judet"},
          {"judet", "adr_pl_judet"}}},
        {"localit_punct_lucru", win::TfrmLocalitate, "Localitate", {{"localit", "localit_punct_lucru"}}},
        {"comisionar", win::TfrmEmitenti, "AgentVanzari", {{"emitent", "comisionar"}}, true},
        {"gr_partener_pl", win::TfrmGr_Partener, "GrupaPartener", {{"gr_partener", "gr_partener_pl"}}},
        {"magazie_pl", win::TfrmMagazie, "Magazie", {{"magazie", "magazie_pl"}}},
        {"adr_pl_cod_iso_tara", win::TfrmIsoTara, "CodIsoTara", {{"cod_tara", "adr_pl_cod_iso_tara"}}},
        {"partener", win::TfrmPartener, "Partener", {{"partener", "partener"}}}};
    grid::GridView& g = w.grid();
    for (const WorkPointPick& p : picks) {
        const QString column = QString::fromLatin1(p.column);
        grid::GridColumn* col = g.column(column);
        // A list without the column skips the entry. The null test is not enough for partener: the
        // document list shows that column but passes allPartners as false, since its rows belong
        // to the partner already set, and so the column stays without a button.
        if (!col || (column == QLatin1String("partener") && !allPartners)) continue;
        col->kind = grid::ColumnKind::Button;
        const QString cap = QString::fromLatin1(p.caption);
        // The handler runs long after this loop, so it keeps its own copies of the entry and
        // caption. The window is held by reference and must outlive the handler stored in its
        // grid.
        col->onButton = [&w, p, cap](grid::GridView& gv, int row) {
            // copyPicked writes to the window's dataset, so the clicked row is focused first;
            // otherwise the values could land in the row that was focused before the click.
            gv.setFocusedRow(row);
            if (!windowOrNotAvailable(p.list, cap)) return;
            // "AgentVanzari": the sales agent from the commission agents only
            const std::optional<PickedRow> chosen = pick({p.list, {.commissionAgentsOnly = p.commissionAgentsOnly}});
            // Nothing was chosen, so the work point keeps its values.
            if (!chosen) return;
            copyPicked(*chosen, p.copy, w.ds());
        };
    }
    // Sent once, after the loop, because the column kinds were changed directly in the column
    // objects.
    emit g.columnsChanged();
}

// The work points of a document's partner, every column of the table but the
// goods-reception hours.
CodeListSpec documentWorkPointSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerPunctLucru"), QStringLiteral("Puncte de lucru partener"),
                   QStringLiteral("PartenerPunctLucru"), QStringLiteral("partener_punct_lucru"),
                   {QStringLiteral("partener"), QStringLiteral("partener_punct_lucru")});
    // The parameter is :ppartener here, as in the other TPartnerPickWindow queries, while the
    // one-partner list above uses :partener.
    s.sql =
        QStringLiteral("select * from partener_punct_lucru where partener = :ppartener order by partener_punct_lucru");
    const auto c = [](const char* f, const char* cap, int w = 0) {
        return CodeListColumn{QString::fromLatin1(f), QString::fromLatin1(cap), w};
    };
    // Two sets of address columns are shown side by side, and where captions would clash the
    // adr_pl_ one gets "Noua": strada_pl is "Strada" and adr_pl_strada is "StradaNoua". In the
    // list of all partners strada_pl is absent and adr_pl_strada is captioned "Strada", so go by
    // the field name, not the caption.
    s.columns = {c("partener", "Partener", 30),
                 c("partener_punct_lucru", "PunctLucru", 30),
                 c("localit_punct_lucru", "Localitate", 20),
                 c("cod_fiscal_partener_punct_lucru", "CodFiscal", 15),
                 c("adresa_punct_lucru", "Adresa", 40),
                 c("strada_pl", "Strada", 20),
                 c("nr_strada_pl", "NrStrada", 6),
                 c("bloc_pl", "Bloc", 6),
                 c("scara_pl", "Scara", 5),
                 c("etaj_pl", "Etaj", 5),
                 c("apt_pl", "Apt", 5),
                 c("sector_pl", "Sector", 2),
                 c("cod_postal_adresa_pl", "CodPostal", 6),
                 c("telefon_pl", "Telefon", 15),
                 c("email_adr_pl", "Email", 20),
                 c("gln_pl", "GLN", 13),
                 c("data_export", "DataExport", 10),
                 c("data_import", "DataImport", 10),
                 c("magazie_pl", "Magazie", 5),
                 c("discontinued", "Inactiv"),
                 c("comisionar", "AgentVanzari", 20),
                 c("adr_pl_cod_iso_tara", "CodIsoTara", 4),
                 c("adr_pl_cod_iso_judet", "CodIsoJudet", 4),
                 c("adr_pl_judet", "Judet", 15),
                 c("adr_pl_localitate", "LocalitateNoua", 20),
                 c("adr_pl_strada", "StradaNoua", 20),
                 c("adr_pl_nr_strada", "Nr", 6),
                 c("adr_pl_adresa", "AdresaNoua", 30),
                 c("gr_partener_pl", "GrupaPartener", 15)};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    // Differs from the other two work-point lists, which use ApasatiCommit.
    s.closing = ClosingCheck::TastatiCommit;
    s.helpLabel = false;
    return s;
}

} // namespace

TfrmPartener_Punct_Lucru_Partener::TfrmPartener_Punct_Lucru_Partener(QWidget* parent)
    : TPartnerDetailWindow(punctLucruSpec(false), parent) {
    // Re-reads the rows after a save, so the grid shows what the database stored, including values
    // it may have changed itself.
    ds().afterPost += [](Dataset& d) { d.refresh(); };
    addWorkPointPickers(*this, false);
}

// The spec and the pickers must get the same flag. With false for the pickers, the partener column
// would be shown without its button.
TfrmPartener_punct_lucru::TfrmPartener_punct_lucru(QWidget* parent) : TCodeListWindow(punctLucruSpec(true), parent) {
    addWorkPointPickers(*this, true);
}

void TfrmPartener_Punct_Lucru_Partener::openOnPartner(const Value& partener) {
    // The order matters: a pending edit belongs to the previous partner and is dropped, not saved;
    // the close then discards that partner's rows, and only after that is the new partner set for
    // the next read.
    if (ds().isEditing()) ds().cancel();
    ds().close();
    ds().setParam(QStringLiteral("partener"), partener);
}

// Takes the same path as the card, so a pick also drops an unfinished edit and the rows of the
// previous partner.
void TfrmPartener_Punct_Lucru_Partener::applyPickParams(const PickParams& params) { openOnPartner(params.partener); }

TfrmPartenerPunctLucru::TfrmPartenerPunctLucru(QWidget* parent)
    : TPartnerPickWindow(documentWorkPointSpec(), parent, true) {
    // Same re-read after a save as in the partner card's list.
    ds().afterPost += [](Dataset& d) { d.refresh(); };
    // "AgentVanzari" narrows the person list to the commission agents
    addWorkPointPickers(*this, false);
}

QIR_REGISTER_WINDOW(TfrmPartener_Punct_Lucru_Partener)
QIR_REGISTER_WINDOW(TfrmPartenerPunctLucru)
QIR_REGISTER_WINDOW(TfrmPartener_punct_lucru)

} // namespace qir
