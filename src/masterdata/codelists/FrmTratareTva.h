#pragma once
// VAT treatments with their exemption reason (VATEX) and superior treatment,
// the VATEX pick list of the central database, the split-VAT views of a
// client invoice and its discount dialog.
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"

class QLineEdit;

namespace qir {

class TfrmTipTratareTVA : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTipTratareTVA(QWidget* parent = nullptr);
};

class TfrmTipTratareTVAsup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTipTratareTVAsup(QWidget* parent = nullptr);

protected:
    void reopen() override; // read again at every showing
};

// The exemption codes of the central database. "Ok" keeps the row's code in
// vVatexCode (emptied at every showing); closing the window, any way,
// closes the central connection.
class TfrmVatexEU : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmVatexEU(QWidget* parent = nullptr);

protected:
    void reopen() override;
    void FormClose() override;
};

// The split-VAT remainder of one invoice, per VAT rate.
class TfrmSplitTVA : public TCodeListWindow, public SplitVatWindow {
    Q_OBJECT
public:
    explicit TfrmSplitTVA(QWidget* parent = nullptr);
    void showSplitVat(Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
                      const Value& dataIncepSplitTva) override;

protected:
    void FormClose() override;
};

// The payments of one invoice split between base and VAT.
class TfrmPlatiDetaliat_SplitTVA : public TCodeListWindow, public SplitVatWindow {
    Q_OBJECT
public:
    explicit TfrmPlatiDetaliat_SplitTVA(QWidget* parent = nullptr);
    void showSplitVat(Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
                      const Value& dataIncepSplitTva) override;

protected:
    void FormClose() override;
};

// The discount of a client invoice: initial percentage (read only) and the
// applied one.
class TfrmClientDiscount : public Form, public DiscountDialog {
    Q_OBJECT
public:
    explicit TfrmClientDiscount(QWidget* parent = nullptr);
    std::optional<Decimal> editDiscount(const Value& procInitial, const Value& procAplicat) override;
    QLineEdit* edInitial = nullptr;
    QLineEdit* edAplicat = nullptr;

protected:
    TfrmClientDiscount(const QString& name, QWidget* parent);
};

// The newer invoice editor's discount window: the same dialog under its own name.
class TfrmClientDiscount_pg : public TfrmClientDiscount {
    Q_OBJECT
public:
    explicit TfrmClientDiscount_pg(QWidget* parent = nullptr);
};

} // namespace qir
