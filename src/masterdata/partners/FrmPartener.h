#pragma once
// The partner list (`partener`): the modal partner picker of every document
// and master-data window, and the hub that opens the partner card.
//
// Picker (app/door/Pick.h): `pick({win::TfrmPartener, {.role = "client"}})` shows
// the list modally (the role it is asked for in `lblSourceForm`); the chosen
// partner is the card's row, which "Ok" has just re-opened on the chosen row.
// Any other result leaves the caller's data as it was; in particular a
// failure to re-open the card's dataset closes it and answers nothing, never
// a stale row.
//
// The search runs on the server: the typed text at the start, in the middle
// or at the end of the column, over active, discontinued or all partners
// (ServerSearch: the text is bound, "%" and "_" are wildcards as typed, a
// backslash is plain).
#include "masterdata/cards/CardList.h"

namespace qir {

// Stare::Inactive is "Discontinued".
class TfrmPartener : public TMasterListWindow {
    Q_OBJECT
public:
    explicit TfrmPartener(QWidget* parent = nullptr);

    Dataset dsPartener;

    // The fiscal-code checks of the database (the card uses them).
    bool isValidCui(const QString& code);
    bool isValidCnp(const QString& code);

    // --- the search box, as the operator uses it -----------------------------
    void setSearch(const QString& text, const QString& column = QStringLiteral("partener"),
                   Potrivire mod = Potrivire::Inceput, Stare stare = Stare::Active);
    // Enter in the search text: the server search.
    void cauta() override;
    // The statement of a search (exposed for tests).
    static QString searchSql(const QString& column, Stare stare);
    // "Query": refresh, or open with the current statement.
    void query();
    // The local filter (typing in " Filtru ").
    void setFiltru(const QString& text) override;
    // "Ok" (TCardListWindow::pressOk) re-opens the card's dataset on the
    // current row; Accepted on success.
    // "Detaliu/Adaugare": opens the card on the current row, modally.
    void detaliuAdaugare();
    // "E&xportGrid" / "&Deschide"
    void exportGrid();
    void openExported();
    // " Meniu Alte Functiuni": the entries, by caption (each opens its window
    // for the current partner, or says that it is not available yet).
    void runAlteFunctiuni(const QString& caption) override;
    static QStringList alteFunctiuni();

    QLabel* lblSourceForm = nullptr;
    QLabel* lblSourceFormC = nullptr;
    QLabel* lblExportString = nullptr;
    QComboBox* cxComboBox_Partener = nullptr;
    QComboBox* cxComboBox_Cauta = nullptr;
    QLineEdit* cxTextEdit_CautaPartener = nullptr;
    QLineEdit* cxTextEdit_FiltruPartener = nullptr;
    QRadioButton* rbActiv = nullptr;
    QRadioButton* rbDiscontinued = nullptr;
    QRadioButton* rbToate = nullptr;

protected:
    void FormShow() override;
    void applyPickParams(const PickParams& params) override;

private:
    void buildWidgets();
    QPushButton* m_ok = nullptr;
    int m_filterId = 0;
};

} // namespace qir
