#pragma once
// Animal details of an article (`articol_detalii_animale`, card button
// "Detalii Animale"), a record view laid out in FrmArticolDetaliiAnimale.ui:
// the window edits the article's one record; when there is none, typing in
// an editor starts it for the article. Sex is one of the `sex` list; the
// category, the warehouses and the exit type are picked with "...".
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"

namespace Ui {
class TfrmArticolDetaliiAnimale;
}

namespace qir {

class FieldBinder;

class TfrmArticolDetaliiAnimale : public Form, public ArticleWindow {
    Q_OBJECT
public:
    explicit TfrmArticolDetaliiAnimale(QWidget* parent = nullptr);
    ~TfrmArticolDetaliiAnimale() override;
    void openOnArticle(const Value& articol) override;

    Dataset dsArticol_detalii_animale;
    Dataset dsSex;
    // "..." of an editor: the pick list, its value copied into the record.
    void pick(const QString& field);
    void salveaza();

protected:
    void FormShow() override;

private:
    Ui::TfrmArticolDetaliiAnimale* ui;
    FieldBinder* m_binder = nullptr;
};

} // namespace qir
