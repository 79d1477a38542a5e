#pragma once
// "Actualizare CANA": the national catalogue of medicine prices loaded from
// a named range of its workbook into the session's staging table, shown, and
// its wholesale and retail prices copied onto the articles whose medicine
// code matches. A filled staging table counts as an import; it is deleted
// before another file is read.
#include "core/Dataset.h"
#include "core/Window.h"
#include <QStringList>

class QComboBox;
class QLabel;

namespace qir {
namespace grid {
class GridWidget;
}

class TfrmActualizareCana : public Form {
    Q_OBJECT
public:
    explicit TfrmActualizareCana(QWidget* parent = nullptr);

    Dataset dsCana;
    bool efectuatImport = false;
    QString selectedSheet; // the range of the last import
    QString fisier; // the workbook chosen

    // "Alege fisier EXCEL": refused while rows are staged; the chosen
    // workbook's named ranges fill the box (the first one shown).
    void alegeFisier();
    // A range chosen in the box: read, checked and staged all at once.
    void importa(const QString& range);
    // "Actualizare preturi in Articole".
    void actualizarePreturi();
    // "Stergere": the staged rows deleted.
    void stergere();

    QComboBox* ComboBox1 = nullptr;
    grid::GridWidget* gridWidget() const { return m_grid; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool hasRows() const;
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
