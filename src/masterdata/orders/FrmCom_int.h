#pragma once
// Internal orders (`com_int`): the list and editor that the menu opens
// ("Comenzi interne", non-modal) and the modal pick list of every window that
// books on an order; below it, the superior-order picker, the order groups
// and the client contracts' pick list.
//
// Picker (app/door/Pick.h): `pick({win::TfrmCom_int})` answers the row chosen
// with "Ok" (`com_int`, often `loc`, sometimes `partener`). The list is not reloaded between uses: it shows the result of
// the last search. "Ok" while no search has loaded the list runs the search
// (open orders by default) and keeps the window open, so the operator chooses
// from what he sees; "Ok" over an empty list answers Cancel. A caller never
// gets Accepted over a closed or empty dataset.
//
// The search runs on the server: lower(<field>) like the typed text at the
// start, in the middle or at the end of the field, over open or all orders.
// The field must be one of the window's own search fields (anything else is
// refused); the text and the accounting close date are bound values. An order
// is open when `data_sf` is null or not before the close date (no close date:
// every order is open).
#include "app/families/ServerSearch.h"
#include "app/families/CodeListWindow.h"
#include "core/grid/GridFwd.h"
#include <QDate>

class QRadioButton;

namespace qir {

// The search box of the order lists: field, position, text, and the choice
// "Toate comenzile" / "Comenzile deschise".
class ComIntSearch : public QObject {
    Q_OBJECT
public:
    using Potrivire = ServerSearch::Potrivire;

    ComIntSearch(QStringList fields, QWidget* parent);
    QWidget* widget() const { return m_box; }

    QComboBox* cbCamp = nullptr; // field selector (editable)
    QComboBox* cbPozitie = nullptr; // "Inceput", "Mijloc", "Sfarsit"
    QLineEdit* edCauta = nullptr;
    QPushButton* btnCauta = nullptr;
    QRadioButton* rbToate = nullptr;
    QRadioButton* rbDeschise = nullptr;

    const QStringList& fields() const { return m_fields; }
    // As the operator fills the box.
    void set(const QString& text, const QString& field = QStringLiteral("com_int"), Potrivire p = Potrivire::Inceput,
             bool doarDeschise = true);
    bool doarDeschise() const;

    // The statement of a search over `columns` of com_int; `field` must be one
    // of `allowed` (otherwise UserError). Parameters :pattern and, for open
    // orders, :data_co.
    static QString searchSql(const QString& columns, const QString& field, const QStringList& allowed,
                             bool doarDeschise);
    // The close date bound for the open-order rule: the accounting close
    // date, or the zero date when none is set.
    static QDate closeDate(const QDate& dataCO);
    // Closes `ds`, sets its statement and parameters from the box and opens it.
    void run(Dataset& ds, const QString& columns, const QDate& dataCO);

signals:
    void searchRequested();

private:
    QStringList m_fields;
    QWidget* m_box = nullptr;
};

// An order list searched with ComIntSearch over `fields`: it keeps the
// result of the last search between uses; "Ok" before any search runs it and
// stays open, "Ok" over an empty list answers Cancel.
class TComIntSearchWindow : public TCodeListWindow {
    Q_OBJECT
public:
    ComIntSearch* search() const { return m_search; }
    // "Cauta" (also Enter in the text and a click on the state choice).
    virtual void cauta() = 0;
    void done(int r) override;
    // Its list holds the last search only, not every order: a value typed
    // into a box of its "..." is not looked up in it (the box keeps the text).
    bool answersTypedValues() const override { return false; }

protected:
    TComIntSearchWindow(CodeListSpec spec, QStringList fields, QWidget* parent);
    void reopen() override {}
    void FormShow() override;

    ComIntSearch* m_search = nullptr;
};

class TfrmCom_int : public TComIntSearchWindow {
    Q_OBJECT
public:
    explicit TfrmCom_int(QWidget* parent = nullptr);

    Dataset& dsCom_int() { return ds(); }
    Dataset dsToDoListModTransport;

    void cauta() override;
    // "Corectii Destinatii".
    void corectiiDestinatii();
    // "ToDoList AgTurismRezervare".
    void toDoList();
    // "Salvare/Restaurare Mod Prezentare Grid".
    void modPrezentareGrid();
    // "ImportCurseAvioane".
    void importCurseAvioane();
    // The "..." of the partner column (the partner list in the role "client").
    bool pickPartener();
};

// The grid of the order list's plain windows (the destination corrections,
// a reservation's to-do list): named `name`, over `ds`, its columns in the
// order given, each with its caption, read-only or not, and width.
struct OrderGridColumn {
    const char* field;
    const char* caption;
    bool readOnly;
    int width;
};
grid::GridWidget* orderGrid(QWidget* parent, const QString& name, Dataset& ds, const QList<OrderGridColumn>& columns);

// ---------------------------------------------------------------- the superior-order picker

// The superior-order picker: internal orders (`com_int`, `den_comanda`),
// read-only, searched like the order list (by code or name, open or all
// orders). The caller copies `com_int` into `com_int_sup` on "Ok".
class TfrmCom_int_sup : public TComIntSearchWindow {
    Q_OBJECT
public:
    explicit TfrmCom_int_sup(QWidget* parent = nullptr);
    void cauta() override;
};

// ---------------------------------------------------------------- groups of internal orders

// Groups of internal orders (`gr_com_int`): editor and pick list; the caller
// copies `gr_com_int` into the order on "Ok".
class TfrmGr_com_int : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_com_int(QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- client contracts

// Pick list of client contracts (documents `Contr_C`). Callers copy
// `data_doc`, `tip_doc`, `nr_doc` into a line's initial-document columns.
class TfrmContract : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmContract(QWidget* parent = nullptr);
};

} // namespace qir
