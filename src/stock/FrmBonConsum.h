#pragma once
#include "app/door/WindowContracts.h"
#include "app/door/DocumentContracts.h"
// The consumption voucher (document kind "BC"): a member of the document
// editor family (app/families/DocEditorWindow.h). Its spec gives the header panel,
// the lines, the eleven header and eight line pickers, the stock entry
// points with their refusals, the commands and the " Menu"; its own code is
// the printing (local report project Rv_Bon_Consum, report service), the
// copy, the scanning start and the menu's items.
//
// TfrmBonConsum_Cauta is its search window: a read-only grid over its own
// list of the vouchers from a date; choosing a row positions the editor on it.
#include "stock/StockDocEditor.h"
#include "app/families/DocSearchWindow.h"
#include "core/report/ReportLayout.h"
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qir {

class TfrmBonConsum : public TStockDocEditor,
                      public LaunchVoucherPrint,
                      public DocumentLocalPrint,
                      public WindowReportRunner<TfrmBonConsum> {
    Q_OBJECT
public:
    explicit TfrmBonConsum(QWidget* parent = nullptr);

    // The printing datasets (filled by the two print commands).
    Dataset& dsDoc_listare() { return *m_docListare; }
    Dataset& dsDoc_poz_listare() { return *m_pozListare; }
    Dataset& dsDoc_poz_listare_pret() { return *m_pozListarePret; }

    // Local printing: the unoperated voucher ("Print") and the operated one
    // ("Listare Bon Operat ").
    void printUnoperated();
    // `report`: that report of the project, without the template choice.
    void printOperated(const QString& report = {});
    bool printDocumentLocal(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) override;
    void copyVoucher();
    // "Actualizare preturi pe NP" for the lines that came from a production
    // note; the operator's text of what happened.
    QString updateNpPrices();
    // "Import din Excel Bon": lines staged by the import window written by the
    // database into the voucher, which must have none yet.
    void importLines();
    // " Listare Borderou BC" of a production launch: the lines of the vouchers
    // it issued (data_expediere = the launch time), one group per voucher,
    // through the report runner. False, after "Nu au fost emise bonuri pentru
    // aceasta lansare", when it issued none.
    static bool printLaunchList(Connection* conn, const QDateTime& launch, QWidget* parent = nullptr);
    // LaunchVoucherPrint
    bool printLaunchVouchers(Connection* conn, const QDateTime& launch, QWidget* parent) override {
        return printLaunchList(conn, launch, parent);
    }

private:
    void runReport(const QString& name, const report::ReportData& data);
    report::ReportData printData();

    Dataset* m_docListare = nullptr;
    Dataset* m_pozListare = nullptr;
    Dataset* m_pozListarePret = nullptr;
    Dataset* m_eu = nullptr;
    Dataset* m_magazie = nullptr;
};

class TfrmBonConsum_Cauta : public TDocSearchWindow {
    Q_OBJECT
public:
    TfrmBonConsum_Cauta();
};

// The reception commission of a voucher (the editor hands its key).
class TfrmComisieReceptieBC : public TDocCommissionWindow {
    Q_OBJECT
public:
    TfrmComisieReceptieBC();
};

// The client-order lines of the voucher's internal order (read-only).
class TfrmProduseAsociate : public Form {
    Q_OBJECT
public:
    TfrmProduseAsociate();
    // The lines of the client orders of internal order `comInt`, modal.
    int showForOrder(const QString& comInt);
    Dataset& dsComInt() { return *m_ds; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    Dataset* m_ds = nullptr;
};

// "Copiere Bon": the date and number of the copy. Showing proposes the next
// number of the series the caller named (the database's numbering of the
// kind, issuer and warehouse on the copy's date) and the date.
class TfrmCopiereDoc : public Form {
    Q_OBJECT
public:
    TfrmCopiereDoc();
    // What showing proposes: the numbering's kind, issuer, warehouse and date.
    void propose(Connection& c, const QString& tipDoc, const QString& emitent, const Value& magazie, const QDate& data);
    QDateEdit* dataDoc = nullptr; // "Data Doc"
    QLineEdit* nrDoc = nullptr; // "Numar Doc", at most 15 characters

protected:
    void FormShow() override;

private:
    Connection* m_c = nullptr;
    QString m_tipDoc, m_emitent;
    Value m_magazie;
    QDate m_data;
};

} // namespace qir
