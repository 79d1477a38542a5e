#pragma once
// The choice of the source documents of an invoice's lines: TfrmDoc_sursa
// (several, ticked in the column "selectat") and TfrmAnalizaAVZ_C (one
// delivery note). Both list the rows of a query with the key columns
// data_doc, tip_doc, nr_doc; the invoice editor reads the chosen keys.
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <QList>
#include <QStringList>

class QTableWidget;

namespace qir {

class Result;

class TfrmDoc_sursa : public Form {
    Q_OBJECT
public:
    TfrmDoc_sursa();
    // The rows of the list (the query's columns that the window shows), none ticked.
    void setRows(const Result& r);
    int rowCount() const;
    DocumentKey keyAt(int row) const;
    // Ticks or clears a row (the operator's click in "selectat").
    void setSelected(int row, bool on);
    // The ticked rows' keys in the order of the list.
    QList<DocumentKey> selected() const;

protected:
    explicit TfrmDoc_sursa(const QString& name, bool single);
    void FormShow() override;

private:
    QTableWidget* m_grid = nullptr;
    QList<DocumentKey> m_keys;
    bool m_single = false;
};

// One delivery note of the partner: the current row is the choice ("OK").
class TfrmAnalizaAVZ_C : public TfrmDoc_sursa {
    Q_OBJECT
public:
    TfrmAnalizaAVZ_C();
};

} // namespace qir
