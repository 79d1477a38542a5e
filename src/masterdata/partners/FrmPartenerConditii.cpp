/*
 * Describes six list windows as data and gives each spec to a shared base class. A builder in the
 * unnamed namespace fills a `CodeListSpec` by value, and the window's constructor hands it to its
 * base. Three windows list a whole table and set no statement of their own. The other three bind
 * `:partener`, so they need a partner before they are read, which is why they ask for
 * `PartnerRead::AtShow`. The `kPairs` table is shared by the account pickers and by
 * `accountPattern`, so both give the same class for a column.
 */
#include "masterdata/partners/FrmPartenerConditii.h"

#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/DbErrorTexts.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace qir {

namespace {

// Shortens the column lists below. Field and caption are decoded as Latin-1, so a caption with
// letters outside that set needs another way in. A width of 0 means that none was given.
CodeListColumn col(const char* field, const char* caption, int width = 0, bool readOnly = false) {
    return {QString::fromLatin1(field), QString::fromLatin1(caption), width, readOnly};
}

CodeListSpec politicaPretSpec() {
    CodeListSpec s(QStringLiteral("frmPolitica_Pret"), QStringLiteral("Politici de pret"),
                   QStringLiteral("Politica_Pret"), QStringLiteral("politica_pret"), {QStringLiteral("politica_pret")});
    s.columns = {col("politica_pret", "PoliticaPret", 10), col("politica_pret_den", "DenumirePoliticaPret", 50),
                 col("discontinued", "Inactiv")};
    // A new policy starts with an explicit false, not null, so it counts as in use from the first
    // save.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::TastatiCommit3;
    return s;
}

CodeListSpec comisVolumSpec() {
    CodeListSpec s(QStringLiteral("frmComis_volum_vinz_client"), QStringLiteral("Comisioane pe volum vanzari"),
                   QStringLiteral("Comis_volum_vinz_client"), QStringLiteral("comis_volum_vinz_client"),
                   {QStringLiteral("comis_volum_vinz_client")});
    s.columns = {col("comis_volum_vinz_client", "ComisVolumVinzClient", 25), col("proc_comis", "%Comis", 8),
                 col("discontinued", "Inactiv")};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::TastatiComit;
    return s;
}

CodeListSpec comisNrZileSpec() {
    CodeListSpec s(QStringLiteral("frmComisNrZileInt"), QStringLiteral("Comisioane pe zile de intarziere"),
                   QStringLiteral("Comis_nr_zile_int"), QStringLiteral("comis_nr_zile_int"),
                   {QStringLiteral("nr_zile_int")});
    // The key is `nr_zile_int`, not a column named after the table as in the two lists above: a
    // number of days identifies its commission step.
    s.columns = {col("nr_zile_int", "NrZileIntarziere", 8), col("proc_comis", "%Comis", 8),
                 col("discontinued", "Inactiv")};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    // The `discontinued` column is shown and editable here, but the list asks for no filter on it.
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

CodeListSpec nesolvabiliSpec() {
    CodeListSpec s(QStringLiteral("frmClienti_Nesolvabili"), QStringLiteral("Bonitate"),
                   QStringLiteral("Clienti_nesolvabili"), QStringLiteral("clienti_nesolvabili"),
                   {QStringLiteral("id")});
    // `id` breaks the tie between notes of the same day, so their order is stable. It is also the
    // key, so the statement must keep returning it although no grid column shows it.
    s.sql = QStringLiteral("select * from clienti_nesolvabili where partener = :partener order by data_ins, id");
    s.columns = {col("partener", "Partener", 30), col("obs", "Observatii", 50), col("emitent", "Emitent", 15, true),
                 col("data_ins", "DataInserarii", 10, true)};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

// The columns of an account pair: (synthetic, analytic, class pattern).
struct AccountPair {
    // The synthetic and the analytic column form one choice and are written together. The pattern
    // uses the SQL wildcard: "411%" takes in every account that starts with 411.
    const char* conts;
    const char* conta;
    const char* pattern;
};
const AccountPair kPairs[] = {
    {"conts_client", "conta_client", "411%"}, {"conts_furn", "conta_furn", "40%"}, {"conts_avzf", "conta_avzf", "40%"}};

CodeListSpec partenerContaSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerConta"), QStringLiteral("Conturi contabile partener"),
                   QStringLiteral("Part_mon_conta"), QStringLiteral("part_mon_conta"),
                   {QStringLiteral("partener"), QStringLiteral("moneda")});
    // The key is partner plus currency, so ordering by `moneda` alone already gives one fixed
    // order within a partner.
    s.sql = QStringLiteral("select * from part_mon_conta where partener = :partener order by moneda");
    s.columns = {col("partener", "Partener", 30),       col("moneda", "Moneda", 5),
                 col("conts_client", "ContsClient", 7), col("conta_client", "ContaClient", 15),
                 col("conts_furn", "ContsFurnizor", 7), col("conta_furn", "ContaFurnizor", 15),
                 col("conts_avzf", "ContsAvzf", 7),     col("conta_avzf", "ContaAvzf", 15)};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.pickers << listPicker(QStringLiteral("moneda"), win::TfrmMoneda,
                            {{QStringLiteral("moneda"), QStringLiteral("moneda")}});
    // each account column: the analytic accounts of its class in the row's
    // currency; both columns of the pair are set
    for (const AccountPair& p : kPairs) {
        // Three pairs of two columns give six pickers, besides the currency one. Either column of
        // a pair opens the same list, so the operator can start from whichever cell is at hand.
        for (const char* column : {p.conts, p.conta}) {
            CodeListPicker k;
            k.field = QString::fromLatin1(column);
            const QString pattern = QString::fromLatin1(p.pattern);
            // The pattern is captured by value because the request runs long after this loop has
            // ended. The currency is read when the picker opens, so it follows the current row and
            // its latest value.
            k.request = [pattern](TCodeListWindow& w) {
                return PickRequest{win::TfrmConta_part,
                                   {.conts = pattern, .moneda = w.ds().asString(QStringLiteral("moneda"))}};
            };
            // From `conta_client`, for example, the chosen row's `conts` goes to `conts_client`
            // and its `conta` to `conta_client`. Copying only one would leave a synthetic account
            // beside the analytic account of another.
            k.copy = {{QStringLiteral("conts"), QString::fromLatin1(p.conts)},
                      {QStringLiteral("conta"), QString::fromLatin1(p.conta)}};
            s.pickers << k;
        }
    }
    return s;
}

CodeListSpec cifraAfaceriSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerCifraAfaceri"), QStringLiteral("Cifra de afaceri partener"),
                   QStringLiteral("PartenerCifraAfaceri"), QStringLiteral("partener_cifra_afaceri"),
                   {QStringLiteral("partener"), QStringLiteral("data_schimbare_plafon")});
    s.sql = QStringLiteral(
        "select * from partener_cifra_afaceri where partener = :partener order by data_schimbare_plafon");
    s.columns = {col("partener", "Partener", 30), col("data_schimbare_plafon", "DataSchimbarePlafon", 10),
                 col("da_nu_tva_la_incasare", "TvaLaIncasare"), col("cifra_afaceri", "CifraAfaceri", 15)};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

} // namespace

TfrmPolitica_Pret::TfrmPolitica_Pret(QWidget* parent) : TCodeListWindow(politicaPretSpec(), parent) {}

TfrmComis_volum_vinz_client::TfrmComis_volum_vinz_client(QWidget* parent) : TCodeListWindow(comisVolumSpec(), parent) {}

TfrmComisNrZileInt::TfrmComisNrZileInt(QWidget* parent) : TCodeListWindow(comisNrZileSpec(), parent) {}

TfrmClienti_Nesolvabili::TfrmClienti_Nesolvabili(QWidget* parent)
    : TPartnerDetailWindow(nesolvabiliSpec(), parent, PartnerRead::AtShow) {}

TfrmPartenerConta::TfrmPartenerConta(QWidget* parent)
    : TPartnerDetailWindow(partenerContaSpec(), parent, PartnerRead::AtShow) {}

// Either column of a pair gives the pair's pattern: "conta_furn" and "conts_furn" both answer
// "40%". A column outside the table, such as "moneda", gives a null string.
QString TfrmPartenerConta::accountPattern(const QString& column) {
    for (const AccountPair& p : kPairs)
        if (column == QLatin1String(p.conts) || column == QLatin1String(p.conta)) return QString::fromLatin1(p.pattern);
    return {};
}

TfrmPartenerCifraAfaceri::TfrmPartenerCifraAfaceri(QWidget* parent)
    : TPartnerDetailWindow(cifraAfaceriSpec(), parent, PartnerRead::AtShow) {
    // The label goes in before the box, and the box takes the spare width through its stretch of
    // 1. Both have the window as parent, which deletes them.
    topBar()->addWidget(new QLabel(QStringLiteral("Partener"), this));
    m_partenerEdit = new QLineEdit(this);
    m_partenerEdit->setObjectName(QStringLiteral("edPartener"));
    m_partenerEdit->setReadOnly(true);
    topBar()->addWidget(m_partenerEdit, 1);
}

// The base goes first: if it throws, the box keeps its former text and does not name a partner
// that was not opened. A null partner empties the box.
void TfrmPartenerCifraAfaceri::openOnPartner(const Value& partener) {
    TPartnerDetailWindow::openOnPartner(partener);
    m_partenerEdit->setText(partener.isNull() ? QString() : partener.asString());
}

QIR_REGISTER_WINDOW(TfrmPolitica_Pret)
QIR_REGISTER_WINDOW(TfrmComis_volum_vinz_client)
QIR_REGISTER_WINDOW(TfrmComisNrZileInt)
QIR_REGISTER_WINDOW(TfrmClienti_Nesolvabili)
QIR_REGISTER_WINDOW(TfrmPartenerConta)
QIR_REGISTER_WINDOW(TfrmPartenerCifraAfaceri)

QIR_DB_ERROR_TEXT(politica_pret_cod_completat, "Completati codul politicii de pret (Politica de pret)!")
QIR_DB_ERROR_TEXT(comis_volum_proc_comis_pozitiv, "Procentul de comision (% Comision) nu poate fi negativ!")
QIR_DB_ERROR_TEXT(comis_nr_zile_proc_comis_pozitiv, "Procentul de comision (% Comision) nu poate fi negativ!")
QIR_DB_ERROR_TEXT(comis_nr_zile_int_pozitiv, "Numarul de zile de intarziere nu poate fi negativ!")
QIR_DB_ERROR_TEXT(partener_cifra_afaceri_pozitiva, "Cifra de afaceri nu poate fi negativa!")

} // namespace qir
