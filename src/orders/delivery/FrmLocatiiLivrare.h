#pragma once
// Delivery locations and delivery tracking of an order, opened modally by
// the order editor for its current order or line:
// - TfrmDocLocatieLivrare: the delivery locations of a document (also the
//   list a location is picked from: a pick shows the locations of
//   PickParams::document);
// - TfrmDocPozLocatieLivrare: how much of one order line goes to which location;
// - TfrmDocUrmarireLivrare: the log of the delivery's actions;
// - TfrmActiuniLivrare: the list of delivery actions.
// A location's "..." lists the locations recorded for the contract ("Contr_C")
// with the row's date and number.
#include "app/families/CodeListWindow.h"
#include "core/DocumentKey.h"

namespace qir {

// A code list of the rows of one document (or one of its lines): new rows
// take the document's key.
class TDocRowsList : public TCodeListWindow {
    Q_OBJECT
public:
    TDocRowsList(CodeListSpec spec, QWidget* parent);
    void setDocument(const DocumentKey& k, int scv = 0);
    const DocumentKey& document() const { return m_doc; }

protected:
    void reopen() override;
    DocumentKey m_doc;
    int m_scv = 0;
};

class TfrmDocLocatieLivrare : public TDocRowsList {
    Q_OBJECT
public:
    explicit TfrmDocLocatieLivrare(QWidget* parent = nullptr);
    // The issuer a new location records (the opener's document's).
    QString emitent;

protected:
    void applyPickParams(const PickParams& p) override;
    void endPick() override;

private:
    DocumentKey m_saved;
};

class TfrmDocPozLocatieLivrare : public TDocRowsList {
    Q_OBJECT
public:
    explicit TfrmDocPozLocatieLivrare(QWidget* parent = nullptr);
};

class TfrmDocUrmarireLivrare : public TDocRowsList {
    Q_OBJECT
public:
    explicit TfrmDocUrmarireLivrare(QWidget* parent = nullptr);
    // "Actiuni Livrare": the list of actions, without waiting.
    void actiuniLivrare();
};

class TfrmActiuniLivrare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmActiuniLivrare(QWidget* parent = nullptr);
};

} // namespace qir
