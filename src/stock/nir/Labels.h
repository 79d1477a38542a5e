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
// place: copies, tick, shelf price): TfrmNIRListareCod_bare ("Retail": local
// prints, Zebra labels and bar codes, the report server's "Test ZEBRA").
// Its Zebra prints go article by article through the report server, on the
// chosen template of kind "EtichetaArt" (labels) or on the one template of
// kind "CodBareArt" (bar codes), with the condition " where articol = '<a>' "
// and a pause between prints; a printer typed into "Imprimanta ZEBRA"
// (a raw port or a file) takes our own ZPL layout instead, for a site
// without a report server.
//
// TNirZebraList is the window over the session's list table that a report
// of the report server prints from (eticheta_list: TfrmNirListEticheteCBare,
// report "rNirEtichetaZebra"; codbare_list: TfrmNirListCoduriBare, report
// "rNirCodBareZebra"): rebuilt for the editor's receipt on showing, its rows
// edited in place by the grid. Each session keeps its own rows; the report
// reads them under the condition " where session_key = '<key>' ".
#include "app/services/LocalReport.h"
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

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

class TNirLabelList
    : public Form,
      public WindowReportRunner<TNirLabelList, std::function<void(const QString& report, Dataset& data)>> {
    Q_OBJECT
public:
    explicit TNirLabelList(const QString& name);

    // The receipt whose articles are listed (the editor sets it).
    void setReceipt(const DocumentKey& k, const QString& workPoint);
    Dataset& dsCbNir() { return *m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    QList<LabelSourceRow> rows(bool visibleOnly = false) const;
    void selectAll(bool on); // "Selecteaza tot" / "Deselecteaza tot"

    // Local reports of Rv_NirCod_Bare ("Listeaza CB", "Listeaza Eticheta").
    void printBarcodesLocal();
    void printShelfLabelsLocal();
    // "Print eticheta ZEBRA" / "Print cod bare ZEBRA": each ticked article
    // (those the grid's filter leaves, in its order, when it filters) printed
    // in turn, the closing text said at the end; a print that fails stops
    // the loop after the closing text, then its failure is shown. Labels:
    // " Nr exemplare " copies of the chosen template; bar codes: one copy
    // of the one "CodBareArt" template. To a direct printer: " Nr exemplare "
    // shelf labels, the bar codes with their own copies. Returns the articles
    // printed (the labels sent, to a direct printer).
    int printZebraLabels();
    int printZebraBarcodes();
    // " Where articol = '<a>' ": the report server's condition for one article.
    static QString articleCondition(const QString& articol);
    // "Test ZEBRA": the session's eticheta_list rebuilt for the receipt and
    // the report server's "rNirEtichetaZebra" opened on it.
    void testZebra();
    // "Intrari/ModifPret": the retail price of the current article, unless
    // the receipt's work point prices on its own or the operator may not
    // reach the price policy (each a message). Returns what it did.
    ModifPretOutcome modifPret();

    QLineEdit* copiesBox() const { return m_copies; }
    QLineEdit* printerBox() const { return m_printer; }
    QComboBox* templateBox() const { return m_template; } // " Alegeti raportul pentru ZEBRA "
    QSpinBox* pauseBox() const { return m_pause; } // "Secunde intre listari"
    QString statusText() const; // what the print loop says it is printing
    Dataset& dsCod_bare() { return *m_codBare; }
    Dataset& dsEticheta() { return *m_eticheta; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void runLocal(const QString& report, Dataset& data);
    QString printerTarget() const;
    int copiesWanted() const;
    // The ticked articles in print order: the grid's when it filters.
    QList<LabelSourceRow> articlesToPrint() const;
    void fillTemplates();
    // One report-server print per article; the closing text, then a failure.
    int printByArticle(const QList<LabelSourceRow>& rows, const QString& report, const QString& saying, int copies,
                       const QString& closing);
    DocumentKey m_key;
    QString m_workPoint;
    Dataset* m_ds = nullptr;
    Dataset* m_codBare = nullptr;
    Dataset* m_eticheta = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QLineEdit* m_copies = nullptr;
    QLineEdit* m_printer = nullptr;
    QComboBox* m_template = nullptr;
    QSpinBox* m_pause = nullptr;
    QLabel* m_status = nullptr;
};

// The condition under which a report of the report server reads the
// session's rows of a list table: " where session_key = '<key>' ".
QString sessionListCondition(const QString& sessionKey);

class TNirZebraList : public Form {
    Q_OBJECT
public:
    enum class Kind { Labels, Barcodes };
    TNirZebraList(const QString& name, Kind kind);

    // The editor's receipt: the list is rebuilt for it now when the window
    // is shown already, otherwise when it is shown.
    void showOn(const DocumentKey& k, const QString& workPoint);
    Dataset& dsList() { return *m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    void selectAll(bool on); // "Selecteaza tot" / "Deselecteaza tot"
    // "Print eticheta ZEBRA" / "Print coduri bare ZEBRA": the list refreshed
    // (a pending edit saved first), the bar codes made one row per copy, the
    // report opened. Empty on success, else the report server's failure.
    QString print();
    QString reportName() const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void rebuild();
    void refreshList();
    Kind m_kind;
    DocumentKey m_key;
    QString m_workPoint;
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
};

class TfrmNIRListareCod_bare : public TNirLabelList {
    Q_OBJECT
public:
    TfrmNIRListareCod_bare() : TNirLabelList(QStringLiteral("frmNIRListareCod_bare")) {}
};
class TfrmNirListEticheteCBare : public TNirZebraList {
    Q_OBJECT
public:
    TfrmNirListEticheteCBare() : TNirZebraList(QStringLiteral("frmNirListEtichete"), Kind::Labels) {}
};
class TfrmNirListCoduriBare : public TNirZebraList {
    Q_OBJECT
public:
    TfrmNirListCoduriBare() : TNirZebraList(QStringLiteral("frmNirListCoduriBare"), Kind::Barcodes) {}
};

} // namespace qir
