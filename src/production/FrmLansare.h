#pragma once
// Production launches: TfrmLansare edits the launch plans (lans) and their
// product lines (lans_prod), generates a plan from the operated handover
// notes of a period, issues the consumption vouchers of the lines not yet
// launched through the per-launch check (TfrmVerificareLansare, the gate of
// o_productie_lansare), prints the launch's voucher list and issues the
// launch's handover note. TfrmLansare_Cauta finds launches by target date;
// TfrmVerificareLansare_Perioada checks the structures of a period's launches.
// The satellites keep their own datasets: the launch window hands the check
// the launch it issues, and hears of the issued lines through the change
// notice; the search shows its own list and moves the launch window to the
// launch it shows.
#include "app/families/QueryWindow.h"
#include "app/families/SearchShowing.h"
#include "core/ChangeNotice.h"
#include "core/FieldBinder.h"
#include "core/Window.h"
#include "production/LaunchCheck.h"
#include <QDate>
#include <QDateTime>

class QDateEdit;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTreeWidget;

namespace qir {
namespace grid {
class GridWidget;
}

// What the per-launch check issues: the launch and how its vouchers are made.
struct LaunchIssue {
    QDateTime launch;
    bool collective = true;
    QDate voucherDate;
};

class TfrmLansare : public Form {
    Q_OBJECT
public:
    TfrmLansare();
    ~TfrmLansare() override;
    Dataset& dsLans() { return *m_lans; }
    Dataset& dsLans_Prod() { return *m_prod; }

    // The launches whose target date is from `from` on.
    void cauta(const QDate& from);
    // "Genereaza din NP": a plan from the operated handover notes of the period.
    void genereazaDinNP(const QDate& from, const QDate& to, const QDateTime& launch);
    // " Lanseaza BC": the check of the lines not yet launched, which issues the vouchers.
    void lanseazaBC();
    void listareBorderouBC();
    void lanseazaNP();
    // "Analiza Consumuri": the materials of the current launch (modal);
    // "Consumuri in perioada": the materials of the launches of a period.
    void analizaConsumuri();
    void consumuriInPerioada();

    bool collective() const;
    void setCollective(bool on);
    QDate voucherDate() const;
    void setVoucherDate(const QDate& d);
    QDateTime currentLaunch() const;
    // Moves the list to the launch (the search's current row); false when
    // the list does not show it.
    bool showLaunch(const QDateTime& launch);
    // "Verificare": the handover-note lines of the generation period without
    // a structure, in their window whatever they hold.
    void verificare();
    // The launch list's statement: the operator's work point only when he
    // has one and may not change it.
    QString launchesSql() const;
    QString counterText() const;
    // Leaving the line grid while its line is being edited: the focus goes
    // back to the grid, "Tastati Commit sau RollBack" is shown and false
    // returned; the edit stays pending. Leaving "DataEmitereNP:" while the
    // launch is being edited shows the same text. The window calls them when
    // the focus leaves.
    bool leaveLinesGrid();
    bool leaveDataEmitereNP();

protected:
    // Closing drops both lists: the search opens them again.
    void FormClose() override;

private:
    ChangeNotice::Id m_notice = 0;
    Dataset* m_lans = nullptr;
    Dataset* m_prod = nullptr;
    QDateEdit* m_npFrom = nullptr;
    QDateEdit* m_npTo = nullptr;
    QDateTimeEdit* m_launchAt = nullptr;
    QRadioButton* m_colectiv = nullptr;
    QRadioButton* m_individual = nullptr;
    QDateEdit* m_dataBC = nullptr;
    QLabel* m_counter = nullptr;
    FieldBinder* m_binder = nullptr;
    grid::GridWidget* m_gridProd = nullptr;
    QWidget* m_dataEmitereNP = nullptr;
};

// "Articole din Note de Predare  care nu sunt in tabela Produse:": the lines
// of the operated handover notes of a period whose article has no structure.
class TfrmProductie_VerifNpProdus : public TQueryWindow {
    Q_OBJECT
public:
    TfrmProductie_VerifNpProdus();
    // The lines of the period, shown (not modal).
    void showFor(const QDate& from, const QDate& to);
};

// The launches from a date on; the launch window follows the row. The first
// showing lists from today; shown again, the list is read again from the
// date the box holds, on the launch it was on.
class TfrmLansare_Cauta : public Form {
    Q_OBJECT
public:
    TfrmLansare_Cauta();
    void cauta();
    void setFrom(const QDate& d);
    Dataset& dsCauta() { return *m_ds; }
    // The filter box over the field chosen beside it ("data_lansare",
    // "eu_punct_lucru" or none): the rows whose field begins with the text.
    void applyFilter();
    QString counterText() const;

protected:
    void FormShow() override;

private:
    void updateCounter();
    Dataset* m_ds = nullptr;
    SearchShowing m_showing;
    QDateEdit* m_from = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QLineEdit* m_filter = nullptr;
    QComboBox* m_filterField = nullptr;
    QLabel* m_counterLabel = nullptr;
};

// The per-launch check: the tree of the lines not yet launched and the
// errors; "&Continua" issues the vouchers when there are none.
class TfrmVerificareLansare : public Form {
    Q_OBJECT
public:
    TfrmVerificareLansare();
    // The launch to check and issue (set before the window is shown).
    void openOn(const LaunchIssue& issue) { m_issue = issue; }
    void runCheck();
    void continua();
    QString memo() const;
    const production::LaunchCheckResult& result() const { return m_result; }

protected:
    void FormShow() override;

private:
    QTreeWidget* m_tree = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_erori = nullptr;
    LaunchIssue m_issue;
    production::LaunchCheckResult m_result;
};

// The per-period check: the structures of the products of the launches whose
// target date lies in the period, each product once; it also refuses what is
// not stockable. It only reports.
class TfrmVerificareLansare_Perioada : public Form {
    Q_OBJECT
public:
    TfrmVerificareLansare_Perioada();
    void setPeriod(const QDate& from, const QDate& to);
    void runCheck();
    QString memo() const;

protected:
    void FormShow() override;

private:
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_erori = nullptr;
};

} // namespace qir
