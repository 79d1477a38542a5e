#pragma once
// An airline's flight schedule from a worksheet (day, aircraft, flight
// number, route, departure, arrival: the first six columns, whatever their
// header says) staged in the session's table acurse_avion at once or not at
// all; "Insereaza Comenzi" then makes the internal orders of the flights.
#include "masterdata/SheetImportLayout.h"
#include <QStringList>

namespace qir {

class Connection;

class FlightImportService {
public:
    explicit FlightImportService(Connection& c) : m_c(c) {}
    // The sheet's rows after its header staged (drop, create, load) in one
    // transaction; a cell beyond the sixth column is refused naming its row
    // and column. Returns the number of rows staged.
    int stage(const xlsx::Sheet& sheet);
    // o_polarvento_import_curse_avion(emitent): the number of orders made.
    int insertOrders(const QString& emitent);

private:
    Connection& m_c;
};

class TfrmImportCurseAvioaneExcel : public TSheetImportLayout {
    Q_OBJECT
public:
    explicit TfrmImportCurseAvioaneExcel(QWidget* parent = nullptr);
    int nrCol = 0;
    // "Importa Fisier Excel".
    void importaFisier();
    // "Insereaza Comenzi".
    void insereazaComenzi();
    // "Model Fisier": the sample file on the help site.
    void modelFisier();
};

} // namespace qir
