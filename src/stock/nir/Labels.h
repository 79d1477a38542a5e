#pragma once
// Bar codes and shelf labels of a goods receipt.
//
// The label source of a receipt (o_stoc_listare_cod_bare_din_doc: one row
// per article with the copies wanted, the print tick and the shelf price
// without VAT) becomes, by pure functions:
//  - the rows of the local report project Rv_NirCod_Bare: "Cod_Bare" (one
//    row per copy, numbered from 1 over the whole list) and "Eticheta" (two
//    labels a row);
//  - ZPL text for a Zebra label printer: shelf labels and bar-code labels.
// The ZPL goes to the printer through sendToLabelPrinter: a "host:port"
// target is a printer's raw port (9100 as a rule), anything else a file
// (a spool folder or a device path).
//
// TNirLabelList is the window over a receipt's label source (edited in
// place: copies, tick, shelf price); it is registered three times:
// TfrmNIRListareCod_bare ("Retail": local prints and Zebra), and the Zebra
// lists TfrmNirListEticheteCBare and TfrmNirListCoduriBare.
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QLineEdit;

namespace qir {

enum class ModifPretOutcome;

namespace grid {
class GridWidget;
}

// One article of the label source (o_stoc_listare_cod_bare_din_doc).
struct LabelSourceRow {
    QString articol, codBare, codArt, um;
    int copies = 1; // nr_buc_dorite
    bool print = true; // da_nu_listare
    Decimal pretRaft, procTva; // shelf price without VAT, VAT percent
};

// The shelf price with VAT: price x (1 + VAT / 100), exact, rounded once to
// the ban (halves up).
Decimal priceWithVat(const Decimal& price, const Decimal& vat);

// "Cod_Bare": id, articol, cod_bare, pret, pret_cu_tva, um; `copies` rows
// for each ticked article, numbered 1.. over the whole list.
std::vector<std::vector<Value>> barcodeReportRows(const QList<LabelSourceRow>& rows);
// "Eticheta": id, articol, cod_bare, cod_art, pret, pret_cu_tva, um and the
// same six for the second label. A ticked article opens a row; the next
// article of the list (whatever its tick) fills its second label.
std::vector<std::vector<Value>> shelfLabelReportRows(const QList<LabelSourceRow>& rows);

// A text as ZPL field data: ^FH_ hexadecimal escapes for the characters
// ZPL reads as commands ("^", "~") and for the escape character itself.
QString zplFieldData(const QString& text);
// One shelf label (article, price with VAT, unit, code, bar code), `copies`
// times (^PQ).
QByteArray zplShelfLabel(const LabelSourceRow& r, int copies);
// One bar-code label (article, bar code), `copies` times.
QByteArray zplBarcodeLabel(const LabelSourceRow& r, int copies);

// Sends a print job; raises UserError with the reason when it cannot.
void sendToLabelPrinter(const QString& target, const QByteArray& data);

class TNirLabelList : public Form {
    Q_OBJECT
public:
    enum class Kind { Retail, ZebraLabels, ZebraBarcodes };
    TNirLabelList(const QString& name, Kind kind);

    // The receipt whose articles are listed (the editor sets it).
    void setReceipt(const DocumentKey& k, const QString& workPoint);
    Dataset& dsCbNir() { return *m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    QList<LabelSourceRow> rows(bool visibleOnly = false) const;
    void selectAll(bool on); // "Selecteaza tot" / "Deselecteaza tot"

    // Local reports of Rv_NirCod_Bare ("Listeaza CB", "Listeaza Eticheta").
    void printBarcodesLocal();
    void printShelfLabelsLocal();
    // Zebra: " Nr exemplare " copies of each ticked visible article's shelf
    // label; the bar codes with their own copies. Returns the labels sent.
    int printZebraLabels();
    int printZebraBarcodes();
    // "Intrari/ModifPret": the retail price of the current article, unless
    // the receipt's work point prices on its own or the operator may not
    // reach the price policy (each a message). Returns what it did.
    ModifPretOutcome modifPret();

    QLineEdit* copiesBox() const { return m_copies; }
    QLineEdit* printerBox() const { return m_printer; }
    Dataset& dsCod_bare() { return *m_codBare; }
    Dataset& dsEticheta() { return *m_eticheta; }

    using ReportRunner = std::function<void(const QString& report, Dataset& data)>;
    static void setReportRunner(ReportRunner r);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void runLocal(const QString& report, Dataset& data);
    QString printerTarget() const;
    Kind m_kind;
    DocumentKey m_key;
    QString m_workPoint;
    Dataset* m_ds = nullptr;
    Dataset* m_codBare = nullptr;
    Dataset* m_eticheta = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QLineEdit* m_copies = nullptr;
    QLineEdit* m_printer = nullptr;
};

class TfrmNIRListareCod_bare : public TNirLabelList {
    Q_OBJECT
public:
    TfrmNIRListareCod_bare() : TNirLabelList(QStringLiteral("frmNIRListareCod_bare"), Kind::Retail) {}
};
class TfrmNirListEticheteCBare : public TNirLabelList {
    Q_OBJECT
public:
    TfrmNirListEticheteCBare() : TNirLabelList(QStringLiteral("frmNirListEtichete"), Kind::ZebraLabels) {}
};
class TfrmNirListCoduriBare : public TNirLabelList {
    Q_OBJECT
public:
    TfrmNirListCoduriBare() : TNirLabelList(QStringLiteral("frmNirListCoduriBare"), Kind::ZebraBarcodes) {}
};

} // namespace qir
