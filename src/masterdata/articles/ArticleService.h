#pragma once
// The statements of the article card and its detail windows that are not
// their grid queries: a new bar code of the company, the columns a new
// component takes from its model and the animal details a copied article
// takes. Each runs on the connection it is given (the one of the window's
// dataset).
#include "core/Value.h"
#include <QString>
#include <QStringList>

namespace qir {

class Connection;
class Dataset;
class Result;

class ArticleService {
public:
    explicit ArticleService(Connection& c) : m_c(c) {}

    // The article's row as its card reads it (every column); no row when
    // there is no such article.
    Result articleRow(const Value& articol);
    // o_gen_generare_cod_bare_firma: the company's next bar code.
    Value newBarCode();
    // o_import_articol_din_catalog: the catalogue's article `codArt` taken
    // over as an article; false when it exists already or is not listed.
    bool importFromCatalog(const QString& codArt);
    // The columns a component takes from the article it is modelled on
    // (modelColumns(), in that order); empty when the model does not exist.
    static const QStringList& modelColumns();
    QList<Value> modelValues(const Value& model);
    // The animal details of the rows of `details` (rows of
    // articol_detalii_animale) written for the article, in one transaction.
    void copyAnimalDetails(const Value& articol, const Dataset& details);

private:
    Connection& m_c;
};

} // namespace qir
