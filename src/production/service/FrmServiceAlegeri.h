#pragma once
// The small windows of the repair sheet's documents: the dialog that
// proposes the date and number of a voucher or receipt issued from the sheet,
// the pick lists of warranty certificates and of consumption vouchers not yet
// tied to a repair sheet, and the salvaged parts of a disassembled line.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include <QDate>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QVBoxLayout;

namespace qir {
namespace grid {
class GridWidget;
}

// "Data Doc" / "Nr Doc" of a document about to be issued; Ok accepts.
class TfrmEmitereDoc : public Form {
    Q_OBJECT
public:
    explicit TfrmEmitereDoc(QWidget* parent = nullptr);
    void propune(const QDate& dataDoc, const QString& nrDoc);
    QDate dataDoc() const;
    QString nrDoc() const;
    void setDataDoc(const QDate& d);
    void setNrDoc(const QString& nr);

private:
    QDateEdit* m_data = nullptr;
    QLineEdit* m_nr = nullptr;
};

// A read-only list shown modally; "Ok" accepts its current row.
class TServicePickList : public Form {
    Q_OBJECT
public:
    TServicePickList(const QString& name, const QString& caption, QWidget* parent);
    Dataset ds;
    bool pick() { return showModal() == QDialog::Accepted; }
    grid::GridWidget& gridWidget() { return *m_grid; }

protected:
    // Re-opens the list, an error shown with its text.
    void reopen();
    void addColumns(const QStringList& fields);
    QVBoxLayout* rootLayout() const { return m_root; }

private:
    QVBoxLayout* m_root = nullptr;
    grid::GridWidget* m_grid = nullptr;
};

// Warranty certificates no repair sheet is based on, or all of them.
class TfrmProdCertGarAlege : public TServicePickList {
    Q_OBJECT
public:
    explicit TfrmProdCertGarAlege(QWidget* parent = nullptr);
    // The certificate chosen: the list shown, "Ok" pressed on a row (empty otherwise).
    struct Certificate {
        Value dataDoc, tipDoc, nrDoc, titularContract, delegatNume, partener, transportNr;
    };
    std::optional<Certificate> chooseCertificate();
    QCheckBox* cbToate = nullptr; // "Toate Certificatele De Garantie"; kept between showings
    static QString sqlNefolosite();
    static QString sqlToate();

protected:
    void FormShow() override;
};

// Consumption vouchers of a period that no repair sheet generated or linked.
class TfrmProdRepAlegeBC : public TServicePickList {
    Q_OBJECT
public:
    explicit TfrmProdRepAlegeBC(QWidget* parent = nullptr);
    // The voucher the list's current row shows (empty: the period has none);
    // the list is closed after it is read.
    struct Voucher {
        Value dataDoc, tipDoc, nrDoc;
    };
    std::optional<Voucher> takeVoucher();
    QDateEdit* deDataIncep = nullptr;
    QDateEdit* deDataSf = nullptr;
    void cauta();
    static QString sql();

protected:
    void FormShow() override;
};

// The salvaged parts of one repair line: proposed by the disassembly, the
// real part chosen for each standard part, then received ("Emitere NIR").
// Closing drops the parts whose real part was never chosen.
class Tfrmdoc_poz_piese_recuperate : public Form {
    Q_OBJECT
public:
    explicit Tfrmdoc_poz_piese_recuperate(QWidget* parent = nullptr);
    Dataset dsdoc_poz_piese_recuperate;
    bool hasParts() const { return !dsdoc_poz_piese_recuperate.isEmpty(); }
    // The line the parts belong to, with its quantity.
    void setLine(const DocumentLineRef& line, const Value& cant);
    const DocumentLineRef& line() const { return m_line; }
    const Value& lineQuantity() const { return m_cant; }
    void refreshParts();
    // The "piesa_recuperata" button: the article list, the chosen article as the real part.
    bool alegePiesa();
    // "Emitere NIR": the receipt of the parts (no voucher); the answer shown.
    bool emitereNir();
    // "Cautare Reteta": the parts of an earlier disassembly in the group
    // chosen as recipe, then every part takes the line's quantity; true
    // when the recipe list was shown.
    bool cautareReteta();
    grid::GridWidget& gridWidget() { return *m_grid; }

protected:
    Tfrmdoc_poz_piese_recuperate(const QString& name, QWidget* parent);
    void FormShow() override;
    void FormClose() override;
    // The receipt's voucher of the product: taken from this warehouse when set.
    Value m_magazieBc;
    bool m_daNuBc = false;

private:
    DocumentLineRef m_line;
    Value m_cant;
    grid::GridWidget* m_grid = nullptr;
};

// The salvaged parts of one batch of the service stock (the batch's entry
// line): the whole balance disassembled, so every part's quantity becomes the
// balance on showing; "Emitere NIR" also issues the voucher that takes the
// product out of the batch's warehouse. The parts stay on closing.
class TfrmStoc_Piese_recuperate : public Tfrmdoc_poz_piese_recuperate {
    Q_OBJECT
public:
    explicit TfrmStoc_Piese_recuperate(QWidget* parent = nullptr);
    void setStockRow(const DocumentLineRef& batch, const QString& magazie, const Value& cantSold);

protected:
    void FormShow() override;
    void FormClose() override {}
};

} // namespace qir
