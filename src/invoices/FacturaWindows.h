#pragma once
// The side windows of the client invoice: the lot views and the re-operation
// of one line, the earlier invoices of returned articles, the red copy's
// date and number, the storno links of a red invoice and the reductions of a
// black one, the due dates, and the invoice search with the e-mail log of a
// document.
#include "app/door/WindowContracts.h"
#include "app/door/WindowKeys.h"
#include "app/families/LotOffer.h"
#include "app/families/QueryWindow.h"
#include "app/families/SearchShowing.h"
#include "app/windows/FrmCopiereDocument.h"
#include "core/Dataset.h"
#include "core/Decimal.h"
#include "core/Window.h"
#include <QDate>
#include <QString>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace qir {
namespace grid {
class GridWidget;
}

// The stock of a document's articles per lot and expiry date in its source
// warehouse (read only, non-modal; the client order reaches it through its
// contract).
class TfrmOfertaStocCumulatPeLotDataExpirare : public TQueryWindow, public StockAvailabilityWindow {
    Q_OBJECT
public:
    TfrmOfertaStocCumulatPeLotDataExpirare();
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, const QString& magazieSursa);
    // Shown without waiting (re-read when already on screen).
    void showAvailability(const DocumentLineRef& doc, const QString& magazieSursa) override;
};

// Earlier operated invoices of the partner for the articles the invoice
// returns (negative quantities), grouped by article and price.
class TfrmVerificariReturFacturi : public TQueryWindow {
    Q_OBJECT
public:
    TfrmVerificariReturFacturi();
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, const QString& partener);
};

// One invoice line operated again on the lots the operator chooses: the
// session's rows of aoferta_stoc_pe_lot, the needed quantity typed per lot.
class TfrmReoperareInStocPozitieAvzC : public Form {
    Q_OBJECT
public:
    TfrmReoperareInStocPozitieAvzC();
    // Shown (again) on the line `scv` (of `articol`) of the document `doc`,
    // its lots taken from the warehouse `magazie`.
    void openOnLine(const QString& magazie, const DocumentKey& doc, int scv, const QString& articol);

    Dataset& dsOferta() { return *m_ds; }
    // "Operare Corectii"; false when refused or failed (shown).
    bool operareCorectii();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QString m_mag;
    DocumentKey m_doc;
    int m_scvLine = 0;
    QString m_articolLine;
    Dataset* m_ds = nullptr;
    LotOfferPanel m_panel;
};

// Date and number of a copied invoice ("0" and today proposed).
class TfrmClientFactCop : public TfrmCopiereDocument {
    Q_OBJECT
public:
    TfrmClientFactCop();

protected:
    explicit TfrmClientFactCop(const QString& name);
    void FormShow() override;
};

// Date and number of a copied export invoice: the source invoice's own
// proposed (the operator changes at least one of them).
class TfrmClientFactCopE : public TfrmClientFactCop {
    Q_OBJECT
public:
    TfrmClientFactCopE();
    // The values proposed when next shown.
    void propose(const QDate& dataDoc, const QString& nrDoc);

protected:
    void FormShow() override;

private:
    QDate m_data;
    QString m_nr;
};

// The partner's documents a red one may reduce: same kind and currency, not
// cancelled, with a rest above 0 (a picker).
class TfrmDoc_LookUp_pg : public TQueryWindow {
    Q_OBJECT
public:
    TfrmDoc_LookUp_pg();

protected:
    explicit TfrmDoc_LookUp_pg(QueryWindowSpec spec);
    // The documents the request's document (the red one) may reduce; the
    // picked row has data_doc, tip_doc, nr_doc and its rest.
    void applyPickParams(const PickParams& params) override;
};

// The older editors' look-up of the partner's other documents of the same
// kind and currency, not cancelled (whatever their rest), with their accounts
// and work point; the rest shown is the document's own.
class TfrmDoc_LookUp : public TfrmDoc_LookUp_pg {
    Q_OBJECT
public:
    TfrmDoc_LookUp();
};

// The storno links of a red document: the black documents it reduces.
class TfrmDoc_Dimin_pg : public Form {
    Q_OBJECT
public:
    TfrmDoc_Dimin_pg();
    // Shown modally on the red document `red` (its links, its rest); the
    // black documents are picked from `lookUp`.
    void showOn(const DocumentKey& red, KeyOf<PickList> lookUp = win::TfrmDoc_LookUp_pg);

    Dataset& dsDimin() { return *m_links; }
    Dataset& dsRosu() { return *m_red; }
    // The black document picked for the current link row (row put in edit,
    // its values proposed); false when not picked.
    bool pickBlackDocument();
    QString restText() const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    DocumentKey m_redKey;
    KeyOf<PickList> m_lookUp = win::TfrmDoc_LookUp_pg;
    void reread();
    // The link row in edit still on the black invoice it was stored on.
    static bool sameBlack(const Dataset& l);
    Dataset* m_links = nullptr;
    Dataset* m_red = nullptr;
    QLabel* m_rest = nullptr;
    QLineEdit* m_info = nullptr;
};

// The reductions of a black document (read only).
class TfrmDocDiminuate : public TQueryWindow {
    Q_OBJECT
public:
    TfrmDocDiminuate();
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);

};

// The components of a document line (doc_poz_component): number, article
// (its "..." picks from the articles and copies the unit too), detail, unit
// (its "..." picks from the units), quantity and warranty months.
class TfrmDoc_poz_component : public Form {
    Q_OBJECT
public:
    TfrmDoc_poz_component();
    void setLine(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv);
    Dataset& dsDoc_poz_component() { return *m_ds; }
    // The "..." of articol / um on the current row (the row put in edit first).
    bool pickArticol();
    bool pickUm();

protected:
    void FormShow() override;

private:
    // The list's chosen row copied into the current component (a new one
    // when there is none); false when nothing was chosen.
    Dataset* m_ds = nullptr;
};

// The due dates of a document; the footer sums the instalments.
class TfrmScadenta : public Form {
    Q_OBJECT
public:
    TfrmScadenta();
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
    Dataset& dsScadenta() { return *m_ds; }
    // The instalments' sum against the document's total; empty when they agree.
    QString verificare();

protected:
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
    QLabel* m_check = nullptr;
};

// The source lines an invoice line may come from (contract, order,
// delivery-note, advance or guarantee lines of the invoice's partner and
// currency, the invoice's own lines left out) with what is still to invoice
// of each (view_oferta_doc_initial, more than 0.01), newest first. Modal;
// "Query" re-reads the list. A pick list: the request's partner, currency
// (moneda), document (its own lines left out) and kinds of source lines
// (invoices::sourceLinesName; none: the last kinds listed).
class TfrmDoc_poz_din_initial : public Form, public PickList {
    Q_OBJECT
public:
    TfrmDoc_poz_din_initial();
    Dataset& dsDoc_poz_din_initial() { return *m_ds; }
    QString condition() const { return m_condition; }
    // "Query": re-run when open, else opened.
    void query();
    // The lines of the request, shown modally; the row chosen with "Ok".
    std::optional<PickedRow> pickRow(const PickParams& params) override;
    // What a line picked here fills of the invoice line: its key into the
    // line's *_initial, and its VAT rate and treatment, as a generation
    // copies them from its source lines (a credit is at the rate it credits).
    static QList<PickCopy> lineCopy();

protected:
    // One list of document lines of a partner: its names, its statement
    // (%1: the condition) and the condition it starts with.
    struct Variant {
        QString name, title, dataset, grid;
        const char* sql;
        QString condition;
    };
    explicit TfrmDoc_poz_din_initial(const Variant& v);
    Dataset& lines() { return *m_ds; }
    void done(int r) override;

private:
    // The list closed, its condition and parameters set; an empty condition
    // keeps the last one.
    void setSource(const QString& condition, const PickParams& params);
    Dataset* m_ds = nullptr;
    std::optional<PickedRow> m_chosen;
    QString m_condition;
    const char* m_sql;
};

// The partner's advance and guarantee lines (or its supplier-contract and
// client-order lines) on other documents of the invoice's kind and currency,
// newest first, for the origin of an export invoice line. Modal; "Query"
// re-reads the list.
class TfrmDoc_poz_din_avans : public TfrmDoc_poz_din_initial {
    Q_OBJECT
public:
    TfrmDoc_poz_din_avans();
    Dataset& dsDoc_poz_din_avans() { return lines(); }
};

// The e-mails sent with one document.
class TfrmDoc_email : public TQueryWindow {
    Q_OBJECT
public:
    TfrmDoc_email();
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
};

// The invoice search: the invoices of a date range (the operator's work
// point only, unless the operator may change it), filtered as typed, opened
// in the invoice editor.
class TfrmClientFacturiInterne_Cauta : public TQueryWindow {
    Q_OBJECT
public:
    TfrmClientFacturiInterne_Cauta();
    void setRange(const QDate& from, const QDate& to);
    QDate from() const;
    QDate to() const;
    // "Cauta": the list for the range.
    void cauta();
    // "Editeaza": the current invoice in the editor.
    void editeaza();
    // The information image: the e-mail log of the current invoice.
    void emailuri();
    // "ListareGlobala facturi emise pe calculator si  nelistate": every valid
    // invoice in lei of the range not listed yet printed with one template
    // and marked listed (FacturaListareGlobala.cpp). The number printed;
    // -1 when the operator or a check stopped it before printing.
    int listareGlobala();
    // Which editor "Editeaza" opens: the newer one (default) or, for the
    // search the older editor shows, the older one.
    void setOlderEditor(bool older) { m_older = older; }
    bool olderEditor() const { return m_older; }

protected:
    QString statement() const override;
    // The first showing reads the month to date; a showing again reads the
    // list again for the range the boxes hold.
    void FormShow() override;
    void FormClose() override;

private:
    // The list read for the range; with `keepRow` the open list is refreshed
    // and stays on its invoice when still listed ("Cauta" reads it anew).
    void read(bool keepRow);
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    SearchShowing m_showing;
    bool m_older = false;
};

// The older editor's multi-search: the invoices of a date range (the
// operator's work point only, unless the operator may change it); the older
// editor follows the current row. Shown again, it reads its list again for
// the operator's range, on the invoice it was on.
class TfrmClientFacturiInterne_CautaMulti : public TQueryWindow {
    Q_OBJECT
public:
    TfrmClientFacturiInterne_CautaMulti();

protected:
    QString statement() const override;
};

} // namespace qir
