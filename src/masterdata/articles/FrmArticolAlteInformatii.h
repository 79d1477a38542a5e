#pragma once
// "Alte informatii" of the article card: further columns of the card's
// article (publication, book and author-rights data), and the book's authors
// ("Autori") and printing orders ("ComenziTipar"). Handed the article's key,
// it reads the article into its own dataset; what was typed is saved when
// it closes or is opened on another article (the card's own edit saved
// first, through the card), and the card reads its row again after.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"

class QPushButton;

namespace qir {

class FieldBinder;

class TfrmArticolAlteInformatii : public Form, public ArticleWindow {
    Q_OBJECT
public:
    explicit TfrmArticolAlteInformatii(QWidget* parent = nullptr);
    // The article the editors show and change (its own row).
    void openOnArticle(const Value& articol) override;
    QWidget* editor(const QString& field) const;
    Dataset& articleRow() { return *m_ds; }
    // Saves what was typed (when anything was).
    void save();
    // "Autori" and "ComenziTipar": the article's detail lists.
    void autori();
    void comenziTipar();

protected:
    void FormClose() override;

private:
    Dataset* m_ds = nullptr;
    FieldBinder* m_binder = nullptr;
    Value m_articol;
};

} // namespace qir
