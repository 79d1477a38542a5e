#pragma once
// "Copiere" of the order editor: the current order copied into a new order
// of the date and number in the boxes (the editor proposes its own date and
// the numbering rule's next number); the database makes the copy
// (o_gen_generare_document_negru). A refusal is shown and the window stays.
#include "core/DocumentKey.h"
#include "core/Window.h"

class QDateEdit;
class QLineEdit;

namespace qir {

class TfrmCopiereComanda : public Form {
    Q_OBJECT
public:
    TfrmCopiereComanda();
    // The order to copy and the proposed date and number of the copy.
    void propose(const DocumentKey& source, const QDate& data, const QString& nr);
    QLineEdit* nrDoc() const { return m_nr; }
    QDateEdit* dataDoc() const { return m_data; }
    // "Genereaza": the new order's number, empty when refused.
    QString genereaza();

private:
    DocumentKey m_source;
    QLineEdit* m_nr = nullptr;
    QDateEdit* m_data = nullptr;
};

} // namespace qir
