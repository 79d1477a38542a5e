#pragma once
// Producer codes of existing articles from a worksheet: its header cells
// become the column names (blanks and commas to "_", "-", "(", ")" and "%"
// dropped, lower case; each a valid name, none twice, articol, codart and
// detaliu_text present), every row staged in the session's table a_upd_codp
// at once or not at all; "Update cod_la_producator" then sets the code of
// the article named in detaliu_text, unless articol is "-" or the code empty.
#include "masterdata/SheetImportLayout.h"
#include <QStringList>

namespace qir {

class Connection;

class ProducerCodeService {
public:
    explicit ProducerCodeService(Connection& c) : m_c(c) {}
    // The column name a header cell becomes.
    static QString columnName(const QString& header);
    // The column names of a sheet's header row, checked; UserError naming
    // the column at the first bad one.
    static QStringList columnNames(const QStringList& header);
    // The sheet staged (drop, create, load) in one transaction; rows checked
    // first (a code longer than 25 characters is refused naming its row and
    // column). Returns the number of rows staged.
    int stage(const xlsx::Sheet& sheet);
    // o_update_cod_la_producator(): the number of articles changed.
    int update();

private:
    Connection& m_c;
};

class TfrmImportExcelCodLaProducator : public TSheetImportLayout {
    Q_OBJECT
public:
    explicit TfrmImportExcelCodLaProducator(QWidget* parent = nullptr);
    int nrCol = 0;
    // "Importa Fisier Excel".
    void importaFisier();
    // "Update cod_la_producator".
    void update();
};

} // namespace qir
