/*
 * Builds a group box of five date editors, fills them with dates derived from a given day, and
 * adds the two action buttons to a bar supplied by the window. The editors hold the only copy of
 * the period, so proposing dates again overwrites what the operator typed.
 */
#include "app/windows/NeedsPeriodBox.h"
#include "core/Dialogs.h"
#include <QBoxLayout>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace qir {

namespace {
QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Auto-default is off so that Enter pressed in a dialog's date box does not click the button. With
// `owner` as the connection's context, the step is no longer called once the owner is destroyed.
void addButton(QWidget* owner, QBoxLayout* bar, const QString& caption, const char* name, std::function<void()> run) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, owner, [run = std::move(run)] { runGuarded(run); });
    bar->addWidget(b);
}
} // namespace

NeedsPeriodBox::NeedsPeriodBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
    auto* g = new QGridLayout(this);
    m_incepAnaliza = dateEdit(this, "cxDateEdit_DataIncepAnaliza");
    m_sfAnaliza = dateEdit(this, "cxDateEdit_DataSfAnaliza");
    m_incepCrt = dateEdit(this, "cxDateEdit_DataIncepCrt");
    m_sfCrt = dateEdit(this, "cxDateEdit_DataSfCrt");
    m_stoc = dateEdit(this, "cxDateEdit_DataStoc");
    g->addWidget(new QLabel(QStringLiteral("Vanzari in perioada"), this), 0, 0);
    g->addWidget(m_incepAnaliza, 0, 1);
    g->addWidget(m_sfAnaliza, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Aprovizionari in perioada"), this), 1, 0);
    g->addWidget(m_incepCrt, 1, 1);
    g->addWidget(m_sfCrt, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Intrari de la data"), this), 2, 0);
    g->addWidget(m_stoc, 2, 1);
}

// For 15 May 2024: sales 1 January 2023 to 14 May 2024, supplies 1 June to 31 December 2024,
// entries since 15 April 2024.
void NeedsPeriodBox::proposeDates(const QDate& today) {
    m_incepAnaliza->setDate(QDate(today.year() - 1, 1, 1));
    m_sfAnaliza->setDate(today.addDays(-1));
    const QDate in30 = today.addDays(30);
    m_incepCrt->setDate(QDate(in30.year(), in30.month(), 1));
    // The end takes its year from the shifted date: on 5 December 2024 the start is 1 January
    // 2025, so the end must be 31 December 2025, not 2024.
    m_sfCrt->setDate(QDate(std::max(today.year(), in30.year()), 12, 31));
    m_stoc->setDate(today.addDays(-30));
}

// Both steps are stored in the buttons' connections, so whatever they capture must live as long as
// `owner` and the buttons do.
void addNeedsAnalysisButtons(QWidget* owner, QBoxLayout* bar, std::function<void()> cauta,
                             std::function<void()> generare) {
    addButton(owner, bar, QStringLiteral("Cauta"), "btnCauta", std::move(cauta));
    addButton(owner, bar, QStringLiteral("Generare Pozitii Document"), "btnGenerare", std::move(generare));
}

} // namespace qir
