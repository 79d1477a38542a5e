/*
 * Loads a stored client invoice with a fixed set of SQL statements and fills the Factura that
 * ceLipseste(), totaluri() and xml() work on. citeste() drives it: the header row comes first,
 * since its currency, total, kind and partner decide how the later rows are read, then the seller,
 * the account, the payment terms and the lines follow. The small helpers choose the first
 * filled-in column, split fiscal codes and build addresses. Only a missing invoice raises an error
 * in citeste() itself; data that cannot be mapped stay empty in the result.
 */
#include "invoices/EFacturaDb.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "invoices/InvoiceDialogsService.h"
#include <QRegularExpression>

namespace qir::efactura {

namespace {
// The partner is left-joined, so an invoice whose partner has no row is still found, with the
// buyer's name taken from doc. The purchase order number wins over com_int, and nullif lets an
// empty string fall through like a null.
const QString kInvoiceHeader = QStringLiteral(R"(
select d.nr_doc, d.data_doc, d.data_scadenta, d.moneda, d.curs, d.tip_doc_fel, d.val_mon,
       coalesce(nullif(d.purchase_order_no, ''), d.com_int) as comanda, d.nr_doc_baza, d.data_doc_baza,
       d.cont_banca_eu, d.partener,
       p.cod_cci as p_cod_cci, p.atribut_fiscal as p_atribut, p.da_nu_platitor_tva as p_platitor,
       p.adr_strada, p.adr_nr_strada, p.strada as p_strada, p.nr_strada as p_nr_strada, p.adresa as p_adresa,
       p.adr_localitate, p.localit as p_localit, p.adr_cod_iso_judet, p.judet_ro, p.adr_judet,
       p.adr_cod_iso_tara, p.tara as p_tara, p.cod_postal_adresa as p_cod_postal, p.sector as p_sector,
       p.email_adr as p_email, p.telefon as p_telefon
  from doc d left join partener p on p.partener = d.partener
 where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n)");
const QString kOwnCompany = QStringLiteral(R"(
select eu, cod_cci, atribut_fiscal, reg_comert_nr_ord, strada, nr_strada, adresa, localit, cod_postal_adresa,
       tara, sector, cod_iso_judet, email_adr, telefon
  from eu limit 1)");
// Descending order puts true first: for :m = EUR the default EUR accounts lead, then those in
// other currencies, then those without a currency, and cont_banca settles ties. A null in either
// flag excludes the account.
const QString kDefaultIban = QStringLiteral(R"(
select cont_banca from eu_banca
 where da_nu_implicit and not discontinued
 order by (moneda = :m) desc nulls last, cont_banca limit 1)");
// each line with its VAT treatment's category (the line's treatment, else the
// invoice's; its VATEX code, else the code of the treatment above it)
const QString kLines = QStringLiteral(R"(
select p.articol, a.cod_art, p.um, um.cod_um_ue, p.cant, p.pret, p.proc_tva, p.tip_tratare_tva,
       coalesce(v.vatex_categ_code, '') as categorie_tva
  from doc_poz p
  join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
  left join articol a on a.articol = p.articol
  left join um on um.um = p.um
  left join tip_tratare_tva t on t.tip_tratare_tva = coalesce(p.tip_tratare_tva, d.tip_tratare_tva)
  left join tip_tratare_tva ts on ts.tip_tratare_tva = t.tip_tratare_tva_sup
  left join vatex_eu v on v.vatex_code = coalesce(t.vatex_code, ts.vatex_code)
 where p.data_doc = :d and p.tip_doc = :t and p.nr_doc = :n
 order by p.scv)");
// The invoices a credit note corrects: its base document when it names an
// invoice (a client invoice, or a number typed without a kind), then every
// other client invoice whose lines its lines credit (o_fact_facturi_creditate:
// a red copy's invoice, the invoices that billed a return's goods), oldest
// first. An order or a contract as base is no invoice it corrects.
const QString kCorrectedInvoices = QStringLiteral(R"(
select r.nr_doc, r.data_doc
  from (select d.nr_doc_baza as nr_doc, d.data_doc_baza as data_doc, 0 as ordine
          from doc d
         where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n
           and nullif(trim(d.nr_doc_baza), '') is not null
           and coalesce(nullif(trim(d.tip_doc_baza), ''), 'FactCI') in ('FactCI', 'FactCE')
        union all
        select c.nr_doc, c.data_doc, 1
          from o_fact_facturi_creditate(:d, :t, :n) c
          join doc b on b.data_doc = c.data_doc and b.tip_doc = c.tip_doc and b.nr_doc = c.nr_doc
         where c.tip_doc in ('FactCI', 'FactCE')
           and not exists (select from doc d
                            where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n
                              and trim(d.nr_doc_baza) = c.nr_doc
                              and d.data_doc_baza is not distinct from c.data_doc)) r
 order by r.ordine, r.data_doc, r.nr_doc)");

// whether a country (ISO alpha-2) is a member of the European Union
const QString kEuCountry = QStringLiteral(R"(
select coalesce((select t.da_nu_ue from tara t where t.tara_2 = :c order by t.tara limit 1), false) as ue)");

// the instalments of an invoice paid in several due dates
const QString kDueDates = QStringLiteral(R"(
select data_scadenta, val_mon_scadenta, observatii
  from doc_scadenta
 where data_doc = :d and tip_doc = :t and nr_doc = :n
 order by data_scadenta, val_mon_scadenta nulls last)");

QIR_SQL_STATEMENT("invoices", "einvoice/header", kInvoiceHeader)
QIR_SQL_STATEMENT("invoices", "einvoice/dueDates", kDueDates)
QIR_SQL_STATEMENT("invoices", "einvoice/ownCompany", kOwnCompany)
QIR_SQL_STATEMENT("invoices", "einvoice/defaultIban", kDefaultIban)
QIR_SQL_STATEMENT("invoices", "einvoice/lines", kLines)
QIR_SQL_STATEMENT("invoices", "einvoice/euCountry", kEuCountry)
QIR_SQL_STATEMENT("invoices", "einvoice/correctedInvoices", kCorrectedInvoices)

QString text(const Result& r, const char* col) { return r.value(0, QString::fromLatin1(col)).asString().trimmed(); }
// The order of the arguments is the order of preference. A value of blanks counts as missing, and
// the result is empty when nothing is filled in.
QString firstOf(std::initializer_list<QString> values) {
    for (const QString& v : values)
        if (!v.trimmed().isEmpty()) return v.trimmed();
    return {};
}
QString digits(const QString& s) { return QString(s).remove(QRegularExpression(QStringLiteral("[^0-9]"))); }

// A fiscal code as the registration code and, for a VAT payer ("RO" prefix or
// attribute, or the payer flag), the VAT identifier.
void coduri(Parte& p, const QString& codCci, const QString& atribut, bool platitor) {
    // Trimming and upper-casing first lets " ro25436871" pass the same prefix tests as
    // "RO25436871".
    const QString cod = codCci.trimmed().toUpper();
    const bool areRo = cod.startsWith(QLatin1String("RO")) || atribut.trimmed().toUpper() == QLatin1String("RO");
    // Must come before front() below, which may not be called on an empty string. Both codes of
    // the party then stay empty, even for a VAT payer.
    if (cod.isEmpty()) return;
    // "DE123456789" ends here with only codTva set; codFiscal stays empty. "RO25436871" and
    // "25436871" go on.
    if (!cod.front().isDigit() && !cod.startsWith(QLatin1String("RO"))) {
        // a foreign VAT number keeps its own prefix
        p.codTva = cod;
        return;
    }
    // Only digits are kept, so "RO 25436871" gives codFiscal "25436871", and the VAT identifier is
    // rebuilt from it without the blank as "RO25436871". A code of bare digits gets no VAT
    // identifier unless the attribute or the flag says so.
    p.codFiscal = digits(cod);
    if (areRo || platitor) p.codTva = QStringLiteral("RO") + p.codFiscal;
}

// A number without a street gives an empty text, so that firstOf() moves on to the next address
// source. "Lunga" and "12" give "Lunga nr. 12".
QString strada(const QString& strada, const QString& nr) {
    if (strada.trimmed().isEmpty()) return {};
    return nr.trimmed().isEmpty() ? strada.trimmed() : strada.trimmed() + QStringLiteral(" nr. ") + nr.trimmed();
}

void bucuresti(Adresa& a, const QString& sector) {
    // Reads the county and the city already set in the address, so it must run after both. A city
    // that already starts with "SECTOR" is kept, and an unknown sector leaves the city as typed.
    if (a.judet == QLatin1String("RO-B") && !a.localitate.startsWith(QLatin1String("SECTOR")) &&
        !codSector(sector).isEmpty())
        a.localitate = codSector(sector);
}

} // namespace

QString codMoneda(const QString& moneda) {
    const QString m = moneda.trimmed().toUpper();
    // A blank currency counts as RON, so the result is never empty.
    if (m.isEmpty() || m == QLatin1String("LEI") || m == QLatin1String("RON") || m == QLatin1String("ROL"))
        return QStringLiteral("RON");
    // Other codes are only trimmed and upper-cased ("eur" gives "EUR"); they are not checked
    // against a list.
    return m;
}

Factura citeste(Connection& c, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    // The same three values identify the invoice in the header, corrected-invoices, due-dates and
    // lines statements, so their parameter names must stay :d, :t and :n.
    const Params key{{QStringLiteral("d"), Value(dataDoc)},
                     {QStringLiteral("t"), Value(tipDoc)},
                     {QStringLiteral("n"), Value(nrDoc)}};
    const Result h = c.exec(kInvoiceHeader, key);
    // Everything below reads row 0, so the check has to come first.
    if (h.rowCount() == 0) throw UserError(QStringLiteral("Factura inexistenta: %1").arg(nrDoc));
    Factura f;
    f.numar = text(h, "nr_doc");
    f.dataEmitere = h.value(0, QStringLiteral("data_doc")).asDate();
    f.dataScadenta = h.value(0, QStringLiteral("data_scadenta")).asDate();
    f.moneda = codMoneda(text(h, "moneda"));
    // Tests the mapped currency, so f.moneda must be set before. A RON invoice gets rate 1
    // whatever is stored, and a missing rate also counts as 1.
    f.curs = f.moneda == QLatin1String("RON") || h.value(0, QStringLiteral("curs")).isNull()
                 ? Decimal(1)
                 : h.value(0, QStringLiteral("curs")).asDecimal();
    // The sign of the total decides, not the document type: -119.00 makes a credit note, while a
    // total of zero stays an invoice.
    f.notaCredit = h.value(0, QStringLiteral("val_mon")).asDecimal().sign() < 0;
    if (f.notaCredit) {
        // The rows are taken in the statement's order, which keeps the base document first in
        // referinte.
        const Result r = c.exec(kCorrectedInvoices, key);
        for (int i = 0; i < r.rowCount(); ++i)
            f.referinte << Referinta{r.value(i, QStringLiteral("nr_doc")).asString().trimmed(),
                                     r.value(i, QStringLiteral("data_doc")).asDate()};
    }
    f.comanda = text(h, "comanda");
    const bool taxareInversa = text(h, "tip_doc_fel") == QLatin1String("Taxare Inversa");

    Parte& b = f.cumparator;
    b.denumire = text(h, "partener");
    coduri(b, text(h, "p_cod_cci"), text(h, "p_atribut"), h.value(0, QStringLiteral("p_platitor")).asBool());
    // Street and number are taken as a pair from one source, so a number is never joined to a
    // street from another. The free-text address is the last resort.
    b.adresa.strada = firstOf({strada(text(h, "adr_strada"), text(h, "adr_nr_strada")),
                               strada(text(h, "p_strada"), text(h, "p_nr_strada")), text(h, "p_adresa")});
    b.adresa.localitate = firstOf({text(h, "adr_localitate"), text(h, "p_localit")});
    b.adresa.codPostal = text(h, "p_cod_postal");
    // RO is assumed only when both country columns are blank. A country that codTara() does not
    // know gives an empty code and takes the foreign branch below.
    b.adresa.tara = codTara(firstOf({text(h, "adr_cod_iso_tara"), text(h, "p_tara"), QStringLiteral("RO")}));
    if (b.adresa.tara == QLatin1String("RO")) {
        b.adresa.judet = codJudet(firstOf({text(h, "adr_cod_iso_judet"), text(h, "judet_ro"), text(h, "adr_judet")}));
        // Needs the county code from the line above: sector "3" turns the city into "SECTOR3" only
        // when the county is "RO-B".
        bucuresti(b.adresa, text(h, "p_sector"));
    } else {
        b.adresa.judet = text(h, "adr_judet"); // a foreign region, as typed
    }
    b.email = text(h, "p_email");
    b.telefon = text(h, "p_telefon");

    const Result e = c.exec(kOwnCompany);
    Parte& s = f.vanzator;
    // Without an own-company row the seller stays empty and no error is raised here, unlike for a
    // missing invoice.
    if (e.rowCount() > 0) {
        s.denumire = text(e, "eu");
        // The payer flag is fixed to true for the seller, so its code gets a VAT identifier even
        // when stored as bare digits.
        coduri(s, text(e, "cod_cci"), text(e, "atribut_fiscal"), true);
        s.regCom = text(e, "reg_comert_nr_ord");
        s.adresa.strada = firstOf({strada(text(e, "strada"), text(e, "nr_strada")), text(e, "adresa")});
        s.adresa.localitate = text(e, "localit");
        s.adresa.codPostal = text(e, "cod_postal_adresa");
        s.adresa.tara = codTara(firstOf({text(e, "tara"), QStringLiteral("RO")}));
        if (s.adresa.tara == QLatin1String("RO")) {
            s.adresa.judet = codJudet(text(e, "cod_iso_judet"));
            bucuresti(s.adresa, text(e, "sector"));
        }
        s.email = text(e, "email_adr");
        s.telefon = text(e, "telefon");
    }

    // the invoice's own account, else the default account of its currency, else any default
    f.iban = text(h, "cont_banca_eu");
    // The lookup compares with the currency as stored in the header, not with the mapped f.moneda:
    // an invoice in "Lei" looks for accounts marked "Lei".
    if (f.iban.isEmpty())
        f.iban = c.scalar(kDefaultIban, {{QStringLiteral("m"), Value(text(h, "moneda"))}}).asString().trimmed();

    f.codMijlocPlata = InvoiceDialogsService(c).paymentMeansCode({dataDoc, tipDoc, nrDoc});

    // the due dates of the instalments as the payment terms:
    // "Scadente: 30.11.2026 700.00 RON (Avans); 14.12.2026 (Rest)"
    const Result sc = c.exec(kDueDates, key);
    QStringList rate;
    for (int i = 0; i < sc.rowCount(); ++i) {
        QString r = sc.value(i, QStringLiteral("data_scadenta")).asDate().toString(QStringLiteral("dd.MM.yyyy"));
        const Value suma = sc.value(i, QStringLiteral("val_mon_scadenta"));
        // An instalment without an amount shows only its date and note. Half-to-even rounding
        // turns 0.125 into 0.12 and 0.135 into 0.14.
        if (!suma.isNull())
            r += QLatin1Char(' ') + suma.asDecimal().rounded(2, Decimal::Rounding::HalfEven).withScale(2).toString() +
                 QLatin1Char(' ') + f.moneda;
        // simplified() also turns line breaks inside the note into single blanks, so the payment
        // terms stay on one line.
        const QString obs = sc.value(i, QStringLiteral("observatii")).asString().simplified();
        if (!obs.isEmpty()) r += QStringLiteral(" (") + obs + QLatin1Char(')');
        rate << r;
    }
    // Without instalments the terms stay empty and the header's due date stands alone.
    if (!rate.isEmpty()) f.termenePlata = QStringLiteral("Scadente: ") + rate.join(QStringLiteral("; "));

    // a 0 % sale to a VAT payer of another EU country is an intra-Community
    // supply, unless its VAT treatment says otherwise
    const bool clientUe = !b.codTva.isEmpty() && b.adresa.tara != QLatin1String("RO") &&
                          c.scalar(kEuCountry, {{QStringLiteral("c"), Value(b.adresa.tara)}}).asBool();
    // The statement orders by p.scv, and the lines keep that order, which the per-line lists of
    // Totaluri follow.
    const Result l = c.exec(kLines, key);
    for (int i = 0; i < l.rowCount(); ++i) {
        Linie x;
        x.articol = l.value(i, QStringLiteral("articol")).asString().trimmed();
        x.codArticol = l.value(i, QStringLiteral("cod_art")).asString().trimmed();
        // The code stored with the unit wins; the built-in mapping of the unit's name is tried
        // only when that is blank.
        x.codUm = firstOf({l.value(i, QStringLiteral("cod_um_ue")).asString(),
                           codUnitate(l.value(i, QStringLiteral("um")).asString())});
        // The sign stays as stored, also on a credit note; it is not turned around here.
        x.cant = l.value(i, QStringLiteral("cant")).asDecimal();
        x.pret = l.value(i, QStringLiteral("pret")).asDecimal();
        x.procTva = l.value(i, QStringLiteral("proc_tva")).asDecimal();
        const QString categorie = l.value(i, QStringLiteral("categorie_tva")).asString().trimmed();
        // The order of the tests matters: reverse charge covers the whole invoice and wins over
        // the line's own category. A 0 % line is then intra-Community with category K, or with no
        // category and an EU buyer; category E with the same buyer makes it exempt. A line with a
        // nonzero rate stays Standard, even with category K.
        if (taxareInversa)
            x.categorie = Categorie::TaxareInversa;
        else if (x.procTva.isZero() && (categorie == QLatin1String("K") || (categorie.isEmpty() && clientUe)))
            x.categorie = Categorie::IntraComunitar;
        else if (x.procTva.isZero()) {
            x.categorie = Categorie::Scutit;
            x.motivScutire = l.value(i, QStringLiteral("tip_tratare_tva")).asString().trimmed();
        }
        f.linii << x;
    }
    return f;
}

} // namespace qir::efactura
