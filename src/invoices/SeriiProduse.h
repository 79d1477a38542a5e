#pragma once
// The serial numbers given out with an exit line (an invoice's, a
// consumption voucher's): TfrmSeriiProduse lists the line's units and frees
// one ("Sterge Asociere"); TfrmAsociereSerialNo ("Asociere SN") offers the
// article's free units that came in on receipts operated in stock and ties
// the ticked ones to the line ("Accepta"), all or none, through the database
// (db/invoices/47_serial_no_iesire.sql).
#include "app/door/WindowContracts.h"
#include "core/Window.h"
#include <QList>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace qir {

class Dataset;

class TfrmSeriiProduse : public Form, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmSeriiProduse();
    // The exit line (its article and key) whose units the list shows.
    void openOn(const DocumentLineRef& ref) override;
    const DocumentLineRef& line() const { return m_line; }
    Dataset& dsSerial_No() { return *m_ds; }
    void stergeAsociere(); // "Sterge Asociere": the current unit free again
    void asociereSN(); // "Asociere SN": the choice window, modally
    void requery();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    Dataset* m_ds = nullptr;
    DocumentLineRef m_line;
};

class TfrmAsociereSerialNo : public Form {
    Q_OBJECT
public:
    TfrmAsociereSerialNo();
    // The line the ticked units go to (TfrmSeriiProduse's).
    void setLine(const DocumentLineRef& line) { m_line = line; }
    int rowCount() const;
    QString serialAt(int row) const;
    void setChosen(int row, bool on); // the operator's tick in "Alege"
    // "Filtru": rows whose column (serial_no, articol, lot, data_expirare)
    // begins with the trimmed text; an empty text shows every row.
    void setFilter(const QString& column, const QString& text);
    bool isRowShown(int row) const;
    void accepta(); // "Accepta": the ticked units tied to the line, then OK

protected:
    void FormShow() override;

private:
    void applyFilter();
    QTableWidget* m_grid = nullptr;
    QComboBox* m_column = nullptr;
    QLineEdit* m_filter = nullptr;
    DocumentLineRef m_line;
};

} // namespace qir
