#pragma once
#include "app/door/WindowContracts.h"
// The stock query windows: availability of a document against its source
// warehouse group (TfrmOfertaStoc, also the offer's pre-check) and per
// warehouse (TfrmOfertaStocCumulat), the lot picker (TfrmStoc_curent_map)
// with its custody detail, the price check after a discharge
// (TfrmVerifScadStoc) and the consumption vouchers a return can be matched
// with (TfrmVerificareReturBC). All read; none writes.
#include "app/families/QueryWindow.h"
#include "stock/StockService.h"

class QLineEdit;

namespace qir {

class TfrmOfertaStoc : public TQueryWindow, public StockAvailabilityWindow {
    Q_OBJECT
public:
    TfrmOfertaStoc();
    // StockAvailabilityWindow
    void showAvailability(const DocumentLineRef& doc, const QString& magazieSursa) override;
    // Opener: the document key and its source warehouse (also magazie_sursa1).
    void setDocument(const DocumentKey& k, const QString& magazieSursa);
    // True when a stockable article of the document has rest < 0.
    bool isShort();
};

class TfrmOfertaStocCumulat : public TQueryWindow, public StockAvailabilityWindow {
    Q_OBJECT
public:
    TfrmOfertaStocCumulat();
    void setDocument(const DocumentKey& k, const QString& magazieSursa);
    // The document's articles against the warehouse, shown without waiting
    // (re-read when already on screen).
    void showAvailability(const DocumentLineRef& doc, const QString& magazieSursa) override;
};

// The lot picker (a PickList through its family): asked with
// {.magazie, .lang}, it lists that warehouse's lots with the names in that
// language.
class TfrmStoc_curent_map : public TQueryWindow {
    Q_OBJECT
public:
    TfrmStoc_curent_map();
    // Lot query: language, source warehouse (and the parent of its
    // sub-warehouses), destination warehouse.
    void setWarehouses(const QString& lang, const QString& magazie, const QString& magazie1, const QString& magazie2);
    // Custody stock of the current article: warehouse of the lots and of the
    // custody source. Shown read-only under "Stoc in custodie", following the
    // current row (empty while the opener set no custody warehouses).
    void setCustody(const QString& magazie, const QString& magazie1);
    Dataset& dsCustodie() { return *m_pl; }
    Value custodyStock();
    QLineEdit* edStocCustodie() const { return m_edCustodie; }

protected:
    void afterLoad() override;
    void applyPickParams(const PickParams& params) override;

private:
    void showCustody();
    Dataset* m_pl = nullptr;
    QLineEdit* m_edCustodie = nullptr;
};

class TfrmVerifScadStoc : public TQueryWindow, public BelowStockPriceCheck {
    Q_OBJECT
public:
    TfrmVerifScadStoc();
    // BelowStockPriceCheck
    bool checkBelowStockPrice(const DocumentLineRef& doc) override {
        return showWhenBelowStockPrice({doc.dataDoc, doc.tipDoc, doc.nrDoc});
    }
    Dataset& dsVerifScadStocSUB() { return *m_sub; }
    // Opens both queries for the document; shows the window (non-modally)
    // with the message only when a line is priced below its stock price.
    bool showWhenBelowStockPrice(const DocumentKey& k);

private:
    Dataset* m_sub = nullptr;
};

class TfrmVerificareReturBC : public TQueryWindow {
    Q_OBJECT
public:
    TfrmVerificareReturBC();
    // The voucher the window follows (the editor's header).
    void setVoucher(const DocumentKey& k, const QString& comInt);
};

} // namespace qir
