#pragma once
// Stock documents issued for production in one step, each by one database
// function: TfrmEmitBCLans and TfrmEmitBTLans issue the consumption (or
// transfer) vouchers of every launch of one target date, cumulated per
// location of the products, from the operator's default warehouse;
// TfrmEmitBCdinNP issues one voucher for the materials of a day's handover
// notes and links those notes to it.
#include "core/Window.h"
#include <QDate>

class QDateEdit;
class QLabel;
class QListWidget;

namespace qir {

class TfrmEmitLans : public Form {
    Q_OBJECT
public:
    // The target dates of launches that still have lines without a voucher.
    QStringList dates() const;
    // Selects the rows of the given dates (tests and the operator's choice).
    void selectDates(const QList<QDate>& dates);
    // OK: issues the vouchers of the one selected date; the window closes.
    void ok();

protected:
    TfrmEmitLans(const QString& name, const QString& title, const QString& kind, const QString& listLabel);
    void FormShow() override;

private:
    QString m_kind; // "BC" or "BT"
    QListWidget* m_list = nullptr;
};

class TfrmEmitBCLans : public TfrmEmitLans {
    Q_OBJECT
public:
    TfrmEmitBCLans();
};

class TfrmEmitBTLans : public TfrmEmitLans {
    Q_OBJECT
public:
    TfrmEmitBTLans();
};

class TfrmEmitBCdinNP : public Form {
    Q_OBJECT
public:
    TfrmEmitBCdinNP();
    void setDate(const QDate& d);
    // OK: the voucher of the day's handover notes; returns its number.
    QString ok();

protected:
    void FormShow() override;

private:
    QDateEdit* m_date = nullptr;
};

} // namespace qir
