#pragma once
// "Alte informatii" of the article card: further columns of the card's
// article (publication, book and author-rights data), edited beside the card
// and saved with it, and the book's authors ("Autori") and printing orders
// ("ComenziTipar").
#include "app/WindowContracts.h"
#include "core/Window.h"

class QPushButton;

namespace qir {

class FieldBinder;

class TfrmArticolAlteInformatii : public Form, public ArticleWindow {
    Q_OBJECT
public:
    explicit TfrmArticolAlteInformatii(QWidget* parent = nullptr);
    // The card's article: the editors show and change the card's row.
    void openOnArticle(const Value& articol) override;
    QWidget* editor(const QString& field) const;
    // "Autori" and "ComenziTipar": the article's detail lists.
    void autori();
    void comenziTipar();

private:
    FieldBinder* m_binder = nullptr;
    Value m_articol;
};

} // namespace qir
