#pragma once
// Currencies (`moneda`): the list, the currency pick list of the document
// windows (callers read `moneda`), and the import of the central bank's
// rates for the date in "Data Curs".
#include "app/families/CodeListWindow.h"
#include <QDate>
#include <functional>
#include <memory>

class QDateEdit;
class QPushButton;

namespace qir {

class BnrClient;

class TfrmMoneda : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmMoneda(QWidget* parent = nullptr);
    ~TfrmMoneda() override;

    // "Data Curs": empty (invalid date) when the operator cleared it.
    QDate dataCurs() const;
    void setDataCurs(const QDate& d);
    QDateEdit* dataCursEdit() const { return m_dataCurs; }

    // "PreluareCursBNR": the rates in force on the chosen date (the bank's
    // rates of that day, or of the last banking day before it), downloaded by
    // the client and stored in one transaction. Every outcome is told.
    void preluareCursBNR();
    // The hidden "PreluareCursBNR(old)": the file of the banking day before
    // the chosen date, stored as valid on the chosen date by the database.
    void preluareCursBNROld();
    // "Curs": the rates of the current currency, not modally.
    void showCurs();

    // The central bank's client (address and time-out from the settings).
    BnrClient& bnrClient() { return *m_client; }

protected:
    void FormShow() override;

private:
    QDate serverDate();
    void refreshCurs();
    // Runs one import step for the typed date (refused when empty) on the
    // rates' connection, with the date as shown to the operator: a failure
    // is shown and ends the command; a step that did its work (true) is
    // announced and refreshes an open rates window.
    void importRates(const std::function<bool(Connection&, const QDate&, const QString& shown)>& step);
    std::unique_ptr<BnrClient> m_client;
    QDateEdit* m_dataCurs = nullptr;
    QPushButton* m_btnPreluare = nullptr;
    QPushButton* m_btnPreluareOld = nullptr;
    QPushButton* m_btnCurs = nullptr;
};

} // namespace qir
