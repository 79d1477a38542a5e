// The fiscal-code checks of the database, against tables of codes: valid
// codes built from the published algorithms, and the faults an operator
// makes (letters, blanks, a wrong control digit, a length out of range, an
// impossible date of birth, an unknown county).
#include "support/TestDb.h"
#include <QDate>
#include <QStringList>

using namespace qir;

namespace {

// The company fiscal code with its control digit (key 753217532).
QString withCuiControl(const QString& digits) {
    const QString key = "753217532";
    int s = 0;
    // The key is lined up with the right end of the digits, so a short body skips the key's first
    // entries. For "1423658" the offset is 2 and the weights are 3 2 1 7 5 3 2, giving
    // 3+8+2+21+30+15+16 = 95.
    for (int i = 0; i < digits.size(); ++i) s += digits[i].digitValue() * key[9 - digits.size() + i].digitValue();
    // 95 * 10 = 950 leaves 4, so the code becomes 14236584. A remainder of 10 does not fit in one
    // digit and is written as 0: body "6" gives 12, then 120 % 11 = 10, so the code is 60.
    const int c = (s * 10) % 11;
    return digits + QString::number(c == 10 ? 0 : c);
}

// The personal numeric code with its control digit (key 279146358279).
QString withCnpControl(const QString& twelve) {
    const QString key = "279146358279";
    int s = 0;
    // Exactly twelve digits are expected, one for each key entry. For "180051208123" the sum is
    // 197.
    for (int i = 0; i < 12; ++i) s += twelve[i].digitValue() * key[i].digitValue();
    const int c = s % 11;
    // 197 % 11 is 10, which is written as 1 here, not 0 as for companies, so the full code is
    // 1800512081231.
    return twelve + QString::number(c == 10 ? 1 : c);
}

// Every other last digit of a code: each one makes it invalid.
QStringList wrongControls(const QString& code) {
    // The body stays fixed and one control digit fits a given body, so a code ending in a digit
    // yields nine variants that must be refused.
    QStringList out;
    for (int d = 0; d <= 9; ++d) {
        const QString alt = code.left(code.size() - 1) + QString::number(d);
        if (alt != code) out << alt;
    }
    return out;
}

// The expected codes come from the C++ helpers above and the verdicts from the SQL functions, so
// the two computations check each other.
class FiscalCodes : public qir::test::DbTest {
protected:
    // The function name is pasted into the statement, so it has to be a plain identifier from the
    // test itself. The code is bound as :c, which lets null, blanks and the quote in "14236'584"
    // reach the function unchanged.
    bool ask(const char* function, const Value& code) {
        return db().exec(QStringLiteral("select %1(:c)").arg(function), {{"c", code}}).value(0, 0).asBool();
    }
};

TEST_F(FiscalCodes, CompanyCodesFromTheAlgorithmAreValidWithAndWithoutRO) {
    // every length from 2 to 10 digits, with control digits 0..9 among them
    const QStringList bodies = {"1", "9", "17", "123", "1423", "14236", "142365", "1423658",
                                "3071245", "22345094", "999999999",
                                "100000000", "1598872", "18804562"};
    // Gathers the distinct control digits met, so that a later edit of the table cannot quietly
    // reduce it to codes sharing a few endings.
    QSet<QString> controls;
    for (const QString& b : bodies) {
        if (b.isEmpty() || b.size() > 9) continue;
        const QString code = withCuiControl(b);
        controls << code.right(1);
        EXPECT_TRUE(ask("o_gen_is_valid_cui", Value(code))) << code.toStdString();
        EXPECT_TRUE(ask("o_gen_is_valid_cui", Value("RO" + code))) << code.toStdString();
        for (const QString& bad : wrongControls(code))
            EXPECT_FALSE(ask("o_gen_is_valid_cui", Value(bad))) << bad.toStdString();
    }
    EXPECT_GE(controls.size(), 4) << "the table covers several control digits";
}

TEST_F(FiscalCodes, CompanyCodesWithFaultsAreInvalid) {
    const QString good = withCuiControl("1423658"); // 14236584
    // The faulty values below are mostly made from this code, so it must be accepted first;
    // otherwise their refusal would prove nothing.
    ASSERT_TRUE(ask("o_gen_is_valid_cui", Value(good)));
    // The prefix must match exactly: "R0" has a zero and "ro" is lower case, and both are refused.
    // Cleaning up such input is left to o_cui_atribut_fiscal, tested further down, which does
    // accept "ro 142 365 84".
    const QList<Value> bad = {
        Value(), Value(""), Value("RO"), Value("7"),                 // empty, too short
        Value("RO" + withCuiControl("1423658123")),                  // 11 digits
        Value("1" + good + "0"),                                     // too long
        Value("RO " + good), Value(good + " "), Value(" " + good),   // blanks
        Value("R0" + good), Value("ro" + good), Value("RO RO" + good),
        Value(good.left(3) + "A" + good.mid(4)),                     // a letter
        Value("-" + good), Value(good + "%"), Value("14236'584"),
    };
    for (const Value& v : bad)
        EXPECT_FALSE(ask("o_gen_is_valid_cui", v)) << (v.isNull() ? "null" : v.asString().toStdString());
}

TEST_F(FiscalCodes, PersonalCodesFromTheAlgorithmAreValid) {
    struct Born { int s; QDate d; int county; int serial; };
    // The year is cut to two digits, so the leading digit has to tell the century: 5 with 000229
    // is 29 February 2000 and valid, while the faults table below has 1 with the same date,
    // meaning 1900, and expects a refusal. County numbers above 46 are here because the accepted
    // ones have gaps: 47, 48, 51, 52 and 70 pass, 49 does not.
    const QList<Born> born = {
        {1, QDate(1980, 5, 12), 8, 123}, {2, QDate(1985, 11, 3), 5, 78},  {1, QDate(1996, 3, 4), 40, 34},
        {5, QDate(2002, 7, 19), 13, 456}, {6, QDate(2011, 9, 7), 40, 29},  {3, QDate(1899, 12, 31), 1, 1},
        {4, QDate(1850, 1, 1), 46, 999},  {5, QDate(2000, 2, 29), 52, 10}, {7, QDate(1970, 6, 30), 51, 5},
        {8, QDate(2001, 1, 31), 70, 77},  {9, QDate(1990, 8, 8), 47, 300}, {2, QDate(1904, 2, 29), 48, 2},
    };
    for (const Born& b : born) {
        // Lays out 1 + 6 + 2 + 3 digits. The zero padding keeps the positions fixed: the first row
        // gives 1, 800512, 08, 123, that is 180051208123.
        const QString twelve = QString::number(b.s) + b.d.toString("yyMMdd") +
                               QString("%1").arg(b.county, 2, 10, QChar('0')) +
                               QString("%1").arg(b.serial, 3, 10, QChar('0'));
        const QString cnp = withCnpControl(twelve);
        EXPECT_TRUE(ask("s_este_cnp", Value(cnp))) << cnp.toStdString();
        for (const QString& bad : wrongControls(cnp))
            EXPECT_FALSE(ask("s_este_cnp", Value(bad))) << bad.toStdString();
    }
}

TEST_F(FiscalCodes, PersonalCodesWithFaultsAreInvalid) {
    // each built with a correct control digit, so only the named fault counts
    const QStringList faults = {
        "1800230081231",  // 30 February
        "1000229081231",  // 29 February 1900 (not a leap year)
        "5010229081231",  // 29 February 2001
        "1801301081231",  // month 13
        "1800001081231",  // month 00
        "1800500081231",  // day 00
        "1800532081231",  // day 32
        "1800512001231",  // county 00
        "1800512491231",  // county 49
        "1800512991231",  // county 99
        "1800512080001",  // serial 000
        "0800512081231",  // sex/century digit 0
    };
    for (const QString& f : faults) {
        // The thirteenth digit written in the table is dropped and computed again, so it need not
        // be right there.
        const QString cnp = withCnpControl(f.left(12));
        EXPECT_FALSE(ask("s_este_cnp", Value(cnp))) << cnp.toStdString();
    }
    const QString good = withCnpControl("180051208123");
    ASSERT_TRUE(ask("s_este_cnp", Value(good)));
    // The blank inside the code replaces a digit and the last value has a letter O for a zero.
    // Both keep the length at 13, so a length check alone would not catch them.
    for (const Value& v : {Value(), Value(""), Value(good.left(12)), Value(good + "0"), Value(" " + good),
                           Value(good.left(6) + " " + good.mid(7)), Value("RO" + good), Value("18O0512081231")})
        EXPECT_FALSE(ask("s_este_cnp", v)) << (v.isNull() ? "null" : v.asString().toStdString());
}

TEST_F(FiscalCodes, FiscalAttributeIsSplitFromTheBareCode) {
    // A nullptr in attr or cui means that SQL null is expected in that column.
    struct Case { const char* in; const char* attr; const char* cui; };
    const Case cases[] = {{"RO14236584", "RO", "14236584"}, {"ro 142 365 84", "RO", "14236584"},
                          {"14236584", nullptr, "14236584"}, {"DE811234567", "DE", "811234567"},
                          {"  ", nullptr, nullptr}};
    for (const Case& c : cases) {
        const Result r = db().exec("select * from o_cui_atribut_fiscal(:p)", {{"p", Value(c.in)}});
        // Null is compared separately from the text, so an empty string returned in place of null
        // fails the test. The blank input must give null in both columns.
        EXPECT_EQ(r.value(0, "patributfiscal").isNull(), c.attr == nullptr) << c.in;
        if (c.attr) EXPECT_EQ(r.value(0, "patributfiscal").asString(), c.attr) << c.in;
        EXPECT_EQ(r.value(0, "pcui").isNull(), c.cui == nullptr) << c.in;
        if (c.cui) EXPECT_EQ(r.value(0, "pcui").asString(), c.cui) << c.in;
    }
}

// The demo partners carry codes that pass the checks the card applies.
TEST_F(FiscalCodes, DemoPartnersHaveValidCodes) {
    // A missing country counts as RO. A code starting with RO goes through the company check even
    // for a person; other domestic codes follow the legal-person flag, and a null flag falls to
    // the personal check. Foreign partners without an RO code match no branch and get null.
    const Result r = db().exec(R"(
        select partener, cod_cci,
               case when cod_cci like 'RO%' or (coalesce(tara, 'RO') = 'RO' and da_nu_persoana_juridica)
                      then o_gen_is_valid_cui(cod_cci)
                    when coalesce(tara, 'RO') = 'RO' then s_este_cnp(cod_cci)
               end as valid,
               coalesce(tara, 'RO') <> 'RO' as strain, da_nu_persoana_juridica as pj, discontinued
          from partener)");
    int companies = 0, persons = 0, foreign = 0, discontinued = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        // Foreign partners leave the loop here, before the validity check, so they are not counted
        // among the discontinued ones either.
        if (r.value(i, "strain").asBool()) { ++foreign; continue; }
        EXPECT_TRUE(r.value(i, "valid").asBool()) << r.value(i, "partener").asString().toStdString();
        (r.value(i, "pj").asBool() ? companies : persons)++;
        if (r.value(i, "discontinued").asBool()) ++discontinued;
    }
    // Lower bounds let the demo data grow, yet fail if a group disappears and its check would pass
    // over no rows.
    EXPECT_GE(r.rowCount(), 20);
    EXPECT_GE(companies, 5);
    EXPECT_GE(persons, 3);
    EXPECT_GE(foreign, 2);
    EXPECT_GE(discontinued, 1);
}

TEST_F(FiscalCodes, VatAtCollectionIsRecordedForTheCodesPartners) {
    // This first call runs before temp_anaf_cui exists, so the function has to work without a
    // staged answer and still record a row for today.
    db().exec("select o_partener_aplic_tva_la_incas_mf_qir('14236584')");
    const Result r = db().exec("select partener, da_nu_tva_la_incasare from partener_cifra_afaceri "
                               "where data_schimbare_plafon = current_date");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).asString(), "ALFA CONSTRUCT SRL");
    // the register's answer staged on this session decides the status
    db().exec("create temp table temp_anaf_cui (cui text, status_tva_incasare boolean)");
    // The staged code is bare while the next call passes it with RO, so the function must match
    // the two forms.
    db().exec("insert into temp_anaf_cui values ('14236584', true)");
    db().exec("select o_partener_aplic_tva_la_incas_mf_qir('RO14236584')");
    EXPECT_TRUE(db().exec("select da_nu_tva_la_incasare from partener_cifra_afaceri where partener = "
                          "'ALFA CONSTRUCT SRL' and data_schimbare_plafon = current_date").value(0, 0).asBool());
    // A code that belongs to no partner must raise an error, not return quietly.
    EXPECT_THROW(db().exec("select o_partener_aplic_tva_la_incas_mf_qir('99999999')"), DbError);
}

} // namespace

namespace {

// The client sheet over documents of a fixture schema placed first on the
// search path, so the test does not depend on the documents area's tables.
TEST_F(FiscalCodes, ClientSheetRunsTheBalanceAndIsPrivateToTheProcess) {
    // Three rows are there to be left out of the ALFA sheet: F3 is cancelled, F9 belongs to
    // another partner and N1 is of type NIR. F1 is paid in two parts, 600.05 + 400.05 = 1000.10,
    // with F2 dated between them.
    db().execScript(R"(
        create schema fixture_doc;
        create table fixture_doc.doc (data_doc date, tip_doc varchar(7), nr_doc varchar(15), partener varchar(100),
                                      val_mon numeric(18,4), data_anulare timestamp);
        create table fixture_doc.doc_fin (data_doc_com date, tip_doc_com varchar(7), nr_doc_com varchar(15),
                                          data_doc_fin date, tip_doc_fin varchar(7), nr_doc_fin varchar(15),
                                          val_com numeric(18,4));
        insert into fixture_doc.doc values
          ('2026-01-10', 'FactCI', 'F1', 'ALFA CONSTRUCT SRL', 1000.10, null),
          ('2026-02-01', 'FactCI', 'F2', 'ALFA CONSTRUCT SRL', 500, null),
          ('2026-02-02', 'FactCI', 'F3', 'ALFA CONSTRUCT SRL', 900, '2026-02-03'),
          ('2026-01-15', 'FactCI', 'F9', 'BETA METAL SA', 70, null),
          ('2026-01-20', 'NIR', 'N1', 'ALFA CONSTRUCT SRL', 300, null);
        insert into fixture_doc.doc_fin values
          ('2026-01-10', 'FactCI', 'F1', '2026-01-20', 'Ch_INC', 'C1', 600.05),
          ('2026-01-10', 'FactCI', 'F1', '2026-02-05', 'BO_INC', 'B1', 400.05);)");
    // The fixture tables hide any of the same name in public, which stays on the path for whatever
    // the fixture schema lacks. This must come before the first o_fisa_client call.
    db().exec("set search_path = fixture_doc, public");
    // The function returns the number of rows it wrote: two invoices and two receipts.
    EXPECT_EQ(db().exec("select o_fisa_client('ALFA CONSTRUCT SRL')").value(0, 0).asInt(), 4);
    const Result r = db().exec("select nr_doc, nr_doc_inc, sold::text from fisa_client order by rand");
    ASSERT_EQ(r.rowCount(), 4);
    // The last part is the balance carried down in date order: 1000.10, less 600.05 is 400.05,
    // plus 500 is 900.05, less 400.05 is 500. A cancelled F3 let in by mistake would add 900.
    const QStringList expected = {"F1||1000.1000", "F1|C1|400.0500", "F2||900.0500", "F1|B1|500.0000"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QStringList({r.value(i, 0).asString(), r.value(i, 1).asString(), r.value(i, 2).asString()}).join('|'),
                  expected[i]);
    // another process (its own session key) sees none of these rows; a second call replaces them
    auto other = newConnection();
    other->exec("set qir.session_key = 'alt-proces'");
    EXPECT_EQ(other->exec("select count(*) from fisa_client").value(0, 0).asInt(), 0);
    // BETA has one invoice and no receipts, hence 1. The count of 1 on the next line shows that
    // the four ALFA rows are gone; had they been kept, it would be 5.
    EXPECT_EQ(db().exec("select o_fisa_client('BETA METAL SA')").value(0, 0).asInt(), 1);
    EXPECT_EQ(db().exec("select count(*) from fisa_client").value(0, 0).asInt(), 1);
}

} // namespace
