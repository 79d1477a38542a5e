/*
 * Prepares the data for a courier's transport note for one document, and stores the outcome. The
 * instance works on the document m_doc over the connection m_c: refusalFor says whether the note
 * may be issued, the proposal methods turn the recipient and the selected lines into a shipment,
 * and record stores what the courier answered. The selected lines live in the database session, so
 * fillSelection has to run on the same connection before values, cashOnDelivery for a RepServ, or
 * a proposal reads them. The methods that take a Connection argument serve labels, deletions,
 * collections and the transport calculator, and get their keys from the caller.
 */
#include "integrations/courier/AwbFlow.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
// Both columns are read by position in refusal and refusalFor: 0 is the base document type, 1 is
// true when the document has a cancellation date.
const QString kInvoiceBase = QStringLiteral("select tip_doc_baza, data_anulare is not null from doc where data_doc = "
                                            ":pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc");
const QString kBaseNumber = QStringLiteral(
    "select nr_doc_baza from doc where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc");
// Looks for the AVZ_C origin at document level, in doc_creare; kInvoiceLinesFromNote looks for it
// on the invoice's own lines. Callers test just whether a row came back.
const QString kInvoiceFromNote = QStringLiteral(
    "select data_doc_sursa as data_doc,tip_doc_sursa as tip_doc,nr_doc_sursa as nr_doc from doc_creare where "
    "data_doc=:pdata_doc and tip_doc=:ptip_doc and nr_doc=:pnr_doc  and tip_doc_sursa='AVZ_C'");
const QString kInvoiceLinesFromNote = QStringLiteral(
    "select distinct data_doc,tip_doc,nr_doc  from doc_poz  where data_doc=:pdata_doc and tip_doc=:ptip_doc and "
    "nr_doc=:pnr_doc and tip_doc_initial='AVZ_C'");
const QString kFillSelection = QStringLiteral("select o_awb_selectie_pozitii(:pdata_doc, :ptip_doc, :pnr_doc)");
// (the session's selection is made by o_awb_selectie_pozitii: the statements
// over it are planned after an empty one)
const QString kEmptySelection = QStringLiteral("select o_awb_selectie_pozitii(null, null, null)");
// values() reads these columns by position, so a change of their order has to be made there too. A
// null weight or content is replaced here, while ramburs is passed on as it comes.
const QString kSelectionValues = QStringLiteral("select coalesce(greutate, 0), ramburs, coalesce(continut, ''), linii, "
                                                "facturabile from o_awb_valori_selectie()");
const QString kSelectionCost = QStringLiteral("select o_awb_cost_selectie()");
const QString kRecipient = QStringLiteral("select * from view_doc_adr_livrare where data_doc = :pdata_doc and "
                                          "tip_doc = :ptip_doc and nr_doc = :pnr_doc");
// the valid invoices of the selected repair lines (each counted once)
const QString kRepairInvoicesValue =
    QStringLiteral("select sum(doc.val_mon) from doc where tip_doc in ('FactCI','FactCE') and data_anulare is null and "
                   "(data_doc,nr_doc) in (select data_fact,nr_fact from temp_awb_select_pozdoc where selectat)");
// The placeholders must match the names bound in fanCourierApiJson. The casts fix the types of the
// numeric arguments, so the function is resolved the same way whatever type the driver binds.
const QString kFanCourierJson = QStringLiteral(
    "select pjson from o_awb_fan_v2_genereaza(:pclientid, :pservice, :pbank, :pbankaccount, cast(:pparcel as integer), "
    "cast(:penvelopes as integer), cast(:pweight as float8), cast(:pcod as float8), cast(:pdeclaredvalue as float8), "
    ":ppayment, :prefund, :preturnpayment, :pobservation, :pcontent, 0.1, 0.1, 0.1, '', '', :pname, :pcontactperson, "
    ":pphone, :pemail, :pcounty, :plocality, :pstreet, '', :pzipcode)");
// Takes eleven parameters: three come from key() and the other eight are added in record().
const QString kRecord =
    QStringLiteral("select o_awb_inregistreaza(:pawb, :pfirma, :pdata_doc, :ptip_doc, :pnr_doc, :pflux, "
                   ":ptip, :ploc, :ptarif, :pcolete, :pmarcheaza)");
// Storing a label again for the same note, courier, parcel and page format replaces the PDF and
// its time instead of failing on the duplicate. The conflict clause needs a unique index or
// constraint on exactly these four columns. The first insert leaves data_eticheta to the column's
// default.
const QString kStoreLabel = QStringLiteral(
    "insert into awb_eticheta (awb, firma_curier, nr_colet, format_pagina, pdf) values (:a, :f, :c, :fmt, :pdf) on "
    "conflict (awb, firma_curier, nr_colet, format_pagina) do update set pdf = excluded.pdf, data_eticheta = "
    "localtimestamp(0)");
const QString kStoredLabel = QStringLiteral("select pdf from awb_eticheta where awb = :a and firma_curier = :f and "
                                            "nr_colet = :c and format_pagina = :fmt");
const QString kForget = QStringLiteral("select o_awb_sterge(:a, :f)");
const QString kDeleteRefused = QStringLiteral("update awb set stare = :s where awb = :a and firma_curier = :f");
const QString kDefaultBank = QStringLiteral("select banca, cont_banca from eu_banca where da_nu_implicit limit 1");
// The party a collection is picked up from: the document's partner and work
// point with both addresses (the work point's first, then the partner's).
const QString kCollectionParty = QStringLiteral(
    "select trim(coalesce(v.partener, '') || ' ' || coalesce(v.partener_punct_lucru, '')) as nume, p.tara, "
    "v.pl_strada, v.pl_nr_strada, v.pl_adresa, v.pl_localitate, v.pl_cod_postal, v.pl_telefon, v.pl_email_adr, "
    "v.partener_strada, v.partener_nr_strada, v.partener_adresa, v.partener_localitate, v.partener_cod_postal, "
    "v.partener_telefon, v.partener_email_adr from view_doc_adr_livrare v left join partener p on p.partener = "
    "v.partener where v.data_doc = :d and v.tip_doc = :t and v.nr_doc = :n");
const QString kDpdParcels = QStringLiteral("select nr_colet from awb_colete where awb = :a and firma_curier = 'DPD' "
                                           "order by nr_colet");
// The transport calculator's work table (the session's own).
const QString kDropTransportArticles = QStringLiteral("drop table if exists temp_articole");
// stageTransportArticles drops any earlier copy first, since a plain create fails when the session
// already has the table. The same text is the preparing statement of the insert in the catalogue
// below.
const QString kCreateTransportArticles =
    QStringLiteral("create temp table temp_articole (nr integer, articol varchar(80), greutate_bruta numeric(20,6))");
const QString kArticleWeight = QStringLiteral("select greutate_bruta from articol where articol = :articol");
const QString kStageTransportArticle =
    QStringLiteral("insert into temp_articole (nr, articol, greutate_bruta) values (:nr, :articol, :g)");

// The last argument, where present, is a statement that brings into being the session table the
// entry reads or fills: kEmptySelection for those over the selected lines,
// kCreateTransportArticles for the staging insert. A new statement over either table needs the
// same argument, or it refers to a table that does not exist yet when it is planned.
QIR_SQL_STATEMENT("integrations", "courier/invoiceBase", kInvoiceBase)
QIR_SQL_STATEMENT("integrations", "courier/baseNumber", kBaseNumber)
QIR_SQL_STATEMENT("integrations", "courier/invoiceFromNote", kInvoiceFromNote)
QIR_SQL_STATEMENT("integrations", "courier/invoiceLinesFromNote", kInvoiceLinesFromNote)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_selectie_pozitii", kFillSelection)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_valori_selectie", kSelectionValues, "", kEmptySelection)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_cost_selectie", kSelectionCost, "", kEmptySelection)
QIR_SQL_STATEMENT("integrations", "courier/recipient", kRecipient)
QIR_SQL_STATEMENT("integrations", "courier/repairInvoicesValue", kRepairInvoicesValue, "", kEmptySelection)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_fan_v2_genereaza", kFanCourierJson)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_inregistreaza", kRecord)
QIR_SQL_STATEMENT("integrations", "courier/storeLabel", kStoreLabel)
QIR_SQL_STATEMENT("integrations", "courier/storedLabel", kStoredLabel)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_sterge", kForget)
QIR_SQL_STATEMENT("integrations", "courier/deleteRefused", kDeleteRefused)
QIR_SQL_STATEMENT("integrations", "courier/defaultBank", kDefaultBank)
QIR_SQL_STATEMENT("integrations", "courier/collectionParty", kCollectionParty)
QIR_SQL_STATEMENT("integrations", "courier/dpdParcels", kDpdParcels)
QIR_SQL_STATEMENT("integrations", "courier/articleWeight", kArticleWeight)
QIR_SQL_STATEMENT("integrations", "courier/stageTransportArticle", kStageTransportArticle, "", kCreateTransportArticles)
} // namespace

// Binds the document under the long names used by most statements here (:pdata_doc, :ptip_doc,
// :pnr_doc). collectionParty uses the short set instead, because its statement has :d, :t and :n.
Params AwbFlow::key() const { return keyParams(m_doc, kProcDocKeyNames); }

// Gives the reason a FactCI invoice may not be sent, or an empty string when it may; other
// document types pass at once. The first matching check wins, so a cancelled invoice made from an
// AVZ_C reports the AVZ_C origin and not the cancellation.
QString AwbFlow::refusal(bool fanCourier) const {
    if (m_doc.tipDoc != QLatin1String("FactCI")) return {};
    // Queried once and used by two checks, the base type here and the cancellation at the end. An
    // invoice without a row passes both.
    const Result h = m_c.exec(kInvoiceBase, key());
    // This check depends on the courier: an invoice based on a RepServ is stopped for Fan Courier,
    // while for another courier it goes on to the checks below.
    if (fanCourier && h.rowCount() && h.value(0, 0).asString() == QLatin1String("RepServ"))
        return QStringLiteral("Nu se admite emitere AWB! Factura este generata din RepServ (tip_doc_baza)");
    if (m_c.exec(kInvoiceFromNote, key()).rowCount())
        return QStringLiteral("Nu se admite AWB! Factura este generata din AVZ_C (doc_creare)");
    if (m_c.exec(kInvoiceLinesFromNote, key()).rowCount())
        return QStringLiteral("Nu se admite AWB! Factura este generata din AVZ_C (tip_doc_initial)");
    if (h.rowCount() && h.value(0, 1).asBool()) return QStringLiteral("Document anulat, nu se trimite AWB!");
    return {};
}

// Entry point of the checks for a given courier; an empty result means the note may be issued. A
// FactCI goes through the full refusal(), except for Memex, where its origin does not matter and
// just the cancellation is tested. An AVZ_C gets the cancellation test with every courier, and
// other types, such as RepServ, are not checked here.
QString AwbFlow::refusalFor(const QString& firma) const {
    if (m_doc.tipDoc == QLatin1String("FactCI") && firma != kMemex) return refusal(firma == kFanCourier);
    // every courier refuses a cancelled invoice or delivery note
    if (m_doc.tipDoc == QLatin1String("FactCI") || m_doc.tipDoc == QLatin1String("AVZ_C")) {
        // Reached by a FactCI sent with Memex and by an AVZ_C; the base type in column 0 is
        // ignored.
        const Result h = m_c.exec(kInvoiceBase, key());
        if (h.rowCount() && h.value(0, 1).asBool()) return QStringLiteral("Document anulat, nu se trimite AWB!");
    }
    return {};
}

// Makes the session's selection from the document's lines and returns the function's integer
// result. The selection belongs to the database session, so the later reads must use this same
// connection.
int AwbFlow::fillSelection() { return m_c.scalar(kFillSelection, key()).asInt(); }

// Reads the totals of the current selection, not of the whole document. Weight and cash on
// delivery stay as text, the form in which the shipments carry them.
AwbSelectionValues AwbFlow::values() const {
    const Result r = m_c.exec(kSelectionValues);
    AwbSelectionValues v;
    v.greutate = r.value(0, 0).asString();
    v.ramburs = r.value(0, 1).asString();
    v.continut = r.value(0, 2).asString();
    v.linii = r.value(0, 3).asInt();
    v.facturabile = r.value(0, 4).asInt();
    return v;
}

// The source of the amount depends on the document type: an AVZ_C collects nothing, a RepServ
// collects the sum of the valid invoices of its selected lines, and the rest take the amount
// computed over the selection. The AVZ_C answer is "0" here, whereas dpdProposal leaves its amount
// empty.
QString AwbFlow::cashOnDelivery() const {
    if (m_doc.tipDoc == QLatin1String("AVZ_C")) return QStringLiteral("0");
    if (m_doc.tipDoc == QLatin1String("RepServ"))
        return m_c.scalar(kRepairInvoicesValue).asDecimal().rounded(2).withScale(2).toString();
    return values().ramburs;
}

// Reads the delivery address the view has deduced for the document. When the view has no row, the
// result is returned with found unset, so callers can tell that from a recipient with blank
// fields.
AwbRecipient AwbFlow::recipient() const {
    const Result r = m_c.exec(kRecipient, key());
    AwbRecipient a;
    if (r.rowCount() == 0) return a;
    a.found = true;
    const auto s = [&r](const char* f) { return r.value(0, QString::fromLatin1(f)).asString().trimmed(); };
    // The outer trim removes the joining space when one part is blank: partner "Alfa" without a
    // work point gives "Alfa", not "Alfa ".
    a.nume = (s("partener") + QLatin1Char(' ') + s("partener_punct_lucru")).trimmed();
    a.valMon = s("val_mon");
    a.modLivrareDefault = s("mod_livrare_marfa_default");
    a.partenerEmail = s("partener_email_adr");
    // Names the group of columns to read: "livrare" reads livrare_*, "partenerPL" reads pl_*,
    // "partener" reads partener_*. With another value the address, telephone and e-mail stay blank
    // although found is set.
    const QString dedusa = s("adresa_dedusa");
    // the address columns of the source named by `prefix`; its column reader
    const auto address = [&r, &a](const QString& prefix) {
        // The prefix is captured by value because this reader is returned and used after address()
        // has ended, when its parameter is gone. The result r can be captured by reference, as it
        // lives until recipient() returns.
        const auto f = [&r, prefix](const char* n) {
            return r.value(0, prefix + QString::fromLatin1(n)).asString().trimmed();
        };
        a.judet = f("judet");
        a.localitate = f("localitate");
        a.strada = f("strada");
        a.nrStrada = f("nr_strada");
        a.adresa = f("adresa");
        a.codPostal = f("cod_postal");
        return f;
    };
    if (dedusa == QLatin1String("livrare")) {
        // This group takes its telephone from the contact person's column and sets no e-mail;
        // partenerEmail, filled above, still holds the partner's.
        const auto f = address(QStringLiteral("livrare_"));
        a.persoanaContact = f("persoana_contact");
        a.telefon = f("persoana_contact_telefon");
    } else if (dedusa == QLatin1String("partenerPL") || dedusa == QLatin1String("partener")) {
        const auto f =
            address(dedusa == QLatin1String("partener") ? QStringLiteral("partener_") : QStringLiteral("pl_"));
        a.telefon = f("telefon");
        a.email = f("email_adr");
    }
    return a;
}

// Fills a shipment from the recipient and the current selection, for the user to adjust. The
// selection must have been made before, as weight, content, declared value and a RepServ's cash on
// delivery come from it.
FanCourierShipment AwbFlow::fanCourierProposal(const QString& tipServiciu) const {
    const AwbRecipient r = recipient();
    const AwbSelectionValues v = values();
    FanCourierShipment s;
    // The partner's own default delivery service takes precedence; the argument is the fallback
    // when none is set.
    s.tipServiciu = r.modLivrareDefault.isEmpty() ? tipServiciu : r.modLivrareDefault;
    s.nume = r.nume;
    s.persoanaContact = r.persoanaContact;
    s.telefon = r.telefon;
    s.email = r.email;
    s.judet = r.judet;
    s.localitate = r.localitate;
    s.codPostal = r.codPostal;
    s.adresa = r.streetAddress();
    s.greutate = v.greutate;
    // Each comma becomes a space, so "cablu,priza" is proposed as "cablu priza".
    s.continut = QString(v.continut).replace(QLatin1Char(','), QLatin1Char(' '));
    // the remark names the document and the client order it was made from
    const QString baza = m_c.scalar(kBaseNumber, keyParams(m_doc, kProcDocKeyNames)).asString();
    s.observatii = m_doc.tipDoc + QStringLiteral(" nr.") + m_doc.nrDoc + QStringLiteral(" din ") +
                   m_doc.dataDoc.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" / nr.Cmd_C ") + baza;
    // Any service other than "Standard" is treated as one with collection and gets the bank
    // account, the amount and a declared value. For "Standard" these keep the defaults of the
    // structure.
    if (s.tipServiciu != QLatin1String("Standard")) {
        const AwbBankAccount b = defaultBank(m_c);
        s.banca = b.banca;
        s.iban = b.iban;
        // A RepServ has its invoices' total as the amount; another document takes val_mon from the
        // recipient row.
        s.ramburs = m_doc.tipDoc == QLatin1String("RepServ") ? m_c.scalar(kRepairInvoicesValue).asString() : r.valMon;
        // declared at what the shipped lines cost in stock
        s.valoareDeclarata = m_c.scalar(kSelectionCost).asDecimal().rounded(2).toString();
    }
    return s;
}

// Builds the DPD shipment from the same sources as fanCourierProposal, so it needs the selection
// too. The street goes in twice: street holds the composed address and strada the street name
// alone.
DpdShipment AwbFlow::dpdProposal(const QString& profile) const {
    const AwbRecipient r = recipient();
    const AwbSelectionValues v = values();
    DpdShipment s;
    s.name1 = r.nume;
    s.name2 = r.persoanaContact;
    s.street = r.streetAddress();
    s.strada = r.strada;
    s.city = r.localitate;
    s.pcode = r.codPostal;
    s.email = r.email;
    s.phone = r.telefon;
    s.weight = v.greutate;
    // a repair sheet's cash on delivery is what its lines' invoices ask, as for Fan Courier
    if (m_doc.tipDoc == QLatin1String("AVZ_C"))
        s.codAmount = QString();
    else if (m_doc.tipDoc == QLatin1String("RepServ"))
        s.codAmount = m_c.scalar(kRepairInvoicesValue).asDecimal().rounded(2).toString();
    else
        s.codAmount = v.ramburs;
    // The content comes first, followed by the document's type, number and date, so the parcel can
    // be traced back to its document.
    s.remark = v.continut + QLatin1Char(' ') + m_doc.tipDoc + QStringLiteral(" nr.") + m_doc.nrDoc +
               QStringLiteral(" din ") + m_doc.dataDoc.toString(QStringLiteral("dd.MM.yyyy"));
    // The parcel type follows from profile and document together: "Vanzari" with a FactCI gives
    // "D-COD-B2C" and with an AVZ_C "D", "Service" with a RepServ gives "D-COD-B2C". Other
    // documents under these two profiles get an empty type, and an unknown profile leaves the
    // structure's default.
    if (profile == QLatin1String("Vanzari"))
        s.parcelType = m_doc.tipDoc == QLatin1String("FactCI")  ? QStringLiteral("D-COD-B2C")
                       : m_doc.tipDoc == QLatin1String("AVZ_C") ? QStringLiteral("D")
                                                                : QString();
    else if (profile == QLatin1String("Service"))
        s.parcelType = m_doc.tipDoc == QLatin1String("RepServ") ? QStringLiteral("D-COD-B2C") : QString();
    return s;
}

// Lets the database function compose the request body and returns it as UTF-8 bytes; nothing is
// sent or recorded here.
QByteArray AwbFlow::fanCourierApiJson(const CourierAccount& a, const FanCourierShipment& shipment) const {
    // The rule is applied to a copy before the values are bound, so the caller's shipment stays as
    // typed while the county and address fields below come from the adjusted one.
    const FanCourierShipment s = FanCourierClient::withBucharestRule(shipment);
    const auto num = [](const QString& t) {
        bool ok = false;
        const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    };
    // Text that is not a whole number gives 0: " 3 " becomes 3, while "2,5" or an empty field
    // becomes 0.
    const auto integer = [](const QString& t) { return t.trimmed().toInt(); };
    // Each name is a placeholder of kFanCourierJson, so a parameter is added or renamed in both
    // places. The two payer fields are lower-cased for the function, whatever case the form shows.
    Params p = {{QStringLiteral("pclientid"), Value(a.clientId)},
                {QStringLiteral("pservice"), Value(s.tipServiciu)},
                {QStringLiteral("pbank"), Value(s.banca)},
                {QStringLiteral("pbankaccount"), Value(s.iban)},
                {QStringLiteral("pparcel"), Value(integer(s.nrColete))},
                {QStringLiteral("penvelopes"), Value(integer(s.nrPlicuri))},
                {QStringLiteral("pweight"), Value(num(s.greutate))},
                {QStringLiteral("pcod"), Value(num(s.ramburs))},
                {QStringLiteral("pdeclaredvalue"), Value(num(s.valoareDeclarata))},
                {QStringLiteral("ppayment"), Value(s.plataExpeditie.toLower())},
                {QStringLiteral("prefund"), Value(QString())},
                {QStringLiteral("preturnpayment"), Value(s.plataRamburs.toLower())},
                {QStringLiteral("pobservation"), Value(s.observatii)},
                {QStringLiteral("pcontent"), Value(s.continut)},
                {QStringLiteral("pname"), Value(s.nume)},
                {QStringLiteral("pcontactperson"), Value(s.persoanaContact)},
                {QStringLiteral("pphone"), Value(s.telefon)},
                {QStringLiteral("pemail"), Value(s.email)},
                {QStringLiteral("pcounty"), Value(s.judet)},
                {QStringLiteral("plocality"), Value(s.localitate)},
                {QStringLiteral("pstreet"), Value(s.adresa)},
                {QStringLiteral("pzipcode"), Value(s.codPostal)}};
    return m_c.scalar(kFanCourierJson, p).asString().toUtf8();
}

// Stores the courier's answer for the document in one function call. The collection flag sets two
// arguments together: a collection is recorded as "aducere" with pmarcheaza false, a sending as
// "trimitere" with pmarcheaza true.
void AwbFlow::record(const QString& firma, const CourierOutcome& o, const QString& tipAwb, const QString& profile,
                     bool collection) {
    Params p = key();
    p.set(QStringLiteral("pawb"), Value(o.awb));
    p.set(QStringLiteral("pfirma"), Value(firma));
    p.set(QStringLiteral("pflux"), Value(collection ? QStringLiteral("aducere") : QStringLiteral("trimitere")));
    p.set(QStringLiteral("ptip"), Value(tipAwb));
    p.set(QStringLiteral("ploc"), Value(profile));
    p.set(QStringLiteral("ptarif"), Value(o.tariff));
    // The parcel codes travel as one text, so "A1" and "A2" become "A1,A2" and an empty list
    // becomes an empty text. A code containing a comma could not be told from two codes.
    p.set(QStringLiteral("pcolete"), Value(o.parcels.join(QLatin1Char(','))));
    p.set(QStringLiteral("pmarcheaza"), Value(!collection));
    m_c.exec(kRecord, p);
}

// Keeps one PDF per note, courier, parcel and format. storedLabel looks it up by the same four
// values, so both must be given identical texts.
void AwbFlow::storeLabel(Connection& c, const QString& awb, const QString& firma, const QString& colet,
                         const QString& format, const QByteArray& pdf) {
    c.exec(kStoreLabel, {{QStringLiteral("a"), Value(awb)},
                         {QStringLiteral("f"), Value(firma)},
                         {QStringLiteral("c"), Value(colet)},
                         {QStringLiteral("fmt"), Value(format)},
                         {QStringLiteral("pdf"), Value(pdf)}});
}

QByteArray AwbFlow::storedLabel(Connection& c, const QString& awb, const QString& firma, const QString& colet,
                                const QString& format) {
    const Result r = c.exec(kStoredLabel, {{QStringLiteral("a"), Value(awb)},
                                           {QStringLiteral("f"), Value(firma)},
                                           {QStringLiteral("c"), Value(colet)},
                                           {QStringLiteral("fmt"), Value(format)}});
    // An empty array means no label is stored under this key, so the caller has to obtain it
    // elsewhere.
    return r.rowCount() ? r.value(0, 0).asBytes() : QByteArray();
}

void AwbFlow::forget(Connection& c, const QString& awb, const QString& firma) {
    c.exec(kForget, {{QStringLiteral("a"), Value(awb)}, {QStringLiteral("f"), Value(firma)}});
}

// Keeps the note's row and writes the courier's reason into its state, in contrast to forget(). If
// no row matches, nothing changes and no error results from the statement.
void AwbFlow::deleteRefused(Connection& c, const QString& awb, const QString& firma, const QString& message) {
    // The limit of 200 characters applies to the courier's message alone; with the 29 characters
    // of the prefix, the stored state can reach 229.
    c.exec(kDeleteRefused,
           {{QStringLiteral("s"), Value(QStringLiteral("stergere refuzata de curier: ") + message.left(200))},
            {QStringLiteral("a"), Value(awb)},
            {QStringLiteral("f"), Value(firma)}});
}

// Without an account flagged as default the result has both fields empty, and the proposal then
// shows no bank. The braces fill the structure by position, bank first and account second.
AwbBankAccount AwbFlow::defaultBank(Connection& c) {
    const Result b = c.exec(kDefaultBank);
    if (b.rowCount() == 0) return {};
    return {b.value(0, 0).asString(), b.value(0, 1).asString()};
}

} // namespace qir

namespace qir {

// Gives the pick-up party of a document, or nullopt when the view has no row for it. The partner
// table is joined from the left, so a partner missing there still yields an address, just without
// a country.
std::optional<DpdCollection> AwbFlow::collectionParty(Connection& c, const DocumentLineRef& doc) {
    const Result r = c.exec(kCollectionParty, keyParams(doc, kShortDocKeyNames));
    if (r.rowCount() == 0) return std::nullopt;
    const auto s = [&r](const QString& f) { return r.value(0, f).asString().trimmed(); };
    // Joins the parts that are filled in, skipping blanks: "Lunga", "" and "bl. 2" give "Lunga bl.
    // 2". An empty result therefore means that none of the three columns has text, which is the
    // test used below.
    const auto street = [&s](const QString& prefix) {
        QStringList parts;
        for (const char* f : {"strada", "nr_strada", "adresa"})
            if (const QString v = s(prefix + QString::fromLatin1(f)); !v.isEmpty()) parts << v;
        return parts.join(QLatin1Char(' '));
    };
    // the work point's address when it has one, else the partner's street and number
    const QString plStreet = street(QStringLiteral("pl_"));
    const QString prefix = plStreet.isEmpty() ? QStringLiteral("partener_") : QStringLiteral("pl_");
    // Telephone and e-mail fall back one by one: a work point with an address but no telephone
    // gets the partner's telephone and keeps its own e-mail.
    const auto field = [&](const char* f) {
        const QString v = s(prefix + QString::fromLatin1(f));
        return v.isEmpty() ? s(QStringLiteral("partener_") + QString::fromLatin1(f)) : v;
    };
    DpdCollection p;
    p.partener = s(QStringLiteral("nume"));
    p.street = plStreet.isEmpty() ? street(QStringLiteral("partener_")) : plStreet;
    // Street, city and postal code switch together on the same test, without a fallback per field.
    // A work point with a street but no postal code keeps the code blank, since the partner's code
    // would belong to another address.
    p.city = plStreet.isEmpty() ? s(QStringLiteral("partener_localitate")) : s(QStringLiteral("pl_localitate"));
    p.pcode = plStreet.isEmpty() ? s(QStringLiteral("partener_cod_postal")) : s(QStringLiteral("pl_cod_postal"));
    p.country = s(QStringLiteral("tara"));
    p.phone = field("telefon");
    p.email = field("email_adr");
    return p;
}

// Lists the parcels recorded for a DPD note, ordered by nr_colet; a note without recorded parcels
// gives an empty list.
QStringList AwbFlow::dpdParcels(Connection& c, const QString& awb) {
    const Result r = c.exec(kDpdParcels, {{QStringLiteral("a"), Value(awb)}});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

// Rebuilds the calculator's work table and returns the gross weights in the order of the input, so
// weights[i] belongs to articole[i] and to the row with nr = i + 1. An article given twice gets
// two rows. The table is temporary, so the calculation that reads it must run on the same
// connection.
QList<Value> AwbFlow::stageTransportArticles(Connection& c, const QStringList& articole) {
    // Starting from a fresh table keeps the articles of an earlier call in this session out of the
    // new calculation.
    c.execCommand(kDropTransportArticles);
    c.execCommand(kCreateTransportArticles);
    QList<Value> weights;
    int nr = 0;
    for (const QString& a : articole) {
        // The weight is kept as the database value and not converted to a number, so the same
        // value goes into the table and into the returned list.
        const Value g = c.scalar(kArticleWeight, {{QStringLiteral("articol"), Value(a)}});
        c.execCommand(
            kStageTransportArticle,
            {{QStringLiteral("nr"), Value(++nr)}, {QStringLiteral("articol"), Value(a)}, {QStringLiteral("g"), g}});
        weights << g;
    }
    return weights;
}

} // namespace qir
