#pragma once
// The disassembly report (document kind PVD): TfrmPVD holds the header, the
// lines of products taken from the report's warehouse to be disassembled,
// the salvaged parts of the current line and the documents issued from it.
// The parts are proposed from earlier disassemblies or the group's recipe,
// completed by the operator (real part, good and defective quantities,
// warehouses), then received with the product's consumption voucher in one
// database call; the documents of a line are deleted together again.
// TfrmPVD_Cauta lists the reports from a date on in its own list; the report
// window shows the report chosen there.
#include "app/families/SearchShowing.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QDate>

class QComboBox;
class QDateEdit;

namespace qir {
class Dataset;
class FormGridButtons;

// cant_defecta of a salvaged part when it is saved: the line's quantity
// times the part's unit quantity less the good quantity; 0 without a unit
// quantity.
Value pvdCantDefecta(const Value& cantLinie, const Value& cantUnitara, const Value& cantRecuperata);

class TfrmPVD : public Form {
    Q_OBJECT
public:
    TfrmPVD();
    Dataset& dsDoc() { return *m_doc; }
    Dataset& dsDocPoz() { return *m_poz; }
    Dataset& dsPiese() { return *m_piese; }
    Dataset& dsDocEmise() { return *m_emise; }

    // Lists the reports from `from` on.
    void cauta(const QDate& from);
    // Moves to the report `key` (the search's choice), listing from its date
    // on when it is not listed; refused with "Tastati Commit sau RollBack.."
    // while the header, a line or a part is being edited. True when shown.
    bool showDocument(const DocumentKey& key);
    // The report shown; empty when none.
    DocumentKey currentDocument() const;
    void dezasamblareProdus();
    void generareBcNir();
    void stergereDocEmise();
    void stergerePozitii();
    // "Cautare Dezasamblari Anterioare": the recipe search for the current
    // line, then every part of the line takes the line's quantity.
    void cautareDezasamblariAnterioare();
    void listare();
    // The grids' "..." buttons: the line's lot from the report's warehouse
    // (article, its balance, unit); the part's real article; a part's
    // warehouse ("magazie_consum" or "magazie_defecte"). True when chosen.
    bool alegeLot();
    bool alegePiesa();
    bool alegeMagaziePiesa(const QString& field);

protected:
    void FormShow() override;

private:
    Dataset* m_doc = nullptr;
    Dataset* m_poz = nullptr;
    Dataset* m_piese = nullptr;
    Dataset* m_emise = nullptr;
    FormGridButtons* m_pozPickers = nullptr;
    FormGridButtons* m_piesePickers = nullptr;
    QComboBox* m_tipizat = nullptr;
    bool requireLineSaved();
};

// The disassembly reports from a date on; the report window follows the row.
// The first showing lists from today less the days the operator shows;
// shown again, the list is read again from the date the box holds, on the
// report it was on.
class TfrmPVD_Cauta : public Form {
    Q_OBJECT
public:
    TfrmPVD_Cauta();
    void setFrom(const QDate& d);
    // "cauta": the list read again from the date on.
    void cauta();
    // The list the grid shows; the report window follows its row.
    const Dataset& list() const { return *m_ds; }

protected:
    void FormShow() override;

private:
    QDateEdit* m_from = nullptr;
    Dataset* m_ds = nullptr;
    SearchShowing m_showing;
    bool m_quiet = false;
};

} // namespace qir
