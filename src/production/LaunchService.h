#pragma once
// The statements of the production launches (TfrmLansare and its
// satellites) and the database functions they call, on the connection the
// launch windows work on (the session's conQIR). The functions' refusals
// are DbErrors with the operator's text (db/ERRORS.md). The windows keep
// only their grid queries.
#include "core/Value.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qir {

class Connection;

class LaunchService {
public:
    explicit LaunchService(Connection& c) : m_c(c) {}

    // The number of the next line of a launch (lans_prod.scv).
    int nextLineScv(const Value& launch);
    // The lines of the operated handover notes of the period whose article is
    // not a product, as "nr / scv: articol".
    QStringList handoverLinesWithoutProduct(const QDate& from, const QDate& to);
    // Their statement (period :d1..:d2), also the grid of the window that lists them.
    static QString handoverLinesWithoutProductSql();
    // o_productie_generare_din_np: a launch plan from those notes.
    void generateFromHandoverNotes(const QDate& from, const QDate& to, const QString& emitent, const QDateTime& launch);
    // Whether the launch has lines whose vouchers are not issued yet.
    bool hasLinesToIssue(const QDateTime& launch);
    // The products of those lines, in line order.
    QStringList productsToIssue(const QDateTime& launch);
    // o_productie_lansare: the consumption vouchers of those lines.
    void issueVouchers(const QDateTime& launch, const QString& emitent, bool collective, const QDate& voucherDate);
    // o_productie_genereaza_np: the launch's handover note, its number and date.
    struct HandoverNote {
        QString nr;
        QDate data;
    };
    HandoverNote generateHandoverNote(const QDateTime& launch, const Value& emitent, const Value& targetDate);
    // The products of the launches whose target date lies in the period, each once, in order.
    QStringList productsOfPeriod(const QDate& from, const QDate& to);

    // --- collective issue (TfrmEmitBCLans, TfrmEmitBTLans, TfrmEmitBCdinNP)
    // The target dates of the launches with lines whose vouchers are not issued, in order.
    QList<QDate> targetDatesWithoutVoucher();
    // o_productie_lansare_BC_cumulat_loc / o_productie_lansare_BT_cumulat_loc:
    // one consumption voucher (or transfer note) per place for the launches of the target date.
    enum class CollectiveKind { Consumption, Transfer };
    void issueCollective(CollectiveKind kind, const QDate& targetDate, const QString& emitent);
    // o_productie_lansare_bc_din_np: one consumption voucher from the handover
    // notes of the day (the function links the notes to it); its number.
    QString issueVoucherFromHandoverNotes(const QDate& day, const QString& emitent);

private:
    Connection& m_c;
};

} // namespace qir
