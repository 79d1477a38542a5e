#pragma once
// The courier transport cost of a repair sheet's products (the
// TransportCalculator contract): the gross weights of the articles, the
// weight rounded up to whole kilograms, the tariff by the client's locality
// (Bucharest or the provinces), extra kilometres and the collector-account
// fee. The tariff is the one the window states on its labels.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Decimal.h"
#include "core/Window.h"

class QCheckBox;
class QLineEdit;

namespace qir {

namespace transport {

// Whole kilograms: a total with a fraction goes up to the next kilogram.
Decimal roundedUpKg(const Decimal& kg);
// The value of the weight: up to 1 kg the envelope rate (5 in Bucharest, 7
// elsewhere); above, 0.7 a kilogram over the first plus the parcel rate (5 in
// Bucharest, 9 elsewhere). Bucharest is the locality "BUCURESTI" in any case.
Decimal weightValue(const Decimal& kg, const QString& localitate);
Decimal kmValue(const Decimal& km); // 0.6 a kilometre
Decimal collectorValue(bool contColector); // 5 when ticked

// The calculator's row (dscalcule).
struct Calcule {
    Decimal totalG, valG, kmSuplimentari, valKmSuplimentari, valContColector, valTransport;
    void sum() { valTransport = valG + valKmSuplimentari + valContColector; }
};

// What the calculator shows for the gross weights of the articles (a
// missing weight counts 0): the rounded total, its value, the collector
// account ticked, no extra kilometres.
Calcule proposal(const QList<Decimal>& weights, const QString& localitate);

} // namespace transport

class TfrmCalculatorTransport : public Form, public TransportCalculator {
    Q_OBJECT
public:
    explicit TfrmCalculatorTransport(QWidget* parent = nullptr);
    std::optional<TransportCost> calculateTransport(const TransportCostRequest& r) override;

    Dataset dsarticole; // temp_articole: articol, greutate_bruta
    const transport::Calcule& calcule() const { return m_calc; }
    QLineEdit* edPartener = nullptr;
    QLineEdit* edLocalitate = nullptr;
    QLineEdit* edTotalG = nullptr; // "Total Greutate" (typed)
    QLineEdit* edKmSuplimentari = nullptr; // "Km.suplimentari" (typed)
    QCheckBox* cbContColector = nullptr; // "Cont Colector"
    QLineEdit* edValTransport = nullptr; // "Valoare Transport"

private:
    // Fills temp_articole and proposes the values.
    void load(const TransportCostRequest& r);
    void display(const transport::Calcule& c);
    void totalTyped();
    void kmTyped();
    void collectorClicked();
    transport::Calcule m_calc;
    QString m_localitate;
    QStringList m_articole;
    QLineEdit* m_valG = nullptr;
    QLineEdit* m_valKm = nullptr;
    QLineEdit* m_valColector = nullptr;
};

} // namespace qir
