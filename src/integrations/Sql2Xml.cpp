#include "integrations/Sql2Xml.h"

namespace qir {

namespace {
// created by the library's initialisation, before main()
TSql2Xml* const g_sql2xml = new TSql2Xml();
} // namespace

TSql2Xml& sql2Xml() { return *g_sql2xml; }

} // namespace qir
