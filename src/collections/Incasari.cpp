/*
 * Reads an invoice, converts amounts between its currency and the collecting document's, and
 * writes the collection: a doc row, its settlement and, when asked, a guarantee mark. The lookups
 * are thin wrappers over the fixed statements at the top, and their results help a caller fill the
 * Collection that writeCollection takes. Rates come first: collectionRates yields a
 * CollectionRates, whose conversions give the two amounts to settle. writeCollection then inserts,
 * settles, marks and checks the cash ceiling inside one transaction, and exports to the back
 * office after the commit. No state is kept between calls; each database function works on the
 * Connection it is given.
 */
#include "collections/Incasari.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "integrations/BackOffice.h"
#include "core/DocumentKeyParams.h"

namespace qir::collections {

namespace {
// readInvoice fetches these columns by name, so the aliases rest, rest_decont and anulata have to
// stay as they are. The two rests come from the same function and differ only in the fourth
// argument.
const QString kSqlInvoice = QStringLiteral(R"(
select d.data_doc, d.tip_doc, d.nr_doc, d.tip_doc_fel, d.moneda, d.partener, d.com_int, d.conts_doc, d.conta_doc,
       d.magazie_sursa, d.banca_eu, d.cont_banca_eu, d.banca, d.cont_banca, d.eu_punct_lucru, d.val_mon,
       o_incas_rest_factura(d.data_doc, d.tip_doc, d.nr_doc) as rest,
       o_incas_rest_factura(d.data_doc, d.tip_doc, d.nr_doc, false) as rest_decont,
       d.data_anulare is not null as anulata
  from doc d
 where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc)");
const QString kSqlProposeNumber = QStringLiteral("select cast(vser_nr_doc as varchar(15)) as o_gen_calc_nr_doc "
                                                 "from o_gen_calc_nr_doc(:tip_doc, :emitent, :magazie, :data_doc)");
const QString kSqlBnrRate = QStringLiteral("select curs_bnr from curs where moneda = :moneda and data_curs = :data");
// The arguments are positional for the database function: the financial document's key, the
// invoice's key, the amount in each currency, the allocation date and the two flags.
const QString kSqlSettle =
    QStringLiteral("select o_incas_repartizeaza(:data_fin, :tip_fin, :nr_fin, :data_com, :tip_com, "
                   ":nr_com, :val_fin, :val_com, :data_rep, :cu_previz, :peste_rest)");
// The row is found by both keys together, the invoice's and the financial document's, so other
// settlements of the same invoice keep their own mark and due date.
const QString kSqlGuarantee =
    QStringLiteral("update doc_fin set da_nu_garantie = true, data_scadenta_gar = :sc "
                   "where data_doc_com = :data_com and tip_doc_com = :tip_com and nr_doc_com = :nr_com "
                   "and data_doc_fin = :data_fin and tip_doc_fin = :tip_fin and nr_doc_fin = :nr_fin");
const QString kSqlCashCeiling =
    QStringLiteral("select corect, mesaj_err from o_verif_plafon_casa(:data_doc, :tip_doc, :nr_doc)");
const QString kSqlOperatorCashDesk = QStringLiteral("select casa from emitent where emitent = :e");
const QString kSqlOperatorCashJournal =
    QStringLiteral("select c.jurnal from emitent e join casa c on c.casa = e.casa where e.emitent = :e");
// deskOf reads the columns by position, so this select list and the one of kSqlFirstCashDeskOf
// must keep the same order.
const QString kSqlCashDesk =
    QStringLiteral("select casa, moneda, conts, conta from casa where casa = :casa and moneda = :moneda");
const QString kSqlFirstCashDeskOf =
    QStringLiteral("select casa, moneda, conts, conta from casa where eu_punct_lucru = :pl "
                   "and moneda = :moneda and not discontinued order by casa limit 1");
const QString kSqlSettlementRest = QStringLiteral("select o_incas_rest_factura(:d, :t, :n, false, true)");
const QString kSqlNonCashCode = QStringLiteral("select cod_incasare_non_cash from partener where partener = :p");
const QString kSqlLeiRule =
    QStringLiteral("select conts_doc, conta_doc, moneda from regula_contare where tip_doc = :t and moneda = 'Lei'");
const QString kSqlKindJournal = QStringLiteral("select jurnal from tip_doc where tip_doc = :t");
// The ordering makes the choice repeatable when several accounts in use are marked as default.
const QString kSqlCardTerminalAccount =
    QStringLiteral("select banca, cont_banca, moneda from eu_banca where da_nu_implicit_pos and not discontinued "
                   "order by banca, cont_banca limit 1");
const QString kSqlBankPosting =
    QStringLiteral("select conts, conta, jurnal from eu_banca where banca = :b and cont_banca = :c");
const QString kSqlFirstRevenueAccount =
    QStringLiteral("select conts, conta from conta where conts like '7%' order by conts, conta limit 1");

QIR_SQL_STATEMENT("collections", "invoice", kSqlInvoice)
QIR_SQL_STATEMENT("collections", "proposeNumber", kSqlProposeNumber)
QIR_SQL_STATEMENT("collections", "bnrRate", kSqlBnrRate)
QIR_SQL_STATEMENT("collections", "o_incas_repartizeaza", kSqlSettle)
QIR_SQL_STATEMENT("collections", "guarantee", kSqlGuarantee)
QIR_SQL_STATEMENT("collections", "o_verif_plafon_casa", kSqlCashCeiling)
QIR_SQL_STATEMENT("collections", "operatorCashDesk", kSqlOperatorCashDesk)
QIR_SQL_STATEMENT("collections", "operatorCashJournal", kSqlOperatorCashJournal)
QIR_SQL_STATEMENT("collections", "cashDesk", kSqlCashDesk)
QIR_SQL_STATEMENT("collections", "firstCashDeskOf", kSqlFirstCashDeskOf)
QIR_SQL_STATEMENT("collections", "settlementRest", kSqlSettlementRest)
QIR_SQL_STATEMENT("collections", "nonCashCode", kSqlNonCashCode)
QIR_SQL_STATEMENT("collections", "leiRule", kSqlLeiRule)
QIR_SQL_STATEMENT("collections", "kindJournal", kSqlKindJournal)
QIR_SQL_STATEMENT("collections", "cardTerminalAccount", kSqlCardTerminalAccount)
QIR_SQL_STATEMENT("collections", "bankPosting", kSqlBankPosting)
QIR_SQL_STATEMENT("collections", "firstRevenueAccount", kSqlFirstRevenueAccount)

std::optional<CashDesk> deskOf(const Result& r) {
    // Only the first row is used; no row becomes nothing, so the callers need not look at the
    // result themselves.
    if (r.rowCount() == 0) return std::nullopt;
    return CashDesk{r.value(0, 0).asString(), r.value(0, 1).asString(), r.value(0, 2).asString(),
                    r.value(0, 3).asString()};
}
} // namespace

// The left join keeps the document's row even when it has no work point; tip_punct_lucru is then
// null. Unlike the statements above, this one and kSqlOwnCompany stand outside the unnamed
// namespace, because the header declares them extern for use elsewhere.
const QString kSqlReceipt =
    QStringLiteral("select d.*, p.tip_punct_lucru from doc d "
                   "left join eu_punct_lucru p on p.eu_punct_lucru = d.eu_punct_lucru "
                   "where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc");
const QString kSqlOwnCompany = QStringLiteral("select * from eu");
QIR_SQL_STATEMENT("collections", "receipt", kSqlReceipt)
QIR_SQL_STATEMENT("collections", "ownCompany", kSqlOwnCompany)

QString Invoice::dateText() const { return dataDoc.toString(QStringLiteral("dd.MM.yyyy")); }

// Runs one query by the full document key and copies the row field by field. Cancelled invoices
// are returned too, with anulata set, so refusing them is up to the caller.
Invoice readInvoice(Connection& c, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    const Result r = c.exec(kSqlInvoice, {{QStringLiteral("data_doc"), dataDoc},
                                          {QStringLiteral("tip_doc"), tipDoc},
                                          {QStringLiteral("nr_doc"), nrDoc}});
    if (r.rowCount() != 1) throw UserError(QStringLiteral("Factura nu exista!"));
    auto s = [&](const char* f) { return r.value(0, QString::fromLatin1(f)).asString(); };
    Invoice i;
    i.dataDoc = r.value(0, QStringLiteral("data_doc")).asDate();
    i.tipDoc = s("tip_doc");
    i.nrDoc = s("nr_doc");
    i.tipDocFel = s("tip_doc_fel");
    i.moneda = s("moneda");
    i.partener = s("partener");
    i.comInt = s("com_int");
    i.contsDoc = s("conts_doc");
    i.contaDoc = s("conta_doc");
    i.magazieSursa = s("magazie_sursa");
    i.bancaEu = s("banca_eu");
    i.contBancaEu = s("cont_banca_eu");
    i.banca = s("banca");
    i.contBanca = s("cont_banca");
    // Kept as a Value, so that a missing work point stays null when it is passed on to
    // firstCashDeskOf.
    i.euPunctLucru = r.value(0, QStringLiteral("eu_punct_lucru"));
    i.valMon = r.value(0, QStringLiteral("val_mon")).asDecimal();
    i.rest = r.value(0, QStringLiteral("rest")).asDecimal();
    i.restDecont = r.value(0, QStringLiteral("rest_decont")).asDecimal();
    i.anulata = r.value(0, QStringLiteral("anulata")).asBool();
    return i;
}

QString proposeNumber(Connection& c, const QString& tipDoc, const QString& emitent, const QString& magazie,
                      const QDate& dataDoc) {
    return c
        .scalar(kSqlProposeNumber, {{QStringLiteral("tip_doc"), tipDoc},
                                    {QStringLiteral("emitent"), emitent},
                                    {QStringLiteral("magazie"), magazie},
                                    {QStringLiteral("data_doc"), dataDoc}})
        .asString();
}

// Looks for a rate of exactly that day; it does not fall back to an earlier one.
std::optional<Decimal> bnrRate(Connection& c, const QString& moneda, const QDate& data) {
    // The comparison is exact and ends without a query. A padded "Lei " would go on to the rate
    // table, which is why collectionRates trims the codes before calling.
    if (moneda == QLatin1String("Lei")) return Decimal(1);
    const Value v = c.scalar(kSqlBnrRate, {{QStringLiteral("moneda"), moneda}, {QStringLiteral("data"), data}});
    if (v.isNull()) return std::nullopt;
    return v.asDecimal();
}

// Trims both sides because the fields are public and may be filled without collectionRates; "Lei "
// and "Lei" count as one currency.
bool CollectionRates::sameCurrency() const { return docCurrency.trimmed() == invoiceCurrency.trimmed(); }

Decimal CollectionRates::toInvoice(const Decimal& amount, const std::optional<Decimal>& whole) const {
    if (sameCurrency()) return amount;
    if (whole && amount == toDocument(*whole)) return *whole;
    return Decimal::divide(amount * docRate, invoiceRate, 2, Decimal::Rounding::HalfEven);
}

// The inverse of toInvoice, with the same rounding. With an invoice rate of 1 and a document rate
// of 10, 0.25 gives 0.025 and rounds to 0.02, while 0.35 gives 0.035 and rounds to 0.04.
Decimal CollectionRates::toDocument(const Decimal& invoiceAmount) const {
    if (sameCurrency()) return invoiceAmount;
    return Decimal::divide(invoiceAmount * invoiceRate, docRate, 2, Decimal::Rounding::HalfEven);
}

std::optional<CollectionRates> collectionRates(Connection& c, const QString& docCurrency,
                                               const QString& invoiceCurrency, const QDate& data, QString* missing) {
    CollectionRates r;
    r.docCurrency = docCurrency.trimmed();
    r.invoiceCurrency = invoiceCurrency.trimmed();
    // In one currency both rates stay 1 and nothing is read, so a collection is possible even on a
    // day without a rate for that currency.
    if (r.sameCurrency()) return r;
    // Each pair points at the field of r that its rate fills. The document's currency is looked up
    // first, so it is the one named in `missing` when both lack a rate.
    for (auto [currency, rate] : {std::pair{r.docCurrency, &r.docRate}, std::pair{r.invoiceCurrency, &r.invoiceRate}}) {
        const std::optional<Decimal> v = bnrRate(c, currency, data);
        // A zero or negative rate counts as missing, since either rate may become the divisor in a
        // conversion.
        if (!v || v->sign() <= 0) {
            if (missing) *missing = currency;
            return std::nullopt;
        }
        *rate = *v;
    }
    return r;
}

// Passing the same `whole` as in the conversion matters: the typed amount is then compared with
// the exact rest when the payment covers it, not with a rounded value a few bani away.
bool confirmAgreedEquivalent(const CollectionRates& r, const Decimal& amount, const Decimal& typed,
                             const std::optional<Decimal>& whole) {
    if (r.sameCurrency()) return true;
    const Decimal day = r.toInvoice(amount, whole);
    const Decimal diff = typed - day;
    // The difference is taken without its sign, and the limit itself still passes. For 100 at
    // rates 5 and 1 the day's equivalent is 500.00: typing 500.01 or 499.99 raises no question,
    // 500.02 does.
    if ((diff.sign() < 0 ? -diff : diff) <= Decimal::parse(QStringLiteral("0.01"))) return true;
    const auto money = [](const Decimal& d) { return d.rounded(2, Decimal::Rounding::HalfEven).toString(); };
    const auto rate = [](const Decimal& d) { return d.normalized().toString(); };
    // All the values go into a single arg call, which fills the markers in one pass; chained calls
    // could take a % sequence inside an inserted text for a marker. %2 appears twice on purpose,
    // as both equivalents are in the invoice's currency.
    return dialogs().question(
        QStringLiteral("Echivalentul tastat %1 %2 difera de cel la cursurile BNR ale zilei: %3 %4 x %5 / %6 = %7 %2. "
                       "Generati cu echivalentul tastat (curs convenit)?")
            .arg(money(typed), r.invoiceCurrency, money(amount), r.docCurrency, rate(r.docRate), rate(r.invoiceRate),
                 money(day)));
}

// Ties go to the even digit: 2.345 becomes 2.34 and 2.355 becomes 2.36.
Decimal moneyAmount(const Decimal& typed) { return typed.rounded(2, Decimal::Rounding::HalfEven); }

// Never earlier than either document: an invoice of 10 March with a receipt of 5 March is
// allocated on 10 March.
QDate allocationDate(const QDate& invoiceDate, const QDate& docDate) {
    return invoiceDate > docDate ? invoiceDate : docDate;
}

std::optional<Decimal> parseAmount(const QString& text) {
    QString t = text.trimmed();
    // A comma is a decimal separator, not a grouping one: "12,50" is read as 12.50 and "1,234" as
    // 1.234. Grouping marks are not removed, so "1.234,50" reaches the parser as "1.234.50".
    t.replace(u',', u'.');
    return Decimal::tryParse(t);
}

Value operatorCashDesk(Connection& c, const QString& emitent) {
    return c.scalar(kSqlOperatorCashDesk, {{QStringLiteral("e"), emitent}});
}

Value operatorCashJournal(Connection& c, const QString& emitent) {
    return c.scalar(kSqlOperatorCashJournal, {{QStringLiteral("e"), emitent}});
}

std::optional<CashDesk> cashDesk(Connection& c, const QString& casa, const QString& moneda) {
    return deskOf(c.exec(kSqlCashDesk, {{QStringLiteral("casa"), casa}, {QStringLiteral("moneda"), moneda}}));
}

// A null work point finds no desk, because an SQL comparison with null is never true.
std::optional<CashDesk> firstCashDeskOf(Connection& c, const Value& euPunctLucru, const QString& moneda) {
    return deskOf(
        c.exec(kSqlFirstCashDeskOf, {{QStringLiteral("pl"), euPunctLucru}, {QStringLiteral("moneda"), moneda}}));
}

// The names in kShortDocKeyNames have to match the placeholders :d, :t and :n of the statement.
Decimal settlementRestWithoutReverseChargeVat(Connection& c, const Invoice& inv) {
    return c.scalar(kSqlSettlementRest, keyParams(inv, kShortDocKeyNames)).asDecimal();
}

std::optional<QString> nonCashCode(Connection& c, const QString& partener) {
    const Result r = c.exec(kSqlNonCashCode, {{QStringLiteral("p"), partener}});
    // Nothing means that the partner was not found, which the caller can tell apart from a partner
    // found without a code.
    if (r.rowCount() != 1) return std::nullopt;
    return r.value(0, 0).asString();
}

LeiRule leiRule(Connection& c, const QString& tipDoc) {
    const Result r = c.exec(kSqlLeiRule, {{QStringLiteral("t"), tipDoc}});
    // `found` stays false here; it separates a missing rule from one that exists with null
    // accounts.
    if (r.rowCount() == 0) return {};
    return {true, r.value(0, 0), r.value(0, 1), r.value(0, 2)};
}

Value kindJournal(Connection& c, const QString& tipDoc) {
    return c.scalar(kSqlKindJournal, {{QStringLiteral("t"), tipDoc}});
}

std::optional<OwnBankAccount> cardTerminalAccount(Connection& c) {
    const Result r = c.exec(kSqlCardTerminalAccount);
    if (r.rowCount() == 0) return std::nullopt;
    return OwnBankAccount{r.value(0, 0).asString(), r.value(0, 1).asString(), r.value(0, 2).asString()};
}

BankPosting bankPosting(Connection& c, const QString& banca, const QString& cont) {
    const Result r = c.exec(kSqlBankPosting, {{QStringLiteral("b"), banca}, {QStringLiteral("c"), cont}});
    // The three values stay null, so an unknown account looks the same as a known one without
    // posting data.
    if (r.rowCount() == 0) return {};
    return {r.value(0, 0), r.value(0, 1), r.value(0, 2)};
}

QString accountCurrency(Connection& c, const QString& conts, const QString& conta) {
    return AppService::accountCurrency(c, conts, conta).asString();
}

std::optional<std::pair<QString, QString>> firstRevenueAccount(Connection& c) {
    const Result r = c.exec(kSqlFirstRevenueAccount);
    if (r.rowCount() == 0) return std::nullopt;
    return std::make_pair(r.value(0, 0).asString(), r.value(0, 1).asString());
}

// (The document's insert names the columns the window gives, so it is not
// fixed text and not in the SQL catalogue.)
Written writeCollection(Connection& c, const Invoice& inv, const Collection& col) {
    // Leaving the function by an exception before commit undoes the insert, the settlement and the
    // guarantee mark together.
    Transaction tx(c);
    // names and places grow in step: position by position, each column must have its placeholder.
    QStringList names{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};
    QStringList places{QStringLiteral(":data_doc"), QStringLiteral(":tip_doc"), QStringLiteral(":nr_doc")};
    // A blank number is bound as null, not as an empty text, which leaves the numbering to the
    // database.
    Params p{{QStringLiteral("data_doc"), col.dataDoc},
             {QStringLiteral("tip_doc"), col.tipDoc},
             {QStringLiteral("nr_doc"), col.nrDoc.trimmed().isEmpty() ? Value() : Value(col.nrDoc.trimmed())}};
    int n = 0;
    // Values are bound under generated names, p1, p2 and so on, so a column's name never has to
    // serve as a placeholder. The name itself goes into the statement text and is therefore
    // quoted. The three key columns must not be repeated in col.columns, or the insert would name
    // a column twice.
    for (const auto& [name, value] : col.columns) {
        const QString param = QStringLiteral("p%1").arg(++n);
        names << quoteIdent(name);
        places << QLatin1Char(':') + param;
        p.set(param, value);
    }
    // The stored number is read back because col.nrDoc may be blank; the later steps use nr, never
    // col.nrDoc, as part of the document's key.
    const QString nr = c.exec(QStringLiteral("insert into doc (%1) values (%2) returning nr_doc")
                                  .arg(names.join(QStringLiteral(", ")), places.join(QStringLiteral(", "))),
                              p)
                           .value(0, 0)
                           .asString();
    Written w;
    w.nrDoc = nr;
    // Runs after the insert because it refers to the new document by its key. The value it returns
    // is handed to the caller as the invoice's remaining amount.
    w.rest = c.scalar(kSqlSettle, {{QStringLiteral("data_fin"), col.dataDoc},
                                   {QStringLiteral("tip_fin"), col.tipDoc},
                                   {QStringLiteral("nr_fin"), nr},
                                   {QStringLiteral("data_com"), inv.dataDoc},
                                   {QStringLiteral("tip_com"), inv.tipDoc},
                                   {QStringLiteral("nr_com"), inv.nrDoc},
                                   {QStringLiteral("val_fin"), col.valFin},
                                   {QStringLiteral("val_com"), col.valCom},
                                   {QStringLiteral("data_rep"), col.dataRepartizare},
                                   {QStringLiteral("cu_previz"), col.cuPreviz},
                                   {QStringLiteral("peste_rest"), col.pesteRest}})
                 .asDecimal();
    // Has to follow the settlement: it updates the row linking the two documents, and an update
    // that finds no row changes nothing without raising an error.
    if (col.garantie)
        c.execCommand(kSqlGuarantee, {{QStringLiteral("sc"), col.dataScadentaGar},
                                      {QStringLiteral("data_com"), inv.dataDoc},
                                      {QStringLiteral("tip_com"), inv.tipDoc},
                                      {QStringLiteral("nr_com"), inv.nrDoc},
                                      {QStringLiteral("data_fin"), col.dataDoc},
                                      {QStringLiteral("tip_fin"), col.tipDoc},
                                      {QStringLiteral("nr_fin"), nr}});
    // The check is given the key of the inserted document, so it comes after the insert, and it
    // comes before the commit so that the answer "No" can still undo everything through the
    // exception.
    if (col.checkCashCeiling) {
        const Result r = c.exec(kSqlCashCeiling, {{QStringLiteral("data_doc"), col.dataDoc},
                                                  {QStringLiteral("tip_doc"), col.tipDoc},
                                                  {QStringLiteral("nr_doc"), nr}});
        if (!r.value(0, 0).asBool()) {
            dialogs().message(r.value(0, 1).asString(), MessageKind::Warning);
            if (!dialogs().question(kIntrebarePlafon)) throw UserError(QStringLiteral("Err : Operation aborted"));
        }
    }
    // From here on the collection is final. The export waits for this point, so nothing is sent
    // for a collection that is later rolled back.
    tx.commit();
    // a collection settling invoices of the travel back office is sent to it;
    // the collection stays whatever the back office answers
    const QString refused = sendToBackOffice(c, {col.dataDoc, col.tipDoc, nr});
    // Only a warning: the caller still gets the stored number and the rest, since the collection
    // itself succeeded.
    if (!refused.isEmpty()) dialogs().message(refused, MessageKind::Warning);
    return w;
}

// Reports failures as text and lets no exception of the export out. writeCollection relies on
// this: an exception after its commit would make a stored collection look failed and invite a
// second one.
QString sendToBackOffice(Connection& c, const DocumentKey& k) {
    try {
        return BackOfficeExport(c).docFinUpdInsVexa(k);
    } catch (...) {
        return currentExceptionText(std::current_exception());
    }
}

} // namespace qir::collections
