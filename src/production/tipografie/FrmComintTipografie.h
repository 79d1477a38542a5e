#pragma once
// Printing-house orders ("Comanda tipografie").
//
// TfrmComintTipografie shows one order at a time: the header (`com_int`,
// dsComInt) and its print data (`com_int_tipografie`, dsComIntTipografie,
// with what the title's card says of it). An order is created numbered in
// the ComTip series, filled from the pick lists, validated by the editor,
// the chief editor (who sends it into the printing house's database) and the
// supervisor, each validation e-mailed (TipografieEmail); the role check
// (TipografieReguli) sets what the operator may use. The search window
// TfrmComIntTipografie_Cauta lists the orders of a period by role and loads
// the chosen one. The seven pick lists are code lists.
#include "app/families/CodeListWindow.h"
#include "app/families/SearchShowing.h"
#include "core/Window.h"
#include "production/tipografie/TipografieReguli.h"
#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qir {
class FieldBinder;
namespace grid {
class GridWidget;
}

class TfrmComintTipografie : public Form {
    Q_OBJECT
public:
    TfrmComintTipografie();

    Dataset* dsComInt = nullptr;
    Dataset* dsComIntTipografie = nullptr;

    // The order of a code (from the search window), or none.
    void showOrder(const QString& comInt);
    QString currentOrder() const;
    // The header navigator's Insert: a new numbered order, its print data in insert.
    void comandaNoua();
    // The print data's Post / Cancel.
    void salveaza();
    void renunta();
    // Refuses ("Tastati Comit sau RollBack..") while the header or the print data is being edited.
    void VerificareStareDs();
    // What the operator may use on the current order.
    void VerificareRolWin();
    const DrepturiComandaTipografie& drepturi() const { return m_drepturi; }
    bool validareEnabled(ValidareTipografie v) const;

    void validareRedactor();
    void validareRedactorSef();
    void validareSupervisor();
    // Stamps and copies the order (chief editor, supervisor); false after a
    // failure, which the operator was shown.
    bool TrimiteComTipInAltaBazaDeDate();
    void TrimiteEmail();
    void print();
    void stergereComanda();
    void vizualizareComenziTipar();

    // The look-ups: the title (the article list), then the six lists.
    bool alegeTitlu();
    bool alege(const QString& field);

    // The editors of the print data, by field (tests type into them).
    QWidget* editorOf(const QString& field) const;

protected:
    void FormShow() override;

private:
    void build();
    void afterScroll();
    StareComandaTipografie stare() const;
    QString rolWin() const;
    void refreshDetail();
    // A validation that copies the order to the print shop's database, then
    // the mail when the order carries the validation's date (`stamp`).
    void validareCuTransfer(ValidareTipografie v, const char* stamp);

    FieldBinder* m_hdr = nullptr;
    FieldBinder* m_bind = nullptr;
    DrepturiComandaTipografie m_drepturi;
    QLabel* m_rol = nullptr;
    QPushButton* m_btnRed = nullptr;
    QPushButton* m_btnSef = nullptr;
    QPushButton* m_btnSup = nullptr;
    QPushButton* m_btnTitlu = nullptr;
    QPushButton* m_btnSterge = nullptr;
    QPushButton* m_btnInsert = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QCheckBox* m_lucrareNoua = nullptr;
    QCheckBox* m_bn = nullptr;
};

// The orders of a period, by the operator's role.
class TfrmComIntTipografie_Cauta : public Form {
    Q_OBJECT
public:
    TfrmComIntTipografie_Cauta();
    Dataset* dsComIntTipografie = nullptr;
    QDateEdit* DataInceput = nullptr;
    QDateEdit* DataSfarsit = nullptr;
    // Chooses the list's query by role and opens it (other roles: only on
    // the databases "morvan" and "velmora", else the list stays as it was).
    void OpenDsRolWin();
    // "Cauta": the period written, the list reopened.
    void cauta();
    // Shown with its list closed: the operator chooses the period, then
    // "Cauta"; once searched, shown again it reads its list again for the
    // period the boxes hold (an end left on the day of the last showing
    // moves to today), on the order it was on.
    void showWithoutList();
    // When shown with its list open: the list read again, on `comInt` when given.
    void showChanges(const QString& comInt = {});
    // The filter box: field "articol" or "redactor", text typed.
    void setFilter(const QString& field, const QString& text);
    // The period row of the operator.
    void scriePerioada(const QDate& from, const QDate& to);

protected:
    void FormShow() override;

private:
    QComboBox* m_field = nullptr;
    QLineEdit* m_text = nullptr;
    SearchShowing m_showing;
    bool m_searched = false; // "Cauta" read the list
};

// The pick lists of the print data.
class TfrmFormatCarte : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFormatCarte(QWidget* parent = nullptr);
};
class TfrmTipHartie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTipHartie(QWidget* parent = nullptr);
};
class TfrmTipCoperta : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTipCoperta(QWidget* parent = nullptr);
};
class TfrmSemnareCoperta : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmSemnareCoperta(QWidget* parent = nullptr);
};
class TfrmTipFinisare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTipFinisare(QWidget* parent = nullptr);
};
class TfrmTehnoredactor : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTehnoredactor(QWidget* parent = nullptr);
};
class TfrmCautareRedactor : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCautareRedactor(QWidget* parent = nullptr);
};

} // namespace qir
