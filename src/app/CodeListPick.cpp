#include "app/CodeListPick.h"
#include "core/Dialogs.h"

namespace qir {

namespace {
CodeListPicker& installed() {
    static CodeListPicker p;
    return p;
}
} // namespace

void setCodeListPicker(CodeListPicker picker) { installed() = std::move(picker); }

CodeListPick codeListPick(const QString& className) {
    if (!installed()) throw UserError(QStringLiteral("Fereastra %1 nu este disponibila.").arg(className));
    return installed()(className);
}

} // namespace qir
