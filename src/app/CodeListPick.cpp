/*
 * Keeps one process-wide adapter in a function-local static, built on first use whatever the
 * initialisation order; a pick before anything is installed raises UserError.
 */
#include "app/CodeListPick.h"
#include "core/Dialogs.h"

namespace qir {

namespace {
CodeListPickAdapter& installed() {
    static CodeListPickAdapter p;
    return p;
}
} // namespace

void setCodeListPickAdapter(CodeListPickAdapter picker) { installed() = std::move(picker); }

CodeListPick codeListPick(const QString& className) {
    if (!installed()) throw UserError(QStringLiteral("Fereastra %1 nu este disponibila.").arg(className));
    return installed()(className);
}

} // namespace qir
