// The fiscal-code checks of the database, against tables of codes: codes
// published by their holders and codes checked by hand (never computed here
// by a copy of the rule under test), and the faults an operator makes
// (letters, blanks, a wrong control digit, a length out of range, an
// impossible or future date of birth, an unknown county).
#include "support/TestDb.h"
#include <QDate>
#include <QStringList>

using namespace qir;

namespace {

// Every other last digit of a code: each one makes it invalid.
QStringList wrongControls(const QString& code) {
    QStringList out;
    for (int d = 0; d <= 9; ++d) {
        const QString alt = code.left(code.size() - 1) + QString::number(d);
        if (alt != code) out << alt;
    }
    return out;
}

class FiscalCodes : public qir::test::DbTest {
protected:
    bool ask(const char* function, const Value& code) {
        return db().exec(QStringLiteral("select %1(:c)").arg(function), {{"c", code}}).value(0, 0).asBool();
    }
};

// Company codes as their holders publish them on invoices, and codes of
// every length from 2 to 10 digits checked by hand (key 753217532: for
// 1234567897, 1*7+2*5+3*3+4*2+5*1+6*7+7*5+8*3+9*2 = 158, 1580 mod 11 = 7).
const char* const kCompanyCodes[] = {
    "14399840", // Dante International (eMAG)
    "1590082", // OMV Petrom
    "5022670", // Banca Transilvania
    "361579", // BRD - Groupe Societe Generale
    "15991149", // Kaufland Romania
    "22891860", // Lidl Discount
    "2816464", // Dedeman
    "19",       "27",       "302",      "43",         "159",        "1423653",
    "14236584", "15988720", "30712450", "1000000004", "1234567897", "9999999994",
};

TEST_F(FiscalCodes, PublishedAndHandCheckedCompanyCodesAreValidWithAndWithoutRO) {
    QSet<QString> controls;
    for (const char* c : kCompanyCodes) {
        const QString code = QString::fromLatin1(c);
        controls << code.right(1);
        EXPECT_TRUE(ask("o_gen_is_valid_cui", Value(code))) << c;
        EXPECT_TRUE(ask("o_gen_is_valid_cui", Value("RO" + code))) << c;
        for (const QString& bad : wrongControls(code))
            EXPECT_FALSE(ask("o_gen_is_valid_cui", Value(bad))) << bad.toStdString();
    }
    EXPECT_GE(controls.size(), 6) << "the table covers several control digits";
}

TEST_F(FiscalCodes, CompanyCodesWithFaultsAreInvalid) {
    const QString good = "14236584";
    ASSERT_TRUE(ask("o_gen_is_valid_cui", Value(good)));
    const QList<Value> bad = {
        Value(),
        Value(""),
        Value("RO"),
        Value("7"), // empty, too short
        Value("RO14236581234"), // 11 digits (control digit right)
        Value("1" + good + "0"), // too long
        Value("RO " + good),
        Value(good + " "),
        Value(" " + good), // blanks
        Value("R0" + good),
        Value("ro" + good),
        Value("RO RO" + good),
        Value(good.left(3) + "A" + good.mid(4)), // a letter
        Value("-" + good),
        Value(good + "%"),
        Value("14236'584"),
        // zeros: their control digit adds up, but no code is a row of zeros
        // or begins with one
        Value("00"),
        Value("RO00"),
        Value("0000000000"),
        Value("000"),
        Value("014236584"),
    };
    for (const Value& v : bad)
        EXPECT_FALSE(ask("o_gen_is_valid_cui", v)) << (v.isNull() ? "null" : v.asString().toStdString());
}

// Personal codes checked by hand (key 279146358279: for 1800512081231,
// 1*2+8*7+0*9+0*1+5*4+1*6+2*3+0*5+8*8+1*2+2*7+3*9 = 197, 197 mod 11 = 10,
// which counts as 1), of every sex-and-century digit, with leap days,
// counties 01-52 and 70 and serials from 001 to 999.
const char* const kPersonalCodes[] = {
    "1800512081231", // man, 12 May 1980, Brasov
    "2851103050785", // woman, 3 November 1985, Bihor
    "1960304400340", // man, 4 March 1996, Bucharest
    "5020719134566", // man, 19 July 2002, Constanta
    "6110907400292", // woman, 7 September 2011, Bucharest
    "3991231010011", // man, 31 December 1899, Alba
    "4500101469995", // woman, 1 January 1850, Vrancea
    "5000229520106", // man, 29 February 2000, Giurgiu
    "7700630510057", // resident, 30 June 1970, Calarasi
    "8010131700771", // resident, 31 January 2001 (or 1901)
    "9900808473001", // foreigner, 8 August 1990, Bucharest sector 7
    "2040229480022", // woman, 29 February 1904, Bucharest sector 8
    "7990101123451", // resident, 1 January 1999: its 2099 reading is in the future, its 1999 one is not
};

TEST_F(FiscalCodes, HandCheckedPersonalCodesAreValid) {
    for (const char* c : kPersonalCodes) {
        const QString cnp = QString::fromLatin1(c);
        EXPECT_TRUE(ask("s_este_cnp", Value(cnp))) << c;
        for (const QString& bad : wrongControls(cnp)) EXPECT_FALSE(ask("s_este_cnp", Value(bad))) << bad.toStdString();
    }
}

TEST_F(FiscalCodes, PersonalCodesWithFaultsAreInvalid) {
    // each with a correct control digit (checked by hand), so only the named
    // fault counts
    const QStringList faults = {
        "1800230081234", // 30 February
        "1000229081232", // 29 February 1900 (not a leap year)
        "5010229081238", // 29 February 2001
        "1801301081235", // month 13
        "1800001081233", // month 00
        "1800500081239", // day 00
        "1800532081230", // day 32
        "1800512001231", // county 00
        "1800512491235", // county 49
        "1800512991238", // county 99
        "1800512080000", // serial 000
        "0800512081238", // sex/century digit 0
        "5990101123458", // born 1 January 2099: in the future
        "6991231400016", // born 31 December 2099
    };
    for (const QString& cnp : faults) EXPECT_FALSE(ask("s_este_cnp", Value(cnp))) << cnp.toStdString();
    const QString good = "1800512081231";
    ASSERT_TRUE(ask("s_este_cnp", Value(good)));
    for (const Value& v : {Value(), Value(""), Value(good.left(12)), Value(good + "0"), Value(" " + good),
                           Value(good.left(6) + " " + good.mid(7)), Value("RO" + good), Value("18O0512081231")})
        EXPECT_FALSE(ask("s_este_cnp", v)) << (v.isNull() ? "null" : v.asString().toStdString());
}

TEST_F(FiscalCodes, FiscalAttributeIsSplitFromTheBareCode) {
    struct Case {
        const char* in;
        const char* attr;
        const char* cui;
    };
    const Case cases[] = {{"RO14236584", "RO", "14236584"},
                          {"ro 142 365 84", "RO", "14236584"},
                          {"14236584", nullptr, "14236584"},
                          {"DE811234567", "DE", "811234567"},
                          {"  ", nullptr, nullptr}};
    for (const Case& c : cases) {
        const Result r = db().exec("select * from o_cui_atribut_fiscal(:p)", {{"p", Value(c.in)}});
        EXPECT_EQ(r.value(0, "patributfiscal").isNull(), c.attr == nullptr) << c.in;
        if (c.attr) EXPECT_EQ(r.value(0, "patributfiscal").asString(), c.attr) << c.in;
        EXPECT_EQ(r.value(0, "pcui").isNull(), c.cui == nullptr) << c.in;
        if (c.cui) EXPECT_EQ(r.value(0, "pcui").asString(), c.cui) << c.in;
    }
}

// The demo partners carry codes that pass the checks the card applies.
TEST_F(FiscalCodes, DemoPartnersHaveValidCodes) {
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
        if (r.value(i, "strain").asBool()) {
            ++foreign;
            continue;
        }
        EXPECT_TRUE(r.value(i, "valid").asBool()) << r.value(i, "partener").asString().toStdString();
        (r.value(i, "pj").asBool() ? companies : persons)++;
        if (r.value(i, "discontinued").asBool()) ++discontinued;
    }
    EXPECT_GE(r.rowCount(), 20);
    EXPECT_GE(companies, 5);
    EXPECT_GE(persons, 3);
    EXPECT_GE(foreign, 2);
    EXPECT_GE(discontinued, 1);
}

TEST_F(FiscalCodes, VatAtCollectionIsRecordedForTheCodesPartners) {
    db().exec("select o_partener_aplic_tva_la_incas_mf_qir('14236584')");
    const Result r = db().exec("select partener, da_nu_tva_la_incasare from partener_cifra_afaceri "
                               "where data_schimbare_plafon = current_date");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).asString(), "ALFA CONSTRUCT SRL");
    // the register's answer staged on this session decides the status
    db().exec("create temp table temp_anaf_cui (cui text, status_tva_incasare boolean)");
    db().exec("insert into temp_anaf_cui values ('14236584', true)");
    db().exec("select o_partener_aplic_tva_la_incas_mf_qir('RO14236584')");
    EXPECT_TRUE(db().exec("select da_nu_tva_la_incasare from partener_cifra_afaceri where partener = "
                          "'ALFA CONSTRUCT SRL' and data_schimbare_plafon = current_date")
                    .value(0, 0)
                    .asBool());
    EXPECT_THROW(db().exec("select o_partener_aplic_tva_la_incas_mf_qir('99999999')"), DbError);
}

} // namespace

namespace {

// The client sheet over documents of a fixture schema placed first on the
// search path, so the test does not depend on the documents area's tables.
// A cancelled receipt (C2) settles nothing: neither listed nor in the balance.
TEST_F(FiscalCodes, ClientSheetRunsTheBalanceAndIsPrivateToTheProcess) {
    db().execScript(R"(
        create schema fixture_doc;
        create table fixture_doc.doc (data_doc date, tip_doc varchar(7), nr_doc varchar(15), partener varchar(100),
                                      val_mon numeric(18,4), data_anulare timestamp, moneda varchar(3));
        create table fixture_doc.doc_fin (data_doc_com date, tip_doc_com varchar(7), nr_doc_com varchar(15),
                                          data_doc_fin date, tip_doc_fin varchar(7), nr_doc_fin varchar(15),
                                          val_com numeric(18,4));
        insert into fixture_doc.doc values
          ('2026-01-10', 'FactCI', 'F1', 'ALFA CONSTRUCT SRL', 1000.10, null),
          ('2026-02-01', 'FactCI', 'F2', 'ALFA CONSTRUCT SRL', 500, null),
          ('2026-02-02', 'FactCI', 'F3', 'ALFA CONSTRUCT SRL', 900, '2026-02-03'),
          ('2026-01-15', 'FactCI', 'F9', 'BETA METAL SA', 70, null),
          ('2026-01-20', 'NIR', 'N1', 'ALFA CONSTRUCT SRL', 300, null),
          ('2026-02-03', 'Ch_INC', 'C2', 'ALFA CONSTRUCT SRL', 50, '2026-02-04');
        insert into fixture_doc.doc_fin values
          ('2026-01-10', 'FactCI', 'F1', '2026-01-20', 'Ch_INC', 'C1', 600.05),
          ('2026-01-10', 'FactCI', 'F1', '2026-02-05', 'BO_INC', 'B1', 400.05),
          ('2026-02-01', 'FactCI', 'F2', '2026-02-03', 'Ch_INC', 'C2', 50);)");
    db().exec("set search_path = fixture_doc, public");
    EXPECT_EQ(db().exec("select o_fisa_client('ALFA CONSTRUCT SRL')").value(0, 0).asInt(), 4);
    const Result r = db().exec("select nr_doc, nr_doc_inc, sold::text from fisa_client order by rand");
    ASSERT_EQ(r.rowCount(), 4);
    const QStringList expected = {"F1||1000.1000", "F1|C1|400.0500", "F2||900.0500", "F1|B1|500.0000"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QStringList({r.value(i, 0).asString(), r.value(i, 1).asString(), r.value(i, 2).asString()}).join('|'),
                  expected[i]);
    // another process (its own session key) sees none of these rows; a second call replaces them
    auto other = newConnection();
    other->exec("set qir.session_key = 'alt-proces'");
    EXPECT_EQ(other->exec("select count(*) from fisa_client").value(0, 0).asInt(), 0);
    EXPECT_EQ(db().exec("select o_fisa_client('BETA METAL SA')").value(0, 0).asInt(), 1);
    EXPECT_EQ(db().exec("select count(*) from fisa_client").value(0, 0).asInt(), 1);
}

} // namespace
