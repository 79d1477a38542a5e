// The cash-register files: the number formats as a table, BON.txt with its
// discount and total records (none for a return), casa.txt in both variants.
#include "invoices/CasaMarcat.h"
#include <gtest/gtest.h>

using namespace qir;

namespace {

Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

TEST(CasaMarcat, NumberFormats) {
    struct Case { const char *in, *z43, *s8, *d2, *d3; };
    for (const Case& c : std::vector<Case>{{"2", "0002.000", "00000200", "2.00", "2.000"},
                                           {"0.5", "0000.500", "00000050", ".50", ".500"},
                                           {"-0.5", "-0000.500", "-00000050", "-.50", "-.500"},
                                           {"12345.6789", "12345.679", "01234568", "12345.68", "12345.679"},
                                           {"1.0005", "0001.001", "00000100", "1.00", "1.001"}}) {
        EXPECT_EQ(casa::zero4_3(D(c.in)), c.z43) << c.in;
        EXPECT_EQ(casa::sute8(D(c.in)), c.s8) << c.in;
        EXPECT_EQ(casa::diez(D(c.in), 2), c.d2) << c.in;
        EXPECT_EQ(casa::diez(D(c.in), 3), c.d3) << c.in;
    }
    EXPECT_EQ(casa::zero3(D("7.5")), "008");
}

casa::Bon bon() {
    casa::Bon b;
    b.nrDoc = "EF1";
    b.dataDoc = QDate(2026, 12, 1);
    b.valMon = D("19.20");
    b.emitent = "QIR";
    b.magazie = "MP";
    b.linii = {{"A00001", D("2"), D("12.10"), "1"}, {"DISCOUNT", D("0"), D("5"), "1"}, {"A00002", D("0.5"), D("24.40"), "2"}};
    return b;
}

TEST(CasaMarcat, BonTxtItemsDiscountAndTotal) {
    const auto f = casa::fisierBon(bon());
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(*f, QByteArray("A00001              ,0002.000,00001210,MP\r\n"
                             "A00002              ,0000.500,00002440,MP\r\n"
                             "!005\r\n"
                             "<00001920\r\n"));
    casa::Bon r = bon();
    r.linii[0].cant = D("-2");
    EXPECT_FALSE(casa::fisierBon(r).has_value());
    EXPECT_EQ(casa::numeFisier("ASID"), "BON.txt");
    EXPECT_EQ(casa::numeFisier("FPRINT3"), "casa.txt");
    EXPECT_EQ(casa::numeFisier("ALTUL"), "");
}

TEST(CasaMarcat, CasaTxtBothVariantsAndTheReturnRecord) {
    EXPECT_EQ(casa::fisierCasa(bon(), false), QByteArray("H,1,,,;\r\n"
                                                        "P,1,,,;Nr:EF1/01.12;Ca:QIR(3);;;;\r\n"
                                                        "S,1,,,;A00001;12.10;2.000;1;1;1;0;0;\r\n"
                                                        "S,1,,,;DISCOUNT;5.00;.000;1;1;1;0;0;\r\n"
                                                        "S,1,,,;A00002;24.40;.500;1;1;2;0;0;\r\n"
                                                        "T,1,,,;\r\n"
                                                        "F,1,,,;\r\n"));
    casa::Bon r = bon();
    r.linii = {{"A00001", D("-2"), D("12.10"), "1"}};
    r.valMon = D("-24.20");
    EXPECT_EQ(casa::fisierCasa(r, true), QByteArray("H,1,______,_,__;\r\n"
                                                   "P,1,______,_,__;Nr:EF1/01.12;Ca:QIR(1);;;;\r\n"
                                                   "S,1,______,_,__;CVF:EF1;-24.20;1.000;1;1;1;0;0;\r\n"
                                                   "T,1,______,_,__;0;;;;;\r\n"
                                                   "F,1,______,_,__;\r\n"));
}

} // namespace
