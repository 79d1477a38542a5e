#pragma once
// The repair sheet (document kind "RepServ"): what a customer hands to the
// service workshop. A member of the document-editor family: the header with
// the customer, the people involved, the reception mode and the warehouses;
// one line per product brought for repair with its serial numbers, symptom,
// purchase date and the warranty status that follows from it. Under the
// lines, for the current line: the materials, the labour operations, the
// defects and one observation; for the sheet: the e-mails sent and the
// documents based on it. TfrmProdRepServCauta finds sheets by period and
// loads the one the operator moves to.
#include "app/DocEditorWindow.h"
#include "core/Dataset.h"
#include <QDate>

class QDateEdit;

namespace qir {
namespace grid {
class GridWidget;
}

class TfrmProdReparatiiInService : public TDocEditorWindow {
    Q_OBJECT
public:
    explicit TfrmProdReparatiiInService(QWidget* parent = nullptr);

    // per line
    Dataset& dsDefecte() { return *m_defecte; }
    Dataset& dsObs() { return *m_obs; }
    Dataset& dsManopera() { return *m_manopera; }
    Dataset& dsMateriale() { return *m_materiale; }
    Dataset& dsArticol() { return *m_articol; }
    // per sheet
    Dataset& dsEmail() { return *m_email; }
    Dataset& dsDocBaza() { return *m_docBaza; }

    // The grids' "..." buttons, as the operator presses them on the current rows.
    bool alegeDefecte();          // lines, "diagnostic"
    bool alegeContinutColet();    // lines, "continut_colet"
    bool alegeManopera();         // labour, "operatie"
    bool alegeDepanator();        // labour, "depanator"
    bool alegeMaterial();         // materials, "articol"
    bool alegeMaterialDinStoc();  // materials, "scv"

    grid::GridWidget& gridManopera() { return *m_gManopera; }
    grid::GridWidget& gridMateriale() { return *m_gMateriale; }
    grid::GridWidget& gridDefecte() { return *m_gDefecte; }

    // The courier addresses of the installation (table service_config).
    QString courierEmails(const QString& grDoc);

protected:
    void FormShow() override;

private:
    Dataset* lineDetail(const QString& sql, const QString& table, const QStringList& key, const QString& name);
    grid::GridWidget* detailGrid(Dataset* ds, const QString& name, const QList<DocColumn>& cols, bool editable);
    void reloadSheetLists();
    bool isSupervisor() const;
    QString lineGroup();

    Dataset* m_defecte = nullptr;
    Dataset* m_obs = nullptr;
    Dataset* m_manopera = nullptr;
    Dataset* m_materiale = nullptr;
    Dataset* m_articol = nullptr;
    Dataset* m_email = nullptr;
    Dataset* m_docBaza = nullptr;
    grid::GridWidget* m_gManopera = nullptr;
    grid::GridWidget* m_gMateriale = nullptr;
    grid::GridWidget* m_gDefecte = nullptr;
    grid::GridWidget* m_gObs = nullptr;
};

// Search of repair sheets by period: moving in the result (after a search)
// loads the sheet into the repair-sheet window.
class TfrmProdRepServCauta : public Form {
    Q_OBJECT
public:
    explicit TfrmProdRepServCauta(QWidget* parent = nullptr);
    Dataset dsdoc;
    QDateEdit* deDataIncep = nullptr;
    QDateEdit* deDataSf = nullptr;
    void cauta();                 // the "cauta" picture
    bool daNuCautare() const { return m_daNuCautare; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    // The statement of the search (parameters :pDataIncep, :pDataSf).
    static QString searchSql();

protected:
    void FormShow() override;

private:
    bool m_daNuCautare = false;
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
