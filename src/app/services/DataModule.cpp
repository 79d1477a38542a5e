/*
 * Binds the facade's connection references to the session's own connections and gives dsEmitent
 * its statement without opening it here.
 */
#include "app/services/DataModule.h"

namespace qir {

TdmQIR::TdmQIR(Session& s)
    : conQIR(s.conQIR), conQir_mgm(s.conQir_mgm), pgConn(s.pgConn), pgConnGrid(s.pgConnGrid), pgConnMgm(s.pgConnMgm),
      pgConnMgmGrid(s.pgConnMgmGrid), pgConQirGen(s.pgConQirGen), m_s(s), m_app(s) {
    dsEmitent.setConnection(&s.conQIR);
    dsEmitent.setSql(AppService::sqlEmitent());
}

TdmQIR::~TdmQIR() = default;

} // namespace qir
