// The invoice menu as the editors pop it up: the further functions in the
// sub-menu "Alte Functiuni" (post-calculation in its own "Postcalcul"), the
// copies under "&Copiere Factura", the reductions under "Diminuari", the
// rest in the menu itself; every entry once, and an entry in a sub-menu runs
// as before.
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/WindowFixture.h"
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// "path > caption" of every leaf of a menu, in order.
void leaves(const QMenu& m, const QString& path, QStringList& out) {
    for (QAction* a : m.actions()) {
        if (a->menu())
            leaves(*a->menu(), path.isEmpty() ? a->text() : path + " > " + a->text(), out);
        else if (!a->isSeparator())
            out << (path.isEmpty() ? a->text() : path + " > " + a->text());
    }
}

QStringList menuOf(TDocEditorWindow& w) {
    QMenu m;
    w.fillMenu(m);
    QStringList out;
    leaves(m, {}, out);
    return out;
}

class InvoiceMenuTest : public WindowTest<DocDbTest> {};

TEST_F(InvoiceMenuTest, TheNewerEditorsFurtherFunctionsAreASubMenu) {
    auto& w = form<TfrmClientFacturiInterne_pg>();
    const QStringList shown = menuOf(w);
    for (const char* e :
         {"Anulare Operare Stoc", "Emitere NIR ", "Alte Functiuni > Transformare valuta - lei",
          "Alte Functiuni > Anulare Document Fiscal", "Alte Functiuni > Import Pozitii Factura",
          "Alte Functiuni > ExportExcel", "Alte Functiuni > ExportExcelDSV", "Alte Functiuni > ExternalizareStocDSV",
          "Alte Functiuni > Transmitere factura prin FTP", "Alte Functiuni > Transmitere factura prin EDINET",
          "Alte Functiuni > Vizualizare Document Scanat", "&Copiere Factura > Rosu", "Diminuari > Diminueaza",
          "Diminuari > Este Diminuata"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(e))) << e << "\n" << shown.join("\n").toStdString();
    for (const char* e : {"ExportExcel", "Anulare Document Fiscal", "Rosu", "Diminueaza"})
        EXPECT_FALSE(shown.contains(QString::fromLatin1(e))) << e;
    // every entry once, whichever menu holds it
    EXPECT_EQ(shown.size(), w.menuCaptions().size());
}

TEST_F(InvoiceMenuTest, TheOlderEditorsPostCalculationSitsUnderAlteFunctiuni) {
    auto& w = form<TfrmClientFacturiInterne>();
    const QStringList shown = menuOf(w);
    EXPECT_TRUE(shown.contains("Alte Functiuni > Transmitere factura prin FTP")) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.contains("Alte Functiuni > Postcalcul > PostcalculNivel3")) << shown.join("\n").toStdString();
    EXPECT_EQ(shown.size(), w.menuCaptions().size());
}

TEST_F(InvoiceMenuTest, AnEntryOfASubMenuRunsByItsCaption) {
    auto& w = form<TfrmClientFacturiInterne_pg>();
    if (!w.isVisible()) w.showForm();
    w.show({QDate(2026, 12, 1), "FactCI", "EF000002"}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = true");
    EXPECT_FALSE(w.runMenuItem("ExternalizareStocDSV"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura nu este operata in stoc ! Nu se poate transmite."});
}

} // namespace
