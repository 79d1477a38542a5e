#pragma once
// The scans of a goods receipt, beside its editor:
//  - "frmValidareScaner_PAD": a portable-scanner file (one row per scan:
//    invoice number, expiry date, bar code, quantity, scan time, file name)
//    staged in the session and checked against the note
//    (o_verificare_import_pad); the differences in
//    "frmValidareScaner_PAD_Diferente";
//  - "frmDocScripticFaptic": the note found by its bar code, its lines
//    (book) against the inventory count by bar code (it_gen_inventar);
//  - "frmReceptieDepozitExternalizat": the note's stockable lines as the
//    outsourced warehouse receives them, exported to a file.
// Each is handed the note by the editor through a typed call.
#include "app/door/WindowContracts.h"
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace qir {

namespace grid {
class GridWidget;
}

class TfrmValidareScaner_PAD : public Form, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmValidareScaner_PAD();
    // Shown (without waiting) for the note.
    void showOn(const DocumentKey& nir);
    // The document checked (a goods receipt or an invoice), not shown: the
    // caller shows the window.
    void openOn(const DocumentLineRef& ref) override;
    // "Preia Fisier PAD": the file chosen by the operator, staged.
    void preiaFisierPad();
    // The staging of one file (a workbook, or a scanner's text file with its
    // cells separated by ';', TAB or ',', a cell in double quotes holding the
    // separator); the number of rows staged. A file with a bad line is
    // refused naming the line, and the file staged before stays.
    long long loadFile(const QString& path);
    // "Verificare ": the note against the staged file.
    void verificare();
    const DocumentKey& nir() const { return m_nir; }

    // The rows of a scanner's text file.
    static QList<QStringList> readTextFile(const QString& path);

private:
    DocumentKey m_nir;
    QLineEdit* m_key[3] = {nullptr, nullptr, nullptr};
    QLabel* m_file = nullptr;
};

class TfrmValidareScaner_PAD_Diferente : public Form {
    Q_OBJECT
public:
    TfrmValidareScaner_PAD_Diferente();
    Dataset& dsAverifFinal() { return *m_ds; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    Dataset* m_ds = nullptr;
};

class TfrmDocScripticFaptic : public Form {
    Q_OBJECT
public:
    TfrmDocScripticFaptic();
    // Shown (without waiting) on the document with this bar code (its digits:
    // up to 20, beyond a 64-bit integer); refused when there is none, the
    // window going on showing the document it showed.
    void showOnBarcode(const QString& codBareDoc);
    Dataset& dsDoc() { return *m_doc; }
    Dataset& dsFaptic() { return *m_faptic; }
    Dataset& dsScriptic() { return *m_scriptic; }
    Dataset& dsScripticFaptic() { return *m_dif; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    void FormClose() override;

private:
    void reopen();
    QString m_cod;
    Dataset* m_doc = nullptr;
    Dataset* m_faptic = nullptr;
    Dataset* m_scriptic = nullptr;
    Dataset* m_dif = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_fields[7] = {};
};

class TfrmReceptieDepozitExternalizat : public Form {
    Q_OBJECT
public:
    TfrmReceptieDepozitExternalizat();
    // Shown (without waiting) on the note's stockable lines.
    void showOn(const DocumentKey& nir);
    Dataset& dsPozitii() { return *m_ds; }
    grid::GridWidget& grid() { return *m_grid; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    DocumentKey m_nir;
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
