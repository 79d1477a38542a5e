#pragma once
// "Listare etichete si coduri bare pentru articole cu coduri bare": the
// articles that have a bar code, each with its number of labels (1 as read),
// its sale price and its price with VAT; the operator ticks the articles to
// print (the tick is the window's, never written). "Listeaza Eticheta" and
// "Listeaza CB" fill the label rows (id 1.. within each article) and print
// them through the report project Rv_Etichete ("Eticheta", "Tamorix").
#include "app/services/LocalReport.h"
#include "core/Dataset.h"
#include "core/Value.h"
#include "core/Window.h"
#include <functional>
#include <vector>

namespace qir {

namespace grid {
class GridWidget;
}

// One article of the selection.
struct ArticleLabelRow {
    QString articol, codBare, um;
    qint64 copies = 1; // nr_perechi
    bool print = false; // da_nu_listare
    Value pret, pretCuTva;
};

// The label rows: id, articol, cod_bare (cut to 20 characters), pret,
// pret_cu_tva, um; `copies` rows for each ticked article, numbered 1.. within
// the article.
std::vector<std::vector<Value>> articleLabelRows(const QList<ArticleLabelRow>& rows);

class TfrmListareArticol_etichete_cod_bare
    : public Form,
      public WindowReportRunner<TfrmListareArticol_etichete_cod_bare,
                                std::function<void(const QString& report, Dataset& labels)>> {
    Q_OBJECT
public:
    TfrmListareArticol_etichete_cod_bare();
    Dataset& dsArtCodBare() { return *m_ds; }
    Dataset& dsCod_bare() { return *m_labels; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    QList<ArticleLabelRow> rows() const;

    void listeazaEticheta(); // "Listeaza Eticheta": report "Eticheta"
    void listeazaCB(); // "Listeaza CB": report "Tamorix"

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void print(const QString& report);
    Dataset* m_ds = nullptr;
    Dataset* m_labels = nullptr;
    Dataset* m_second = nullptr; // RvdsEticheta: stays empty
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
