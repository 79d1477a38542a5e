#pragma once
// The statements of the goods-receipt windows (the editor TfrmNIR, its label
// lists and the retail-price window) other than their grid queries, on the
// connection the calling window works on. Refusals of the database functions
// are DbErrors with the operator's text (db/ERRORS.md).
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qir {

class Connection;

class ReceiptService {
public:
    explicit ReceiptService(Connection& c) : m_c(c) {}

    // --- labels and retail prices ------------------------------------------
    // The label source of a receipt (o_stoc_listare_cod_bare_din_doc), its
    // columns in the order of labelSourceColumns().
    static const QStringList& labelSourceColumns();
    std::vector<std::vector<Value>> labelSource(const DocumentKey& k, const QString& workPoint);
    // Whether a work point keeps its own price policy
    // (eu_punct_lucru.da_nu_pret_pe_punct_lucru; an empty value is false).
    // None when the look-up fails: the work point is unknown or the
    // statement fails.
    std::optional<bool> workPointOwnPricePolicy(const QString& workPoint);
    // The session's label lists that the report server prints from, rebuilt
    // for a receipt (o_stoc_eticheta_list_refa, o_stoc_codbare_list_refa):
    // the rows made. multiplyBarcodes: o_multipl_poz_nir_cb, the rows to
    // print. tickList: every row of the session's list (eticheta_list or
    // codbare_list) ticked or unticked.
    enum class LabelList { Labels, Barcodes };
    int rebuildList(LabelList list, const DocumentKey& k, const QString& workPoint);
    int multiplyBarcodes(const DocumentKey& k);
    void tickList(LabelList list, bool on);
    // The key under which this connection's session keeps its rows.
    QString sessionKey();
    // The report server's label templates (r_java_service of the templates
    // of kind "EtichetaArt" that have one), by template code, highest first.
    QStringList labelTemplates();

    // An article's sale price in lei and VAT rate (none: no such article).
    struct ArticlePrice {
        QString articol, emitent;
        Value pretVanzLei; // null when the catalogue has none
        Decimal procTva;
    };
    std::optional<ArticlePrice> articlePrice(const QString& articol);
    // The preferred markup and the shelf-price tolerance of the article's
    // price group, in percent (NULL as 0; both 0 without a group).
    struct PriceGroupMarkup {
        Decimal preferred, tolerance;
    };
    PriceGroupMarkup priceGroupMarkup(const QString& articol);
    // Writes the article's sale price in lei; with an operator, also the
    // catalogue row's operator. Returns false when the article does not exist.
    bool setSalePrice(const QString& articol, const Decimal& price, const std::optional<QString>& emitent);

    // --- the editor ----------------------------------------------------------
    // o_nir_recalculare_pozitie: a line's cost shares and price after its
    // quantity changed from `oldQty` to `newQty`.
    void rescaleLine(const DocumentKey& k, const Value& scv, const Value& oldQty, const Value& newQty);
    // The catalogue values a receipt line takes from an article found by its
    // code (cod_art): article, entry price, unit, VAT, purchase accounts.
    struct ArticleByCode {
        Value articol, pretIntrareLei, um, procTva, contsCump, contaCump;
    };
    std::optional<ArticleByCode> articleByCode(const QString& codArt);
    // Every line of the receipt deleted (their cost shares go with them).
    void deleteLines(const DocumentKey& k);
    // "Anulare generare NIR": the generated lines, then the links to the
    // sources they came from, in one transaction (a link is kept while a
    // line still comes from its source).
    void cancelGeneration(const DocumentKey& k);
    // o_gen_nir_din_doc_creare: lines from the associated sources, with
    // their cost shares; whether any were generated.
    bool generateFromSources(const DocumentKey& k, const QString& operatorName);
    // o_gen_nir_din_doc_sursa: lines from one source document.
    void generateFromOneSource(const DocumentKey& k, const DocumentKey& source);
    // o_gen_calc_nr_doc: the next number of a kind in a warehouse.
    QString nextNumber(const QString& tipDoc, const QString& emitent, const Value& magazie, const QDate& data);
    // o_gen_generare_bc: the consumption voucher of an operated receipt,
    // operated in stock.
    struct VoucherOfReceipt {
        DocumentKey receipt;
        Value nrDoc, magazie, comInt, loc, euPunctLucru;
        QString emitent;
    };
    void generateConsumptionVoucher(const VoucherOfReceipt& v);
    // o_gen_generare_bt: the transfer note of the receipt's remaining lots
    // into the warehouse `magazieDest` with the transfer account, operated;
    // the note's number.
    struct TransferOfReceipt {
        DocumentKey receipt;
        QDate dataDoc;
        Value nrDoc, magazieDest, comInt, loc, euPunctLucru, contS, contA;
        QString emitent;
    };
    QString generateTransferNote(const TransferOfReceipt& t);
    // temp_NIR_BT of the session (re-created): the receipt's warehouses with
    // the transfer note already issued to each, if any.
    void stageTransferNotes(const DocumentKey& k);
    // o_stoc_generare_bt_din_nir: the transfer note to one warehouse of
    // temp_NIR_BT; then the issued notes are shown on their rows.
    bool generateTransferNote(const Value& magazieDest, const QString& emitent);
    void markIssuedTransferNotes();
    // o_fact_copiere_doc_rosu_negru: a black or red copy of a receipt.
    void copyReceipt(const DocumentKey& copy, const DocumentKey& source, const QString& emitent,
                     const Value& euPunctLucru, bool red);
    // o_transformare_nir, o_actualizare_PLivrare.
    void transformUnits(const DocumentKey& k);
    void updateDeliveryPrices(const DocumentKey& k);
    // The reception commission of the warehouse's latest receipt copied to
    // this one.
    void copyLatestCommission(const DocumentKey& k, const Value& magazie);

    // --- later decreases ------------------------------------------------------
    // o_nir_anulare_scaderi_ulterioare: the stock operations of the documents
    // that took the note's goods (directly or through the receipts made from
    // them) cancelled, then those receipts' and the note's own operation and
    // lines; all or nothing. With `shown` (the documents the operator was
    // shown), refused when the documents involved are no longer exactly
    // those. The counts of documents whose operation went.
    struct LaterDecreasesUndone {
        int indirect = 0, direct = 0, receipts = 0;
    };
    LaterDecreasesUndone undoLaterDecreases(const DocumentKey& k, const QString& emitent,
                                            const std::optional<QList<DocumentKey>>& shown = std::nullopt);

    // --- scans ------------------------------------------------------------------
    // The session's temp_validare_pad made anew from a scanner file's rows:
    // row r's first `columns` cells into the table's columns in order (an
    // empty cell is NULL), with its number in the file. Rows entirely empty
    // are left out. The number of rows staged. A file without any scan, or
    // with a scan without bar code or a quantity missing or not a number, is
    // refused naming its line (o_verificare_pad_randuri), and the file staged
    // before stays as it was.
    static const QStringList& scannerColumns();
    long long stageScannerFile(const QList<QStringList>& rows, int columns);
    // o_verificare_import_pad: true when the staged file matches the note;
    // otherwise the differences are in the session's averif_final.
    bool checkScannerFile(const DocumentKey& k);

private:
    Connection& m_c;
};

} // namespace qir
