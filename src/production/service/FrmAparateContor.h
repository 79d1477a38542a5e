#pragma once
// Metered devices: TfrmAparateContor shows one device (a cost-tracking
// object of type "Aparate cu contor" placed at a client), its readings
// spiral by spiral and the article lines of the current reading; from the
// readings it issues the consumption vouchers (one per reading without one)
// and the client invoice of the first reading without one, each by one
// database call that also marks the reading, and prepares new readings by
// copying the lines of the spiral's previous reading. TfrmAparateContorCauta
// lists the devices in its own list and moves the device window with
// showDevice; TfrmNrDoc asks the date and number of the invoice.
#include "app/door/Pick.h"
#include "core/Window.h"
#include <QDate>

class QDateEdit;
class QLineEdit;

namespace qir {
class Dataset;
class FormGridButtons;

class TfrmAparateContor : public Form {
    Q_OBJECT
public:
    TfrmAparateContor();
    Dataset& dsObiect() { return *m_obiect; }
    Dataset& dsCitiri() { return *m_citiri; }
    Dataset& dsArticole() { return *m_det; }

    // "Generare Bon Consum": returns the vouchers issued.
    int generareBonConsum();
    // "Generare Factura": proposes the first reading without an invoice in TfrmNrDoc.
    void generareFactura();
    // "Generare Articole Citire Noua ": returns the readings that got lines.
    int generareArticoleCitireNoua();
    // The device's look-up buttons, by caption ("Gestiune", "Client",
    // "Locatie", "Grupa", "Subgrupa", "Nr_inv"): the list shown, the chosen
    // key copied into the device; true when chosen.
    bool alege(const QString& control);
    // The reading line's article "...": the article and its sale price.
    bool alegeArticol();
    // The device of the search's row made current (the list read again when
    // it is not in it); false, nothing moved, while an edit is pending or
    // when the device is not there.
    bool showDevice(const QString& nrObiect);
    // The current device's number (empty without one).
    QString currentDevice() const;

protected:
    void FormShow() override;

private:
    Dataset* m_obiect = nullptr;
    Dataset* m_citiri = nullptr;
    Dataset* m_det = nullptr;
    FormGridButtons* m_detPickers = nullptr;
    // Writes the period of the reading at `row` (from the spiral's previous reading) into data_list.
    void scriePerioada(int row);
    bool pick(KeyOf<PickList> list, const QString& field, const QString& pickField, Dataset* ds);
};

class TfrmAparateContorCauta : public Form {
    Q_OBJECT
public:
    TfrmAparateContorCauta();
    Dataset& dsCauta() { return *m_ds; }

protected:
    // The devices read again, on the device window's current one.
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
    bool m_quiet = false; // reading: the device window is not moved meanwhile
};

class TfrmNrDoc : public Form {
    Q_OBJECT
public:
    TfrmNrDoc();
    void propune(const QDate& data, const QString& nr, const QString& nrObiect);
    QDate dataDoc() const;
    QString nrDoc() const;
    void setNrDoc(const QString& nr);
    // "Genereaza": the invoice; the dialog closes.
    void genereaza();

private:
    QDateEdit* m_data = nullptr;
    QLineEdit* m_nr = nullptr;
    QString m_obiect;
};

} // namespace qir
