#pragma once
// The lot offer: the database proposes, per line of the document, the lots
// to take from (o_stoc_scad_oferta_stoc into the session's tmp_ofertafifo);
// the operator corrects cant_propusa in the grid; Ok checks every lot and
// every line, discharges (o_stoc_scad_oferta), marks the header and runs the
// follow-ups of the document's kind. One implementation; the older window
// (TfrmOfertaStocFIFO, on conQIR) is a configured variant of the newer
// (TfrmOfertaStocFIFO_Pg, on pgConn) and differs where the Variant says.
// The caller names the document by its key with the header values the offer
// needs (OfferDocument) and hands a re-read step, run after the discharge;
// the offer never reads the caller's datasets.
#include "app/door/DocumentContracts.h"
#include "core/Dataset.h"
#include "app/door/WindowContracts.h"
#include "core/Window.h"
#include "stock/StockService.h"
#include <functional>

class QPushButton;

namespace qir {
namespace grid {
class GridWidget;
}

class TOfertaStocFIFO : public Form {
    Q_OBJECT
public:
    struct Variant {
        StockSession session;
        bool preCheck; // availability pre-check before showing
        bool lotlessAlwaysError; // a row without a lot fails the lot check even on partial kinds
        bool lockReadOnlyColumns; // eleven columns read-only, Enter moves to the next cell
        bool hidePret; // "pret" hidden (unless gDaNuVizualizarePret)
        bool reservations; // Cmd_C / NecCom follow-ups
        bool priceCheck; // FactCI / AVZ_C price check
    };

    static QString defaultStatement() {
        return QStringLiteral("select * from o_stoc_scad_oferta_stoc(:data_doc,:tip_doc,:nr_doc)");
    }
    static QString sameDayStatement() {
        return QStringLiteral("select * from o_stoc_scad_oferta_stoc_aceeasi_zi(:data_doc,:tip_doc,:nr_doc)");
    }

    // The preparing statement: one of the two texts above (kept for later callers).
    void setPrepareStatement(const QString& s);
    const QString& prepareStatement() const { return m_prepare; }

    Dataset& dsOferta_FIFO() { return *m_oferta; }
    Dataset& dsCerereOperare() { return *m_cerere; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    bool swda_nu_scadere_completa_stoc = false;
    bool swexistastoc = true;

    // Ok, as the operator presses it.
    void cxButton1Click();
    QPushButton* okButton() const { return m_ok; }
    // "NIR Rosu Negru": the lots whose lot code, expiry or detail was changed
    // in the offer entered again under the new data (a red and a black
    // receipt, the stock's quantity and value unchanged); the database's
    // message, or its refusal.
    void cxButton2Click();

protected:
    TOfertaStocFIFO(const QString& name, Variant v);
    // Prepares the offer for the document and shows the window non-modally;
    // returns at once. `reread` runs after the discharge.
    void prepareAndShow(const OfferDocument& doc, std::function<void()> reread);
    void FormShow() override;
    void FormClose() override;
    const Variant& variant() const { return m_v; }
    QString vFrmValue;

private:
    static DocumentKey checkedKey(const OfferDocument& doc);
    int lotCheck();
    int lineCheck();

    // Whether the discharge is followed by the receipt in the destination warehouse.
    bool receiptWanted();
    // Whether the offer is a reservation's (needs per internal order).
    bool reservation(const DocumentKey& k) const;

    Variant m_v;
    StockService m_svc;
    QString m_prepare = defaultStatement();
    std::function<void()> m_reread;
    Dataset* m_oferta = nullptr;
    Dataset* m_cerere = nullptr;
    Dataset* m_sum = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_hasReturn = false;
    bool m_sized = false; // sized to its columns at its first showing
    DocumentKey m_key;
    QString m_magazieDest;
    QDate m_receiptDate; // a reservation's receipt (needs per internal order)
    QString m_receiptNr;
};

// Older window (consumption vouchers, receipts, older invoice and note editors).
class TfrmOfertaStocFIFO : public TOfertaStocFIFO, public StockOfferWindow {
    Q_OBJECT
public:
    TfrmOfertaStocFIFO();
    void offerDocument(const OfferDocument& doc, bool sameDay, const QString& opener,
                       std::function<void()> reread) override;
    QString vFrm; // the calling window's name ("frmBonConsum", "frmAvz_C_UnDoc")
};

// Newer window (materials needs, newer invoice and note editors, client orders).
class TfrmOfertaStocFIFO_Pg : public TOfertaStocFIFO, public StockOfferWindow {
    Q_OBJECT
public:
    TfrmOfertaStocFIFO_Pg();
    void offerDocument(const OfferDocument& doc, bool sameDay, const QString& opener,
                       std::function<void()> reread) override;
};

} // namespace qir
