/*
 * Holds the statements behind the order's printouts and mails, and runs the small lookups around
 * them. Some statements are executed here on the connection m_c; the larger ones, for lines,
 * partner, banks and totals, are handed out as text by the ...Sql methods for the caller to bind
 * and run. The foreign-language lines are not one fixed text but are put together from a column
 * list and an ordering, chosen by flags.
 */
#include "orders/OrderPrintService.h"
#include "app/services/DocumentMail.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {

const QString kOwnCompanyIn = QStringLiteral("select o_eu_in_lista(:lista)");
const QString kContractAnnex = QStringLiteral(
    "select text_html from views_marevolanta_anexa_contract_vanzare_produse_html where nr_doc = :pNrDoc limit 1");
const QString kCheckBeforePrint =
    QStringLiteral("select * from o_cl_doc_verif_list(pdata_doc => :d, ptip_doc => :t, pnr_doc => :n)");

// The coalesce covers a null flag on an existing row; an unknown emitent gives no row at all.
const QString kUsesMailProgram = QStringLiteral("select coalesce(em_outlook, false) from emitent where emitent = :e");
const QString kLogMail =
    QStringLiteral("insert into doc_email (data_doc, tip_doc, nr_doc, emitent, email_adr) values (:d, :t, :n, :e, :a)");

// Shared condition of the line statements, which must therefore have doc_poz in their from clause
// and be given :data_doc, :tip_doc and :nr_doc. It has to stay above the constants that append it,
// since they are built in order of definition.
const QString kOrderKey = QStringLiteral("doc_poz.data_doc = :data_doc and doc_poz.tip_doc = :tip_doc "
                                         "and doc_poz.nr_doc = :nr_doc");
// Each line's value and VAT rounded as the invoice's lines are (2 decimals,
// half to even), so that the proforma states the total of its order and invoice.
const QString kLines = QStringLiteral(R"(
select doc_poz.*, o_doc_poz_val(doc_poz.cant, doc_poz.pret)::numeric(18,2) as val,
       o_doc_poz_val_tva(doc_poz.cant, doc_poz.pret, doc_poz.proc_tva)::numeric(18,2) as val_tva,
       (o_doc_poz_val(doc_poz.cant, doc_poz.pret)
         + o_doc_poz_val_tva(doc_poz.cant, doc_poz.pret, doc_poz.proc_tva))::numeric(18,2) as val_cu_tva,
       coalesce((select sum(s.cant_sold) from view_stoc_curent_ma s
                  where s.articol = doc_poz.articol and s.magazie_sursa = doc.magazie_sursa), 0) as cant_disponibila
  from doc_poz
  join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc
 where )") + kOrderKey +
                       QStringLiteral(" order by doc_poz.scv");
const QString kOwnCompany = QStringLiteral("select * from eu order by cod_cci");
// The left join keeps a partner whose country is missing from tara. adresa_conc falls back to
// adresa_corespondenta only when adresa is null, not when it is an empty text.
const QString kPartner = QStringLiteral(
    "select partener.*, tara.den_tara, coalesce(partener.adresa, partener.adresa_corespondenta) as adresa_conc "
    "from partener left join tara on tara.tara = partener.tara where partener.partener = :partener");
const QString kOwnBanks = QStringLiteral("select * from eu_banca order by banca, cont_banca");
// Only accounts flagged da_nu_implicit are returned, so a partner without such an account gives an
// empty list.
const QString kPartnerBanks = QStringLiteral(
    "select * from partener_banca where partener = :partener and da_nu_implicit order by banca, cont_banca");
// A sum without grouping returns one row even when nothing matches, and the coalesce turns its
// null into 0.
const QString kUnpaid = QStringLiteral("select coalesce(sum(val_creditare_client_lei), 0) as rest_inc "
                                       "from view_doc_com_rest_curent where partener = :partener and urm_incasare");
// The lateral subquery sums the stock rows of a line before joining, so a line served from several
// lots still appears once. When it finds none, cant_livrata takes cant_aprov_trim1, while
// nr_baxuri_livrate stays null. The case guards the division: 50 ordered with a coefficient of 20
// gives 2.50, and a coefficient of 0 or null gives null.
const QString kDeliveryLines = QStringLiteral(R"(
select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.articol, doc_poz.detaliu_articol,
       doc_poz.um, doc_poz.cant, coalesce(luat.cant, doc_poz.cant_aprov_trim1) as cant_livrata,
       case when coalesce(articol.coef_um_coresp, 0) <> 0
            then cast(doc_poz.cant / articol.coef_um_coresp as numeric(18,2)) end as nr_baxuri_comandate,
       case when coalesce(articol.coef_um_coresp, 0) <> 0
            then cast(luat.cant / articol.coef_um_coresp as numeric(18,2)) end as nr_baxuri_livrate,
       articol.coef_um_coresp as nr_buc_bax, articol.greutate_bruta as greutate_bax, articol.volum_colet as volum_bax,
       articol.greutate_neta, doc_poz.nr_um_ambalare as nr_paleti, doc.obs_txt
  from doc_poz
  join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc
  left join articol on articol.articol = doc_poz.articol
  left join lateral (select sum(s.cant) as cant from doc_poz_stoc s
                      where s.data_doc_e = doc_poz.data_doc and s.tip_doc_e = doc_poz.tip_doc
                        and s.nr_doc_e = doc_poz.nr_doc and s.scv_e = doc_poz.scv) luat on true
 where )") + kOrderKey + QStringLiteral(" order by doc_poz.scv");
// Quantities are summed per price group first, then joined into one text sorted by group: 40.00 in
// BLOCK and 12.00 without a group read "40 BLOCK, 12 DIV". With no matching line the result is a
// single row holding null.
const QString kPieces = QStringLiteral(R"(
select cast(string_agg(trim_scale(x.bucati)::text || ' ' || x.grupa, ', ' order by x.grupa) as varchar(2000)) as nr_piese
  from (select coalesce(articol.gr_articol_pret, 'DIV') as grupa,
               sum(doc_poz.cant * coalesce(articol.nr_timbre_pe_serie, 0)) as bucati
          from doc_poz join articol on articol.articol = doc_poz.articol
         where articol.da_nu_stocabil and )") +
                        kOrderKey + QStringLiteral(" group by 1) x");

// The foreign-language lines: every variant selects the same columns (the
// print ones also the remarks), under one name each, then ordered.
QString foreignLines(bool forMail, bool stamps) {
    // The stamp variant fills the column only for the three listed groups with an issue date, and
    // leaves null elsewhere. Issued more than 365 days ago, the article shows ordin_pret;
    // otherwise its retail price, times 4 when the code starts with OB in either case, so 2.5
    // becomes 10.00. Both variants cast to varchar(30), which keeps the column's type the same.
    const QString pret = stamps ? QStringLiteral(R"(
       cast(case when articol.gr_articol_pret in ('STAMPS', 'BLOCK', 'S/S') and articol.data_aparitie is not null
                 then case when articol.data_aparitie < current_date - 365 then articol.ordin_pret
                           else to_char(articol.pret_amanunt
                                        * case when upper(articol.cod_art) like 'OB%' then 4 else 1 end,
                                        'FM999999999990.00') end
            end as varchar(30)))")
                                : QStringLiteral("cast(articol.pret_amanunt as varchar(30))");
    // The print text joins name and detail, each falling back from the translation to the order
    // line and then to a blank, because one null operand would make the whole concatenation null.
    const QString tradus = forMail
                               ? QStringLiteral("coalesce(articol_lang.articol_lang, doc_poz.articol)")
                               : QStringLiteral("coalesce(articol_lang.articol_lang, doc_poz.articol, ' ') || ' ' || "
                                                "coalesce(articol_lang.detaliu_articol_lang, "
                                                "doc_poz.detaliu_articol, ' ')");
    // The outer select lets the ordering use plain column names, although the joined tables share
    // names such as articol. The language is tested in the join and not in the where clause, so
    // lines without a translation stay in the list, with "-" as cond. Only the print variant joins
    // obs and selects it as the last column.
    return QStringLiteral(R"(
select * from (
select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc.partener, doc.val_mon, doc_poz.scv, doc_poz.articol,
       doc_poz.detaliu_articol, doc_poz.um, doc_poz.pret, doc_poz.cant, doc_poz.lot,
       coalesce(doc_poz.nr_doc_initial, doc.nr_doc_baza) as nr_doc_initial,
       coalesce(doc_poz.proc_discont_emitent, 0) as proc_discont_emitent, doc.curs, doc.curs_ref, doc.obs_txt,
       doc.data_doc_baza, doc.tip_doc_baza, doc.nr_doc_baza, doc.data_livrare, doc.transport_mijloc,
       articol.cod_art, articol.grupa_articol, articol.gr_articol_pret, articol.grupa_articol as grupa_articol_tradus,
       articol.nr_timbre_pe_serie, %1 as pret_amanunt, articol.da_nu_stocabil, %2 as articol_tradus,
       coalesce(articol_lang.um_lang, '-') as cond, articol_lang.um_lang,
       o_doc_poz_val(doc_poz.cant, doc_poz.pret)::numeric(18,2) as val%3
  from doc_poz
  join articol on articol.articol = doc_poz.articol
  join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc
  left join articol_lang on articol_lang.articol = doc_poz.articol and articol_lang.lang = :plang%4
 where )")
               .arg(pret, tradus, forMail ? QString() : QStringLiteral(", obs.obs"),
                    forMail ? QString()
                            : QStringLiteral(
                                  "\n  left join obs on obs.cod_obs = doc.cod_obs and obs.tip_doc = doc.tip_doc")) +
           kOrderKey + QStringLiteral(") x");
}

// The orderings: the stamp issuer's by catalogue code (its digits) within
// the remarks, discount and stock kind; the others by the base document.
const QString kCodeOrder = QStringLiteral("coalesce(nullif(regexp_replace(coalesce(cod_art, ''), '[^0-9]', '', 'g'), "
                                          "'')::numeric, 0), articol");
// Returns an ordering that must fit the columns of foreignLines: obs may appear only when forMail
// is false, as the mail variant does not select it. kCodeOrder sorts by the digits of the code as
// a number, so "AB-12/3" counts as 123, a code without digits as 0, and ties go by articol.
// Descending order puts true before false in da_nu_stocabil, and null um_lang, the untranslated
// lines, first.
QString foreignOrder(bool forMail, bool stampCompany) {
    if (!forMail && stampCompany)
        return QStringLiteral(" order by nr_doc, obs, proc_discont_emitent, da_nu_stocabil desc, um_lang desc, ") +
               kCodeOrder;
    if (!forMail)
        return QStringLiteral(" order by data_doc, tip_doc, nr_doc, nr_doc_initial, proc_discont_emitent, scv");
    if (stampCompany)
        return QStringLiteral(" order by data_doc, tip_doc, nr_doc_initial, proc_discont_emitent, da_nu_stocabil desc, "
                              "um_lang desc, ") +
               kCodeOrder;
    return QStringLiteral(" order by data_doc, tip_doc, nr_doc_initial, proc_discont_emitent, scv");
}

// These four are computed when the program starts, by calling the functions above, so they must
// stay below kOrderKey and kCodeOrder, which those functions read.
const QString kForeignPrint = foreignLines(false, false) + foreignOrder(false, false);
const QString kForeignPrintStamps = foreignLines(false, true) + foreignOrder(false, true);
const QString kForeignMail = foreignLines(true, false) + foreignOrder(true, false);
const QString kForeignMailStamps = foreignLines(true, true) + foreignOrder(true, true);

} // namespace

QIR_SQL_STATEMENT("orders", "cmdprint/usesMailProgram", kUsesMailProgram)
QIR_SQL_STATEMENT("orders", "cmdprint/logMail", kLogMail)
QIR_SQL_STATEMENT("orders", "cmdprint/RvDsview_doc_poz_prof", kLines)
QIR_SQL_STATEMENT("orders", "cmdprint/RvDsEu_prof", kOwnCompany)
QIR_SQL_STATEMENT("orders", "cmdprint/RvDsPartener_prof", kPartner)
QIR_SQL_STATEMENT("orders", "cmdprint/RvDseu_banca_prof", kOwnBanks)
QIR_SQL_STATEMENT("orders", "cmdprint/RvDspartener_banca_prof", kPartnerBanks)
QIR_SQL_STATEMENT("orders", "cmdprint/RvDSC_Rest_inc", kUnpaid)
QIR_SQL_STATEMENT("orders", "cmdprint/RvDS_CMD_C_DL", kDeliveryLines)
QIR_SQL_STATEMENT("orders", "cmdprint/RvDSCnr_piese_Cmd", kPieces)
QIR_SQL_STATEMENT("orders", "cmdprint/foreignLinesPrint", kForeignPrint)
QIR_SQL_STATEMENT("orders", "cmdprint/foreignLinesPrintStamps", kForeignPrintStamps)
QIR_SQL_STATEMENT("orders", "cmdprint/foreignLinesMail", kForeignMail)
QIR_SQL_STATEMENT("orders", "cmdprint/foreignLinesMailStamps", kForeignMailStamps)

QIR_SQL_STATEMENT("orders", "cmdprint/o_eu_in_lista", kOwnCompanyIn)
QIR_SQL_STATEMENT("orders", "cmdprint/contractAnnex", kContractAnnex)
QIR_SQL_STATEMENT("orders", "cmdprint/o_cl_doc_verif_list", kCheckBeforePrint)

QString OrderPrintService::partnerEmail(const Value& partener) {
    return AppService::partnerMailAddress(m_c, partener).trimmed();
}

QString OrderPrintService::ownCompanyEmail() { return ownCompanyMailAddress(m_c); }

bool OrderPrintService::ownCompanyIn(const QString& lista) {
    return m_c.scalar(kOwnCompanyIn, {{QStringLiteral("lista"), lista}}).asBool();
}

std::optional<Value> OrderPrintService::contractAnnexHtml(const QString& nrDoc) {
    const Result r = m_c.exec(kContractAnnex, {{QStringLiteral("pNrDoc"), nrDoc}});
    // No annex row is told apart from a row whose text is null: the first gives nullopt, the
    // second a Value.
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(0, 0);
}

bool OrderPrintService::usesMailProgram(const QString& emitent) {
    return m_c.scalar(kUsesMailProgram, {{QStringLiteral("e"), emitent}}).asBool();
}

void OrderPrintService::logMail(const DocumentKey& order, const QString& emitent, const QString& adresa) {
    // The short key names supply :d, :t and :n of the insert, and the two set calls add :e and :a;
    // a renamed placeholder must be changed on both sides.
    m_c.execCommand(
        kLogMail,
        keyParams(order, kShortDocKeyNames).set(QStringLiteral("e"), emitent).set(QStringLiteral("a"), adresa));
}

bool OrderPrintService::hasTranslations() { return AppService::hasArticleTranslations(m_c); }

// These methods return text only, and the caller binds the parameters. The lines, delivery lines
// and pieces need the order key, the partner, its banks and the unpaid sum need :partener, and the
// own company and its banks need none.
QString OrderPrintService::linesSql() { return kLines; }
QString OrderPrintService::ownCompanySql() { return kOwnCompany; }
QString OrderPrintService::partnerSql() { return kPartner; }
QString OrderPrintService::ownBanksSql() { return kOwnBanks; }
QString OrderPrintService::partnerBanksSql() { return kPartnerBanks; }
QString OrderPrintService::unpaidSql() { return kUnpaid; }
QString OrderPrintService::remarksSql() { return AppService::sqlPrintRemark(); }
QString OrderPrintService::deliveryLinesSql() { return kDeliveryLines; }
QString OrderPrintService::piecesSql() { return kPieces; }
// The two stamp flags are independent: stampTemplates selects how the retail price is shown,
// stampCompany selects the ordering. The text needs :plang besides the order key.
QString OrderPrintService::foreignLinesSql(bool forMail, bool stampTemplates, bool stampCompany) {
    return foreignLines(forMail, stampTemplates) + foreignOrder(forMail, stampCompany);
}

void OrderPrintService::checkBeforePrint(const DocumentKey& order) {
    // The returned rows are dropped, so the check can stop a printout only by an error raised from
    // this call.
    m_c.exec(kCheckBeforePrint, keyParams(order, kShortDocKeyNames));
}

} // namespace qir
