#include "masterdata/partners/PartnerListWindows.h"

namespace qir {

TPartnerDetailWindow::TPartnerDetailWindow(CodeListSpec spec, QWidget* parent)
    : TCodeListWindow(std::move(spec), parent) {
    ds().onNewRecord += [](Dataset& d) { d.setValue(QStringLiteral("partener"), d.param(QStringLiteral("partener"))); };
}

void TPartnerDetailWindow::openOnPartner(const Value& partener) {
    ds().close();
    ds().setParam(QStringLiteral("partener"), partener);
    ds().open();
}

TPartnerPickWindow::TPartnerPickWindow(CodeListSpec spec, QWidget* parent, bool keepPendingRow)
    : TCodeListWindow(std::move(spec), parent), m_keepPendingRow(keepPendingRow) {
    ds().onNewRecord += [this](Dataset& d) { d.setValue(QStringLiteral("partener"), m_partener); };
}

void TPartnerPickWindow::setPartner(const Value& partener) {
    if (ds().isEditing()) ds().cancel();
    m_partener = partener.isNull() || partener.asString().isEmpty() ? Value() : partener;
}

void TPartnerPickWindow::reopen() {
    if (m_keepPendingRow && ds().isEditing()) return; // a pending row survives a refused close
    ds().close();
    ds().setParam(QStringLiteral("ppartener"), m_partener);
    ds().open();
}

} // namespace qir
