// Discounted invoices drawn from a fixed seed, credited in full: two
// articles at two VAT rates (21 % and 11 % or 9 %), prices of three
// decimals, small quantities, one delivery note or two (invoiced "cumulat"
// or "separat"), a discount of 3-15 % given as the invoice editor and the
// note give it (a line per VAT rate, lines per line percentage, a line per
// VAT rate on the first note before it is invoiced). Each invoice is then
// credited, every red invoice linked to it in "Diminuari":
//  (a) a partial return of one article and its red invoice, then the red
//      copy of the rest;
//  (b) the full return of each note, one after the other, each with its
//      red invoice.
// Every red invoice passes its commit and credits what the returned goods
// still owe, counted here by hand: each line's value and VAT to the ban,
// each discount line's value as its command counts it, spread over the
// goods it discounts (in proportion to their value) in bani by largest
// remainder. The invoice and its
// credits end at exactly 0.00 left, by the headers' own columns; the stock
// and money ledgers hold.
#include "documents/DocFixture.h"
#include "support/HandTotals.h"
#include "support/MoneyLedger.h"
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

enum class Forma { UnAviz, Cumulat, Separat };
enum class Discount { PeCota, PeLinie, PeAviz, Niciunul };

// One invoice of the table, as drawn.
struct Caz {
    Forma forma = Forma::UnAviz;
    Discount discount = Discount::PeCota;
    Decimal pret[2]; // of A and of the other article, three decimals (two or three in the rounding table)
    int cota[2] = {21, 11};
    QString articol[2] = {"Aleator A", "Aleator B"};
    int cant[2][2] = {{0, 0}, {0, 0}}; // [note][article]
    int proc = 0; // the discount: per VAT rate, on the note, or A's line percentage
    int procB = 0; // per line percentage: the other article's (0: none)
    // (a) the partial return: of which note and article, how many
    int returNota = 0, returArticol = 0, returCant = 0;
    // (b) the note returned first
    int primaNota = 0;
    bool eur = false; // every document of the case in EUR at 4.9763 (a twin of a case in lei)
    int note() const { return forma == Forma::UnAviz ? 1 : 2; }
};

const char* numeForma(Forma f) {
    return f == Forma::UnAviz ? "un aviz" : f == Forma::Cumulat ? "cumulat" : "separat";
}

// The table: 24 invoices from one seed. Only the generator's own output is
// used (its distributions differ between libraries).
std::vector<Caz> tabel() {
    std::mt19937 gen(115);
    const auto pick = [&gen](int lo, int hi) { return lo + int(gen() % unsigned(hi - lo + 1)); };
    std::vector<Caz> out;
    for (int i = 0; i < 24; ++i) {
        Caz s;
        s.forma = i % 3 == 2 ? (i % 2 ? Forma::Separat : Forma::Cumulat) : Forma::UnAviz;
        s.discount = Discount(pick(0, 2));
        for (int a = 0; a < 2; ++a)
            s.pret[a] = Decimal::divide(Decimal(pick(1000, 99999)), Decimal(1000), 3);
        if (pick(0, 1)) {
            s.cota[1] = 9;
            s.articol[1] = "Aleator C";
        }
        for (int n = 0; n < s.note(); ++n)
            for (int a = 0; a < 2; ++a) s.cant[n][a] = pick(2, 9);
        s.proc = pick(3, 15);
        const int b = pick(0, 2);
        s.procB = b == 0 ? 0 : b == 1 ? s.proc : pick(3, 15);
        s.returNota = pick(0, s.note() - 1);
        s.returArticol = pick(0, 1);
        s.returCant = pick(1, s.cant[s.returNota][s.returArticol] - 1);
        s.primaNota = pick(0, s.note() - 1);
        out.push_back(s);
    }
    return out;
}

// Each case with its number in its table, from 1.
std::vector<std::pair<int, Caz>> numerotate(const std::vector<Caz>& specs) {
    std::vector<std::pair<int, Caz>> out;
    for (size_t i = 0; i < specs.size(); ++i) out.push_back({int(i) + 1, specs[i]});
    return out;
}

Decimal ban(const Decimal& x) { return x.rounded(2, Decimal::Rounding::HalfEven); }
Decimal pct(const Decimal& x, int p) { return Decimal::divide(x * Decimal(p), Decimal(100), 12); }

// What is left of an amount past its last whole ban (0 to 1 ban, in bani).
Decimal restBani(const Decimal& x) {
    const Decimal b = x * Decimal(100);
    return b - b.rounded(0, Decimal::Rounding::Down);
}

// The rounding table: 108 invoices from one seed, without discount (every
// other one) and discounted as above, at prices of two or of three
// decimals, two articles of two of the VAT rates 21, 11 and 9 %, drawn so
// that the line the partial return takes from rounds its VAT up while the
// pieces returned and the pieces left each round theirs down: where a
// credit landing on what the goods owe with VAT passes their value without
// VAT by a cent.
std::vector<Caz> tabelRotunjire() {
    std::mt19937 gen(119);
    const auto pick = [&gen](int lo, int hi) { return lo + int(gen() % unsigned(hi - lo + 1)); };
    const int cote[3] = {21, 11, 9};
    const char* articole[3] = {"Aleator A", "Aleator B", "Aleator C"};
    const Decimal half = Decimal::parse("0.5");
    std::vector<Caz> out;
    while (out.size() < 108) {
        const size_t i = out.size();
        Caz s;
        s.forma = i % 3 == 0 ? Forma::UnAviz : i % 3 == 1 ? Forma::Cumulat : Forma::Separat;
        s.discount = i % 2 == 0 ? Discount::Niciunul : Discount(pick(0, 2));
        const int zecimale = i % 4 < 2 ? 2 : 3;
        const int c0 = pick(0, 2), c1 = (c0 + pick(1, 2)) % 3;
        const int ca[2] = {c0, c1};
        for (int a = 0; a < 2; ++a) {
            s.cota[a] = cote[ca[a]];
            s.articol[a] = articole[ca[a]];
            s.pret[a] = zecimale == 2 ? Decimal::divide(Decimal(pick(100, 9999)), Decimal(100), 2)
                                      : Decimal::divide(Decimal(pick(1000, 99999)), Decimal(1000), 3);
        }
        for (int n = 0; n < s.note(); ++n)
            for (int a = 0; a < 2; ++a) s.cant[n][a] = pick(2, 9);
        s.proc = pick(3, 15);
        const int b = pick(0, 2);
        s.procB = b == 0 ? 0 : b == 1 ? s.proc : pick(3, 15);
        s.returNota = pick(0, s.note() - 1);
        s.returArticol = pick(0, 1);
        s.returCant = pick(1, s.cant[s.returNota][s.returArticol] - 1);
        s.primaNota = pick(0, s.note() - 1);
        // the billed line the return takes from: its VAT rounds up, the pieces returned and left round down
        const int a = s.returArticol;
        const int linie = s.forma == Forma::Cumulat ? s.cant[0][a] + s.cant[1][a] : s.cant[s.returNota][a];
        const auto vat = [&](int q) { return restBani(pct(s.pret[a] * Decimal(q), s.cota[a])); };
        if (vat(linie) > half && vat(s.returCant) < half && vat(linie - s.returCant) < half)
            out.push_back(s);
    }
    return out;
}

// `total` spread over the weights in bani: each share floored to the ban,
// the bani left one each to the largest remainders, ties to the first.
std::vector<Decimal> largestRemainder(const Decimal& total, const std::vector<Decimal>& w) {
    Decimal sum;
    for (const Decimal& x : w) sum += x;
    std::vector<Decimal> exact, out;
    Decimal given;
    for (const Decimal& x : w) {
        exact.push_back(Decimal::divide(total * x, sum, 12));
        out.push_back(exact.back().rounded(2, Decimal::Rounding::Down));
        given += out.back();
    }
    long long cents = ((total - given) * Decimal(100)).rounded(0).toLongLong();
    std::vector<size_t> order(w.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return exact[a] - out[a] > exact[b] - out[b]; });
    for (size_t i = 0; i < order.size() && cents > 0; ++i, --cents) out[order[i]] += Decimal::parse("0.01");
    return out;
}

// What the invoice bills and owes, counted by hand from the drawn case.
struct Hand {
    struct Parte {
        int nota, articol, cant;
    };
    struct Linie {
        int articol;
        std::vector<Parte> parti;
        int cant() const {
            int q = 0;
            for (const Parte& p : parti) q += p.cant;
            return q;
        }
    };
    struct Tinta {
        size_t linie;
        int parte; // -1: the whole line
    };
    struct Disc {
        int articol = 0; // of the goods of its VAT rate
        Decimal v, vt;
        std::vector<Tinta> tinte;
        std::vector<Decimal> cote; // with VAT, by largest remainder
    };
    const Caz& s;
    std::vector<Linie> linii;
    std::vector<Disc> disc;

    explicit Hand(const Caz& caz) : s(caz) {
        // the invoice's goods lines, in the order the generation writes them
        if (s.forma == Forma::Separat) {
            for (int n = 0; n < 2; ++n)
                for (int a = 0; a < 2; ++a) linii.push_back({a, {{n, a, s.cant[n][a]}}});
        } else {
            for (int a = 0; a < 2; ++a) {
                Linie l{a, {}};
                for (int n = 0; n < s.note(); ++n) l.parti.push_back({n, a, s.cant[n][a]});
                linii.push_back(l);
            }
        }
        // the discount lines, as their commands count them
        const auto lineValue = [&](int a, int q) { return ban(s.pret[a] * Decimal(q)); };
        switch (s.discount) {
        case Discount::PeCota:
            for (int a = 0; a < 2; ++a) {
                Disc d;
                Decimal base;
                for (size_t i = 0; i < linii.size(); ++i)
                    if (linii[i].articol == a) {
                        base += lineValue(a, linii[i].cant());
                        d.tinte.push_back({i, -1});
                    }
                d.v = ban(pct(base, s.proc));
                adauga(d, a);
            }
            break;
        case Discount::PeLinie:
            for (int a = 0; a < 2; ++a) {
                const int p = a == 0 ? s.proc : s.procB;
                if (p == 0) continue;
                Disc d;
                Decimal base;
                for (size_t i = 0; i < linii.size(); ++i)
                    if (linii[i].articol == a) {
                        base += lineValue(a, linii[i].cant());
                        d.tinte.push_back({i, -1});
                    }
                d.v = ban(pct(base, p));
                adauga(d, a);
            }
            break;
        case Discount::Niciunul:
            break;
        case Discount::PeAviz: // on the first note: its goods of each rate
            for (int a = 0; a < 2; ++a) {
                Disc d;
                d.v = ban(pct(lineValue(a, s.cant[0][a]), s.proc));
                for (size_t i = 0; i < linii.size(); ++i)
                    for (size_t j = 0; j < linii[i].parti.size(); ++j)
                        if (linii[i].articol == a && linii[i].parti[j].nota == 0)
                            d.tinte.push_back({i, s.forma == Forma::Cumulat ? int(j) : -1});
                adauga(d, a);
            }
            break;
        }
    }
    void adauga(Disc d, int a) {
        if (d.v.isZero()) return;
        d.articol = a;
        d.vt = d.v + ban(pct(d.v, s.cota[a]));
        d.cote = largestRemainder(d.vt, ponderi(d));
        disc.push_back(d);
    }
    Decimal vt(size_t i) const {
        const int a = linii[i].articol;
        const Decimal x = s.pret[a] * Decimal(linii[i].cant());
        return ban(x) + ban(pct(x, s.cota[a]));
    }
    // What the client owes for the invoice: its goods less its discounts.
    Decimal total() const {
        Decimal t;
        for (size_t i = 0; i < linii.size(); ++i) t += vt(i);
        for (const Disc& d : disc) t -= d.vt;
        return t;
    }
    // What a part of a line (the goods of one note line) owes: its share of
    // the line's value with VAT less its discount shares (a share of the
    // whole line in proportion to its pieces), unrounded.
    Decimal datoratParte(size_t i, size_t j) const {
        const int q = linii[i].cant(), qp = linii[i].parti[j].cant;
        Decimal d = Decimal::divide(vt(i) * Decimal(qp), Decimal(q), 12);
        for (const Disc& x : disc)
            for (size_t k = 0; k < x.tinte.size(); ++k) {
                if (x.tinte[k].linie != i) continue;
                if (x.tinte[k].parte < 0)
                    d -= Decimal::divide(x.cote[k] * Decimal(qp), Decimal(q), 12);
                else if (size_t(x.tinte[k].parte) == j)
                    d -= x.cote[k];
            }
        return d;
    }
    // What a line owes: its value with VAT less its shares of its discounts.
    Decimal datorat(size_t i) const {
        Decimal d = vt(i);
        for (const Disc& x : disc)
            for (size_t k = 0; k < x.tinte.size(); ++k)
                if (x.tinte[k].linie == i) d -= x.cote[k];
        return d;
    }
    // The weights of a discount's targets (their value), for what is given back of it.
    std::vector<Decimal> ponderi(const Disc& d) const {
        std::vector<Decimal> w;
        for (const Tinta& t : d.tinte)
            w.push_back(ban(s.pret[linii[t.linie].articol] *
                            Decimal(t.parte < 0 ? linii[t.linie].cant() : linii[t.linie].parti[size_t(t.parte)].cant)));
        return w;
    }
    // Whether a discount is given on the goods of one note's line of an article.
    bool discountat(int nota, int articol) const {
        for (const Disc& x : disc)
            for (const Tinta& t : x.tinte) {
                const Linie& l = linii[t.linie];
                for (size_t j = 0; j < l.parti.size(); ++j)
                    if (l.parti[j].nota == nota && l.parti[j].articol == articol && (t.parte < 0 || size_t(t.parte) == j))
                        return true;
            }
        return false;
    }
    // What the goods of one note's line of an article owe, for q pieces of it.
    Decimal datoratDinAviz(int nota, int articol, int q) const {
        for (size_t i = 0; i < linii.size(); ++i)
            for (size_t j = 0; j < linii[i].parti.size(); ++j)
                if (linii[i].parti[j].nota == nota && linii[i].parti[j].articol == articol)
                    return Decimal::divide(datoratParte(i, j) * Decimal(q), Decimal(linii[i].parti[j].cant), 12);
        return {};
    }
};

class StornoAleatorTest : public DocDbTest {
protected:
    // The currency and rate of the documents of the case being run, as the values of the columns moneda, curs.
    static constexpr const char* kCursEur = "4.9763";
    QString moneda = QStringLiteral("'Lei', 1");
    bool inEur = false;
    void forCase(const Caz& s) {
        inEur = s.eur;
        moneda = s.eur ? QStringLiteral("'EUR', %1").arg(QString::fromLatin1(kCursEur)) : QStringLiteral("'Lei', 1");
    }
    // The case's key: the prefix, "E" for a case in EUR, its number.
    static QString key(const char* prefix, const Caz& s, int n, int width) {
        return QString::fromLatin1(prefix) + (s.eur ? QStringLiteral("E") : QString()) +
               QStringLiteral("%1").arg(n, width, 10, QChar('0'));
    }
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into partener (partener) values ('Client Aleator') on conflict do nothing;
insert into magazie (magazie, den_magazie) values ('AL1', 'Aleator') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values
  ('Aleator A', 'BUC', 21, true), ('Aleator B', 'BUC', 11, true), ('Aleator C', 'BUC', 9, true)
on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'AL-NIR', 'QIR', 'QIR', 'AL1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'AL-NIR', 1, 'Aleator A', 'BUC', 10000, 5, 21),
  ('2026-11-01', 'NIR', 'AL-NIR', 2, 'Aleator B', 'BUC', 10000, 5, 11),
  ('2026-11-01', 'NIR', 'AL-NIR', 3, 'Aleator C', 'BUC', 10000, 5, 9);
select o_stoc_scad('2026-11-01', 'NIR', 'AL-NIR');
)");
    }
    // The refusal's text, or empty.
    QString script(const QString& sql) {
        try {
            db().execScript(sql);
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    static QString text(const Decimal& d) { return d.normalized().toString(); }
    static QString describe(const Caz& s, const QString& k) {
        QString linii;
        for (int n = 0; n < s.note(); ++n)
            linii += QStringLiteral(" aviz %1: %2 x %3 @%4, %5 x %6 @%7;")
                         .arg(n + 1)
                         .arg(s.cant[n][0])
                         .arg(s.pret[0].toString())
                         .arg(s.cota[0])
                         .arg(s.cant[n][1])
                         .arg(s.pret[1].toString())
                         .arg(s.cota[1]);
        const QString disc = s.discount == Discount::Niciunul ? QStringLiteral("fara")
                             : s.discount == Discount::PeCota
                                 ? QStringLiteral("pe cota %1 %").arg(s.proc)
                             : s.discount == Discount::PeAviz
                                 ? QStringLiteral("pe cota pe primul aviz %1 %").arg(s.proc)
                                 : QStringLiteral("pe linie %1 % / %2 %").arg(s.proc).arg(s.procB);
        return QStringLiteral("F%1 (%2,%3 discount %4%5)")
            .arg(k, QString::fromLatin1(numeForma(s.forma)), linii, disc, s.eur ? QStringLiteral(", EUR") : QString());
    }
    // F<k> made from the case and worth what the hand counts; a failure says which went wrong.
    bool facturaCaNumarata(const Caz& s, const QString& k, const Hand& h) {
        const QString made = factura(s, k);
        if (!made.isEmpty()) {
            ADD_FAILURE() << "the invoice was not made: " << made.toStdString();
            return false;
        }
        if (text(valoare("F" + k)) != text(h.total())) {
            ADD_FAILURE() << "the invoice is worth " << text(valoare("F" + k)).toStdString() << ", counted by hand "
                          << text(h.total()).toStdString();
            return false;
        }
        return true;
    }
    // The notes of the case, discharged (the first discounted when asked),
    // and the invoice F<k> made from them, discounted as drawn.
    QString factura(const Caz& s, const QString& k) {
        QString sql;
        for (int n = 0; n < s.note(); ++n) {
            const QString nr = QStringLiteral("N%1%2").arg(n + 1).arg(k);
            sql += QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'AVZ_C', '%1', 'QIR', 'QIR', 'Client Aleator', 'AL1', %10, 'Urmeaza factura');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'AVZ_C', '%1', 1, '%2', 'BUC', %3, %4, %5),
  ('2026-11-02', 'AVZ_C', '%1', 2, '%6', 'BUC', %7, %8, %9);
)")
                       .replace(QStringLiteral("%10"), moneda)
                       .arg(nr, s.articol[0])
                       .arg(s.cant[n][0])
                       .arg(s.pret[0].toString())
                       .arg(s.cota[0])
                       .arg(s.articol[1])
                       .arg(s.cant[n][1])
                       .arg(s.pret[1].toString())
                       .arg(s.cota[1]);
            if (n == 0 && s.discount == Discount::PeAviz)
                sql += QStringLiteral("select o_gen_discount_poz_separate('2026-11-02', 'AVZ_C', '%1', %2, 'QIR');\n")
                           .arg(nr)
                           .arg(s.proc);
            sql += QStringLiteral("select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', '%1', 'QIR');\n").arg(nr);
        }
        sql += QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'F%1', 'QIR', 'QIR', 'Client Aleator', %2, 'Intern');
)")
                   .arg(k, moneda);
        if (s.forma == Forma::UnAviz)
            sql += QStringLiteral("select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', 'F%1', '2026-11-02', "
                                  "'AVZ_C', 'N1%1');\n")
                       .arg(k);
        else
            sql += QStringLiteral("select o_gen_factura_din_surse('2026-11-03', 'FactCI', 'F%1', '%2', "
                                  "'[{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"N1%1\"}, "
                                  "{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"N2%1\"}]');\n")
                       .arg(k, QString::fromLatin1(numeForma(s.forma)));
        switch (s.discount) {
        case Discount::PeCota:
            sql += QStringLiteral("select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'F%1', %2, 'QIR');\n")
                       .arg(k)
                       .arg(s.proc);
            break;
        case Discount::PeLinie:
            sql += QStringLiteral("update doc_poz set proc_discont_emitent = %2 where tip_doc = 'FactCI' and nr_doc = "
                                  "'F%1' and articol = '%3';\n")
                       .arg(k)
                       .arg(s.proc)
                       .arg(s.articol[0]);
            if (s.procB)
                sql += QStringLiteral("update doc_poz set proc_discont_emitent = %2 where tip_doc = 'FactCI' and "
                                      "nr_doc = 'F%1' and articol = '%3';\n")
                           .arg(k)
                           .arg(s.procB)
                           .arg(s.articol[1]);
            sql += QStringLiteral("select o_generare_pozitii_discount('2026-11-03', 'FactCI', 'F%1');\n").arg(k);
            break;
        case Discount::PeAviz:
        case Discount::Niciunul:
            break;
        }
        return script(sql);
    }
    // "Generare Aviz de Retur pe Loturi": the return note <nr><k> of q pieces of the note's line scv (every
    // piece of every line when q is 0).
    QString retur(const QString& nr, const QString& k, int nota, int scv = 0, int q = 0) {
        const QString cant = q == 0 ? QStringLiteral("update temp_genavzretur set cant_retur = cant where "
                                                     "session_key = qir_session_key();")
                                    : QStringLiteral("update temp_genavzretur set cant_retur = %1 where session_key "
                                                     "= qir_session_key() and scv = %2;")
                                          .arg(q)
                                          .arg(scv);
        return script(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs) values
  ('2026-11-04', 'AVZ_C', '%1%2', 'QIR', 'QIR', 'Client Aleator', 'AL1', %5);
select o_aviz_retur_candidati('AVZ_C', 'Client Aleator');
update temp_selectie_avize_retur set selectat = (nr_doc = 'N%3%2') where session_key = qir_session_key();
select o_aviz_retur_loturi();
%4
select o_aviz_retur_pe_loturi('2026-11-04', 'AVZ_C', '%1%2');
)")
                          .arg(nr, k)
                          .arg(nota + 1)
                          .arg(cant, moneda));
    }
    // "Diminueaza": the red invoice <nr><k> reduces F<k> by what it is worth.
    QString leaga(const QString& nr, const QString& k) {
        return script(QStringLiteral(R"(
insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, nr_doc_negru, val_dimin)
select data_doc, tip_doc, nr_doc, '2026-11-03', 'FactCI', 'F%2', -val_mon from doc
 where tip_doc = 'FactCI' and nr_doc = '%1%2';
)")
                          .arg(nr, k));
    }
    // The red invoice <nr><k> made from the return note <retur><k>.
    QString facturaRetur(const QString& nr, const QString& retur, const QString& k) {
        return script(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', '%1%3', 'QIR', 'QIR', 'Client Aleator', %4, 'Intern');
select o_gen_factci_din_avz_c('2026-11-04', 'FactCI', '%1%3', '2026-11-04', 'AVZ_C', '%2%3');
)")
                          .arg(nr, retur, k, moneda));
    }
    // "Copiere Factura Rosu" of F<k> as C<k>.
    QString copieRosie(const QString& k) {
        return script(QStringLiteral("select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', 'C%1', "
                                     "'2026-11-03', 'FactCI', 'F%1', 'QIR', null, true);")
                          .arg(k));
    }
    Decimal valoare(const QString& nr) {
        const Value v = db().scalar("select val_mon from doc where tip_doc = 'FactCI' and nr_doc = :n",
                                    {{"n", Value(nr)}});
        return v.isNull() ? Decimal() : v.asDecimal();
    }
    // What is left of an invoice by its header's own columns.
    QString rest(const QString& nr) { return invoiceRestByHeader(db(), nr); }
    // Every violation of the ledgers naming one of the documents of F<k>.
    QStringList ledgers(const QString& k) {
        const QRegularExpression own(QStringLiteral("\\b[A-Z]\\d?%1\\b").arg(k));
        return moneyViolations(db()).filter(own) + ledgerViolations(db()).filter(own);
    }
    // Per goods line of F<k>, what its credits took against what it owes by
    // hand, where they differ: the credits are the valid client-invoice lines
    // naming it, or naming a return of a note line it billed, each counted by
    // hand (value and VAT to the ban); a line of positive value naming one of
    // its discount lines gives that much of the discount back, shared as the
    // discount is.
    QStringList creditePeLinie(const Hand& h, const QString& k) {
        const Params key{{"f", Value("F" + k)}};
        // F's lines: which hand line or discount each is
        std::map<int, std::pair<char, size_t>> rol;
        const Result l = db().exec(
            "select p.scv, p.articol, p.proc_tva, p.cant > 0 and coalesce(p.pret, 0) >= 0, "
            "coalesce(p.nr_doc_initial, (select min(u.nr_doc_sursa) from doc_poz_surse u where (u.data_doc, "
            "u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))) "
            "from doc_poz p where p.tip_doc = 'FactCI' and p.nr_doc = :f order by p.scv",
            key);
        for (int r = 0; r < l.rowCount(); ++r) {
            const int scv = int(l.value(r, 0).asInt64());
            const int a = l.value(r, 1).asString() == h.s.articol[0] ? 0 : 1;
            if (l.value(r, 3).asBool()) {
                const int nota = l.value(r, 4).asString().startsWith("N2") ? 1 : 0;
                for (size_t i = 0; i < h.linii.size(); ++i)
                    if (h.linii[i].articol == a && (h.s.forma != Forma::Separat || h.linii[i].parti[0].nota == nota))
                        rol[scv] = {'L', i};
            } else {
                for (size_t d = 0; d < h.disc.size(); ++d)
                    if (Decimal(h.s.cota[h.disc[d].articol]) == l.value(r, 2).asDecimal()) rol[scv] = {'D', d};
            }
        }
        std::vector<Decimal> creditat(h.linii.size());
        const Result c = db().exec(R"(
with f as (
  select p.* from doc_poz p where p.tip_doc = 'FactCI' and p.nr_doc = :f
), surse as (
  select u.scv, u.data_doc_sursa as sd, u.tip_doc_sursa as st, u.nr_doc_sursa as sn, u.scv_sursa as ss
    from doc_poz_surse u where u.tip_doc = 'FactCI' and u.nr_doc = :f
  union
  select f.scv, f.data_doc_initial, f.tip_doc_initial, f.nr_doc_initial, f.scv_initial from f
   where f.tip_doc_initial = 'AVZ_C'
), x as (
  select x.* from doc_poz x join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
   where x.tip_doc = 'FactCI' and d.data_anulare is null and x.nr_doc <> :f
)
select f.scv, x.cant, x.pret, x.proc_tva from x
  join f on (f.data_doc, f.tip_doc, f.nr_doc, f.scv) = (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
union all
select s.scv, x.cant, x.pret, x.proc_tva from x
  join doc_poz r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial,
                                                               x.scv_initial)
  join surse s on (s.sd, s.st, s.sn, s.ss) = (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
 where r.tip_doc = 'AVZ_C' and r.cant < 0
)",
                                   key);
        std::map<size_t, Decimal> inapoi; // what is given back of each discount
        for (int r = 0; r < c.rowCount(); ++r) {
            const Decimal cant = c.value(r, 1).asDecimal(), pret = c.value(r, 2).asDecimal();
            const Decimal v = -(handLineValue(cant, pret) + handLineVat(cant, pret, c.value(r, 3).asDecimal()));
            const auto it = rol.find(int(c.value(r, 0).asInt64()));
            if (it == rol.end()) continue;
            if (it->second.first == 'L')
                creditat[it->second.second] += v;
            else
                inapoi[it->second.second] -= v;
        }
        for (const auto& [d, g] : inapoi) {
            const std::vector<Decimal> cote = largestRemainder(g, h.ponderi(h.disc[d]));
            for (size_t t = 0; t < cote.size(); ++t) creditat[h.disc[d].tinte[t].linie] -= cote[t];
        }
        QStringList out;
        for (size_t i = 0; i < h.linii.size(); ++i)
            if (creditat[i] != h.datorat(i))
                out << QStringLiteral("%1 linia %2: creditata %3, datoreaza %4")
                           .arg(h.s.articol[h.linii[i].articol])
                           .arg(i + 1)
                           .arg(text(creditat[i]), text(h.datorat(i)));
        return out;
    }
    // The red invoice's value against what its goods owe (unrounded): at most
    // a ban of the value and one of the VAT away.
    static bool aproape(const Decimal& got, const Decimal& want) {
        const Decimal d = got - want;
        return d <= Decimal::parse("0.02") && d >= Decimal::parse("-0.02");
    }
    // The accounting note of F<k> and its credits (the documents <nr><k>):
    // what it asks of the client adds up to nothing, its revenue and its VAT
    // each to within a ban per credit line; in EUR, where each line's value
    // and VAT are turned into lei on their own (a ban per line of the
    // documents), the client's to within that, its revenue and its VAT to
    // within that and a euro cent per credit line in lei; empty when so.
    QString notaContabila(const QString& k, const QStringList& credite) {
        QStringList nr{"F" + k};
        for (const QString& c : credite) nr << c + k;
        const Result r = db().exec(
            "select coalesce(sum(v.val_poz_lei), 0)::text, "
            "coalesce(sum(v.val_poz_lei) filter (where v.conts_coresp like '442%'), 0)::text, "
            "coalesce(sum(v.val_poz_lei) filter (where v.conts_coresp is null or v.conts_coresp not like '442%'), 0)::text, "
            "(select count(*) from doc_poz p where p.tip_doc = 'FactCI' and p.nr_doc = any (:n::text[]) and p.nr_doc <> :f "
            "and ((p.cant < 0 and p.pret >= 0) or (p.cant > 0 and p.pret < 0)))::text, "
            "(select count(*) from doc_poz p where p.tip_doc = 'FactCI' and p.nr_doc = any (:n::text[]))::text "
            "from view_contab_client v where v.tip_doc = 'FactCI' and v.nr_doc = any (:n::text[])",
            {{"n", Value(QStringLiteral("{%1}").arg(nr.join(',')))}, {"f", Value("F" + k)}});
        const Decimal total = Decimal::parse(r.value(0, 0).asString()), tva = Decimal::parse(r.value(0, 1).asString()),
                      venit = Decimal::parse(r.value(0, 2).asString());
        const Decimal credit = Decimal::divide(Decimal::parse(r.value(0, 3).asString()), Decimal(100), 2);
        const Decimal linii = Decimal::divide(Decimal::parse(r.value(0, 4).asString()), Decimal(100), 2);
        const Decimal bani = inEur ? credit * Decimal::parse(kCursEur) + linii : credit;
        const auto within = [](const Decimal& x, const Decimal& b) { return x <= b && -x <= b; };
        if (!(inEur ? within(total, linii) : total.isZero()) || !within(tva, bani) || !within(venit, bani))
            return QStringLiteral("nota contabila: total %1, TVA %2, venit %3, %4 linii de credit")
                .arg(text(total), text(tva), text(venit), r.value(0, 3).asString());
        return {};
    }
    void partialReturnThenCopy(const std::vector<std::pair<int, Caz>>& specs, const char* prefix, int width) {
        for (const auto& [n, s] : specs) {
            const QString k = key(prefix, s, n, width);
            SCOPED_TRACE(describe(s, k).toStdString());
            forCase(s);
            const Hand h(s);
            if (!facturaCaNumarata(s, k, h))
                continue;
            const QString r = retur("R", k, s.returNota, s.returArticol + 1, s.returCant);
            if (!r.isEmpty()) {
                ADD_FAILURE() << "the return was refused: " << r.toStdString();
                continue;
            }
            QString ri = facturaRetur("I", "R", k);
            EXPECT_EQ(ri, "") << "the return's red invoice";
            if (ri.isEmpty()) {
                ri = leaga("I", k);
                EXPECT_EQ(ri, "") << "the return's red invoice linked";
            }
            const Decimal want = -h.datoratDinAviz(s.returNota, s.returArticol, s.returCant);
            const Decimal got = valoare("I" + k);
            EXPECT_TRUE(aproape(got, want)) << "the return's red invoice " << text(got).toStdString()
                                            << " for goods owing " << text(want.rounded(4)).toStdString();
            if (ri.isEmpty() && !h.discountat(s.returNota, s.returArticol))
                EXPECT_EQ(db().scalar("select string_agg(distinct trim_scale(pret)::text, ' ') from doc_poz "
                                      "where tip_doc = 'FactCI' and nr_doc = :n",
                                      {{"n", Value("I" + k)}})
                              .asString(),
                          text(s.pret[s.returArticol]))
                    << "goods no discount reaches, not the last of their line, credited at their billed price";
            QString rc = copieRosie(k);
            EXPECT_EQ(rc, "") << "the red copy";
            if (rc.isEmpty()) {
                rc = leaga("C", k);
                EXPECT_EQ(rc, "") << "the red copy linked";
            }
            if (ri.isEmpty() && rc.isEmpty())
                EXPECT_EQ(text(valoare("C" + k)), text(-(h.total() + got))) << "the red copy credits exactly the rest";
            EXPECT_EQ(rest("F" + k), "0.00");
            if (ri.isEmpty()) EXPECT_EQ(rest("I" + k), "0.00");
            if (rc.isEmpty()) EXPECT_EQ(rest("C" + k), "0.00");
            EXPECT_EQ(creditePeLinie(h, k), QStringList()) << "each line credited what it owes";
            EXPECT_EQ(notaContabila(k, {"I", "C"}), "");
            EXPECT_EQ(ledgers(k), QStringList());
        }
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    void fullReturnOfEachNote(const std::vector<std::pair<int, Caz>>& specs, const char* prefix, int width) {
        for (const auto& [n, s] : specs) {
            const QString k = key(prefix, s, n, width);
            SCOPED_TRACE(describe(s, k).toStdString());
            forCase(s);
            const Hand h(s);
            if (!facturaCaNumarata(s, k, h))
                continue;
            Decimal credited;
            QStringList credite;
            for (int i = 0; i < s.note(); ++i) {
                const int nota = (s.primaNota + i) % s.note();
                const QString ret = QStringLiteral("R%1").arg(i + 1), red = QStringLiteral("I%1").arg(i + 1);
                SCOPED_TRACE(QStringLiteral("the return of note %1 (%2)").arg(nota + 1).arg(red).toStdString());
                const QString r = retur(ret, k, nota);
                if (!r.isEmpty()) {
                    ADD_FAILURE() << "the return was refused: " << r.toStdString();
                    break;
                }
                QString ri = facturaRetur(red, ret, k);
                EXPECT_EQ(ri, "") << "the return's red invoice";
                if (ri.isEmpty()) {
                    ri = leaga(red, k);
                    EXPECT_EQ(ri, "") << "the return's red invoice linked";
                }
                if (!ri.isEmpty()) break;
                credite << red;
                const Decimal got = valoare(red + k);
                if (i + 1 == s.note()) {
                    EXPECT_EQ(text(got), text(-(h.total() - credited))) << "the last return takes exactly what is left";
                } else {
                    const Decimal want = -(h.datoratDinAviz(nota, 0, s.cant[nota][0]) +
                                           h.datoratDinAviz(nota, 1, s.cant[nota][1]));
                    EXPECT_TRUE(aproape(got, want)) << "the return's red invoice " << text(got).toStdString()
                                                    << " for goods owing " << text(want.rounded(4)).toStdString();
                }
                credited -= got;
                EXPECT_EQ(rest(red + k), "0.00");
            }
            EXPECT_EQ(rest("F" + k), "0.00");
            EXPECT_EQ(creditePeLinie(h, k), QStringList()) << "each line credited what it owes";
            EXPECT_EQ(notaContabila(k, credite), "");
            EXPECT_EQ(ledgers(k), QStringList());
        }
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
};

// (a) A partial return of one article and its red invoice, then the red
// copy of the rest: the red invoice credits what its goods owe, the copy
// exactly the rest, and nothing is left.
TEST_F(StornoAleatorTest, APartialReturnThenTheRedCopyLeaveNothingOwed) {
    partialReturnThenCopy(numerotate(tabel()), "A", 2);
}

// (b) The full return of each note, one after the other, each with its red
// invoice: the last takes exactly what is left, and nothing is left.
TEST_F(StornoAleatorTest, TheFullReturnOfEachNoteLeavesNothingOwed) {
    fullReturnOfEachNote(numerotate(tabel()), "B", 2);
}

// The rounding table (tabelRotunjire: VAT rounding up on the line, down on
// its parts), on each road: (a), (b), and a price correction of the first
// line then the red copy; each road over the whole table, a quarter of it
// per test. No step is refused, the goods returned from a line no discount
// reaches are credited at the price they were billed at, every invoice ends
// at exactly 0.00, and the accounting note of the invoice and its credits
// gives back all it asked of the client, its value without VAT and its VAT
// each within a ban per credit line. Every ninth case has a twin in EUR
// (every document of it at 4.9763): it ends at exactly 0.00 EUR under the
// money ledger too.
class StornoRotunjireTest : public StornoAleatorTest, public ::testing::WithParamInterface<int> {
protected:
    // The quarter of the table this test takes, each case keeping its number in the table.
    std::vector<std::pair<int, Caz>> sfert() const {
        const std::vector<Caz> all = tabelRotunjire();
        std::vector<std::pair<int, Caz>> out;
        const size_t n = all.size() / 4, from = size_t(GetParam()) * n, to = GetParam() == 3 ? all.size() : from + n;
        for (size_t i = from; i < to; ++i) {
            out.push_back({int(i) + 1, all[i]});
            if (i % 9 == 0) { // its twin in EUR
                out.push_back(out.back());
                out.back().second.eur = true;
            }
        }
        return out;
    }
};

TEST_P(StornoRotunjireTest, APartialReturnThenTheRedCopyLeaveNothingOwed) {
    partialReturnThenCopy(sfert(), "G", 3);
}

TEST_P(StornoRotunjireTest, TheFullReturnOfEachNoteLeavesNothingOwed) {
    fullReturnOfEachNote(sfert(), "H", 3);
}

TEST_P(StornoRotunjireTest, APriceCorrectionThenTheRedCopyLeaveNothingOwed) {
    for (const auto& [n, s] : sfert()) {
        const QString k = key("K", s, n, 3);
        SCOPED_TRACE(describe(s, k).toStdString());
        forCase(s);
        const Hand h(s);
        if (!facturaCaNumarata(s, k, h))
            continue;
        // "Corectie pret": every piece of F's first line lowered by 1-9 bani, typed naming it
        const QString corectie = QStringLiteral("0.0%1").arg(1 + n % 9);
        SCOPED_TRACE(("corectie " + corectie).toStdString());
        QString rt = script(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'T%1', 'QIR', 'QIR', 'Client Aleator', %3, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial)
select '2026-11-04', 'FactCI', 'T%1', 1, p.articol, p.um, -p.cant, %2, p.proc_tva, p.data_doc, p.tip_doc, p.nr_doc, p.scv
  from doc_poz p where p.tip_doc = 'FactCI' and p.nr_doc = 'F%1' and p.scv = 1;
)")
                                .arg(k, corectie, moneda));
        EXPECT_EQ(rt, "") << "the price correction";
        if (rt.isEmpty()) {
            rt = leaga("T", k);
            EXPECT_EQ(rt, "") << "the price correction linked";
        }
        QString rc = copieRosie(k);
        EXPECT_EQ(rc, "") << "the red copy";
        if (rc.isEmpty()) {
            rc = leaga("C", k);
            EXPECT_EQ(rc, "") << "the red copy linked";
        }
        EXPECT_EQ(rest("F" + k), "0.00");
        if (rt.isEmpty()) EXPECT_EQ(rest("T" + k), "0.00");
        if (rc.isEmpty()) EXPECT_EQ(rest("C" + k), "0.00");
        EXPECT_EQ(creditePeLinie(h, k), QStringList()) << "each line credited what it owes";
        EXPECT_EQ(notaContabila(k, {"T", "C"}), "");
        EXPECT_EQ(ledgers(k), QStringList());
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Sferturi, StornoRotunjireTest, ::testing::Range(0, 4));

} // namespace
