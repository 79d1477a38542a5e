#pragma once
// The period box of the supply-needs analyses (the stock's, opened from the
// older invoice editor, and the delivery note's "Generare Aviz din Istoric
// Vanzari"): the sales of a past period, the supplies of a coming period and
// the entries since a date, each in a dd.MM.yyyy date box named as in the
// older forms, and the dates both windows propose. Each window gives the
// box its own caption.
#include <QGroupBox>
#include <functional>

class QBoxLayout;
class QDate;
class QDateEdit;

namespace qir {

class NeedsPeriodBox : public QGroupBox {
public:
    NeedsPeriodBox(const QString& caption, QWidget* parent);
    // The dates proposed for `today`: sales from the first day of the
    // previous year to yesterday, supplies from the first day of the month
    // in which today + 30 days falls to the end of that year (of the next
    // one from early December: never a period that ends before it starts),
    // entries since 30 days ago.
    void proposeDates(const QDate& today);
    QDateEdit* incepAnaliza() const { return m_incepAnaliza; }
    QDateEdit* sfAnaliza() const { return m_sfAnaliza; }
    QDateEdit* incepCrt() const { return m_incepCrt; }
    QDateEdit* sfCrt() const { return m_sfCrt; }
    QDateEdit* stoc() const { return m_stoc; }

private:
    QDateEdit *m_incepAnaliza = nullptr, *m_sfAnaliza = nullptr, *m_incepCrt = nullptr, *m_sfCrt = nullptr,
              *m_stoc = nullptr;
};

// The period of a window that shows a NeedsPeriodBox (made by the window
// into m_period): its date boxes and the dates it proposes.
class NeedsPeriodDates {
public:
    // The dates proposed for `today` (NeedsPeriodBox::proposeDates).
    void proposeDates(const QDate& today) { m_period->proposeDates(today); }
    QDateEdit* dataIncepAnaliza() const { return m_period->incepAnaliza(); }
    QDateEdit* dataSfAnaliza() const { return m_period->sfAnaliza(); }
    QDateEdit* dataIncepCrt() const { return m_period->incepCrt(); }
    QDateEdit* dataSfCrt() const { return m_period->sfCrt(); }
    QDateEdit* dataStoc() const { return m_period->stoc(); }

protected:
    ~NeedsPeriodDates() = default;
    NeedsPeriodBox* m_period = nullptr;
};

// The two buttons of both analyses on `bar`: "Cauta" (btnCauta) and
// "Generare Pozitii Document" (btnGenerare), each running its step guarded
// (a refusal said to the operator).
void addNeedsAnalysisButtons(QWidget* owner, QBoxLayout* bar, std::function<void()> cauta,
                             std::function<void()> generare);

} // namespace qir
