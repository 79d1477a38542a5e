#pragma once
// Details hung on a client invoice and its read-only checks: the lines sold
// at a loss against their lots (listed before printing), the guarantee
// instalments and the guarantees blocked in an account, the subcontractors
// and their payments, the weights and volumes of the lines, the markup of
// every lot taken and the price-policy values of the lines.
#include "app/families/QueryWindow.h"
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Decimal.h"
#include "core/Window.h"
#include <QDate>
#include <QString>

class QLabel;
class QLineEdit;

namespace qir {
namespace grid {
class GridWidget;
}

// The VAT contained in a guarantee amount: amount x rate / (rate + 100),
// two decimals, halves to even.
Decimal guaranteeVat(const Decimal& amount, const Decimal& procTva);

// The guarantees of a document: its instalments (doc_scadenta_gar) and the
// guarantees blocked in an account (gar_in_cont); the document's total
// guarantee shown above them.
class TfrmGarantie : public Form {
    Q_OBJECT
public:
    TfrmGarantie();
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, const Value& valMonGar);
    Dataset& dsScadentaGar() { return *m_rate; }
    Dataset& dsGarInCont() { return *m_cont; }
    QString totalText() const;
    // The "..." of proc_tva: the VAT rates' list; true when one was chosen.
    bool pickProcTva();

protected:
    void FormShow() override;

private:
    Dataset* m_rate = nullptr;
    Dataset* m_cont = nullptr;
    QLineEdit* m_total = nullptr;
    bool m_computing = false;
};

// The subcontractors of a document and the payments scheduled to each, with
// the design and subcontracted parts of its value.
class TfrmDoc_Subcontractor : public Form {
    Q_OBJECT
public:
    TfrmDoc_Subcontractor();
    // The document and the issuer a new subcontractor row takes.
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, const Value& emitent);
    Dataset& dsSubcontractor() { return *m_sub; }
    Dataset& dsPlata() { return *m_plata; }
    Dataset& dsTotal() { return *m_total; }
    // The text of a totals label ("ValoareDoc", " Incasari ", "Rest ",
    // "Proiectare", "SubContractare").
    QString totalText(const QString& label) const;
    // The "..." of subcontractor: the partners' list ("furnizor").
    bool pickSubcontractor();

protected:
    void FormShow() override;

private:
    void readTotals();
    Dataset* m_sub = nullptr;
    Dataset* m_plata = nullptr;
    Dataset* m_total = nullptr;
    Value m_emitent;
    QHash<QString, QLabel*> m_labels;
};

// The weights and volumes of a document's lines (read only); the document
// given as texts, its date as "dd.MM.yyyy".
class TfrmDetaliiTransport : public TQueryWindow {
    Q_OBJECT
public:
    TfrmDetaliiTransport();
    QString data_doc, tip_doc, nr_doc;

protected:
    void beforeLoad() override;
};

// The markup of an invoice: every line with every lot it took (a line
// without lots once, at its whole quantity), the sale and stock values.
class TfrmAdaosFactCI : public TQueryWindow {
    Q_OBJECT
public:
    TfrmAdaosFactCI();
    void setDocument(const QDate& dataDoc, const QString& nrDoc);
};

// The price-policy values of the invoice's lines, and its applied discount.
class TfrmDiferentePoliticaPret : public TQueryWindow {
    Q_OBJECT
public:
    TfrmDiferentePoliticaPret();
    void setDocument(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);
};

// The reservation operation kinds (to_do_list_tip_op_rezervare) with their
// transport mode among the active ones; editable only by an operator who may
// change the work point. A pick list of the reservation to-do list.
class TfrmToDoListTipOpRezervare : public Form, public PickList {
    Q_OBJECT
public:
    TfrmToDoListTipOpRezervare();
    Dataset& dsTipOp() { return *m_ds; }
    Dataset& dsModTransport() { return *m_mod; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    void pressOk() { accept(); }
    // Shown modally; the row chosen with "Ok" (the parameters: none).
    std::optional<PickedRow> pickRow(const PickParams& params) override;

protected:
    void FormShow() override;
    void done(int r) override;

private:
    Dataset* m_ds = nullptr;
    Dataset* m_mod = nullptr;
    grid::GridWidget* m_grid = nullptr;
    std::optional<PickedRow> m_chosen;
};

} // namespace qir
