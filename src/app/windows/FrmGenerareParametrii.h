#pragma once
// The parameter dialogs with which a document is generated from a client
// order: the date, the kind of document, how lines are cumulated and the
// currency conversion. Shown modally; "OK" closes with OK. The opener sets
// the date, the first choices and the source currency before showing, and
// reads the date, the caption of each chosen item and the target currency
// afterwards.
//
//   auto& p = form<TfrmGenerareParametrii>();
//   p.setDataDoc(QDate::currentDate()); p.setTipDocument("AVZ_C"); p.setMonedaSursa(moneda);
//   p.setCumulareVisible(false);
//   if (p.showModal() == QDialog::Accepted) gen(p.dataDoc(), p.tipDocument(), p.monedaDest(), p.cursConversie());
#include "core/Window.h"
#include <QDate>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qir {

// A titled group of radio items; the chosen item's caption is its value.
class RadioChoice {
public:
    RadioChoice(QWidget* parent, const QString& title, const QStringList& items, const QString& objectName);
    QGroupBox* box() const { return m_box; }
    QString value() const; // the chosen caption (empty: none)
    void setValue(const QString& caption); // an unknown caption chooses nothing
    int index() const;
    void setIndex(int i);
    QStringList items() const { return m_items; }

private:
    QGroupBox* m_box = nullptr;
    QButtonGroup* m_group = nullptr;
    QStringList m_items;
};

// The currency conversion: the source currency (set by the opener) "->" the
// target chosen among the active currencies.
class ConversieMoneda {
public:
    explicit ConversieMoneda(QWidget* parent);
    QGroupBox* box() const { return m_box; }
    // The active currency codes, in code order, the source one selected.
    void fill(Connection& c);
    QLineEdit* sursa() const { return m_sursa; }
    QComboBox* dest() const { return m_dest; }

private:
    QGroupBox* m_box = nullptr;
    QLineEdit* m_sursa = nullptr;
    QComboBox* m_dest = nullptr;
};

class TfrmGenerareParametrii : public Form {
    Q_OBJECT
public:
    TfrmGenerareParametrii();

    void setDataDoc(const QDate& d);
    QDate dataDoc() const;
    void setMonedaSursa(const QString& m);
    QString monedaDest() const;

    RadioChoice tipDocument; // " TipDocument ": "AVZ_C", ..., "NP"
    RadioChoice cumulare; // " TipDocument ": "Necumulat", "CumulatArticol"
    RadioChoice cursConversie; // "CursConversie"
    void setCumulareVisible(bool on);
    QPushButton* okButton() const { return m_ok; }

protected:
    void FormShow() override;

private:
    QDateEdit* m_data = nullptr;
    ConversieMoneda* m_moneda = nullptr;
    QPushButton* m_ok = nullptr;
};

class TfrmGenerareParametriiFactCI : public Form {
    Q_OBJECT
public:
    TfrmGenerareParametriiFactCI();

    void setDataDoc(const QDate& d);
    QDate dataDoc() const;
    void setMonedaSursa(const QString& m);
    QString monedaDest() const;
    // " Punct Lucru " proposed on showing: the order line's delivery
    // location, or the order's partner work point when the line has none.
    void setPunctLucruSurse(const QString& locatieLivrare, const QString& partenerPunctLucru);
    QString punctLucru() const;

    RadioChoice modCumulare; // " Mod Cumulare "
    RadioChoice careAviz; // " Care Aviz "
    RadioChoice tipDocument; // " TipDocument ": "FactCI", "FactCE"
    QPushButton* okButton() const { return m_ok; }

protected:
    void FormShow() override;

private:
    QDateEdit* m_data = nullptr;
    QLineEdit* m_punct = nullptr;
    QString m_locatie, m_partenerPunct;
    ConversieMoneda* m_moneda = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace qir
