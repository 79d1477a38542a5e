#pragma once
// The credit position of a client for one document, computed by the
// database (o_gen_sold_creditare: the amount over the client's credit limit,
// the days over its allowed delay, the limit and the allowed delay), and
// through "Detaliere" the client's open documents
// (view_doc_com_rest_curent). The order, delivery-note and invoice editors
// show the summary for their document and client without waiting
// ("LimitaCreditare", "Limita Creditare": app/door/CreditInformationWindow.h).
#include "app/door/CreditInformationWindow.h"
#include "orders/OrderKeyGrid.h"
#include "core/DocumentKey.h"
#include <QDateTime>

class QLineEdit;

namespace qir {

class TfrmInformatiiCreditareDetaliere : public TOrderKeyGrid {
    Q_OBJECT
public:
    TfrmInformatiiCreditareDetaliere();
    QString paramClient;

protected:
    void FormShow() override;
};

class TfrmInformatiiCreditare : public Form, public CreditInformationWindow {
    Q_OBJECT
public:
    TfrmInformatiiCreditare();
    // Shown without waiting for the document and its client (re-read when
    // it is already showing another document).
    void showCredit(const DocumentKey& doc, const QString& client) override;

    Dataset& figures() { return *m_ds; }
    QString title() const;
    // "Detaliere": the client's open documents, modally.
    void detaliere();

protected:
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
    class QLabel* m_title = nullptr;
    QLineEdit *m_data = nullptr, *m_tip = nullptr, *m_nr = nullptr;
    DocumentKey m_doc;
    QString m_client;
};

} // namespace qir
