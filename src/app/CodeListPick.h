#pragma once
// Code lists (TCodeListWindow, in master data) as pick lists of windows of
// other areas, reached by their class name: the master-data area installs
// the adapter when it loads, an editor picks through it without including
// master data.
//
//   const CodeListPick p = codeListPick("TfrmMoneda");
//   if (p.pick()) h.setValue("moneda", p.value("moneda"));
#include "core/Value.h"
#include <QString>
#include <functional>

namespace qir {

struct CodeListPick {
    std::function<bool()> pick;                       // shown modally; true on "Ok"
    std::function<Value(const QString&)> value;       // a field of the chosen row (null when absent)
};
using CodeListPickAdapter = std::function<CodeListPick(const QString& className)>;

// Installed by the master-data area.
void setCodeListPickAdapter(CodeListPickAdapter picker);
// The list of that class; raises with the operator's text when none is installed
// or no such list is registered.
CodeListPick codeListPick(const QString& className);

} // namespace qir
