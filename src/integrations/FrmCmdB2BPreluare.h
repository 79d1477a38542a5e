#pragma once
// The B2B intake windows of the client orders (opened from the order
// search): the pending orders of the connected portal (b2b_cmd) and the
// finished orders of the suite's own portal (b2b_c), turned into client
// orders all at once by the database ("Preia comenzi" / "Preia Comenzi"),
// then listed again.
#include "app/families/QueryWindow.h"

namespace qir {

class TfrmCmdB2Bpreluare : public TQueryWindow {
    Q_OBJECT
public:
    TfrmCmdB2Bpreluare();
    // "Preia comenzi": o_gen_cmd_din_b2b, then the list read again.
    void preiaComenzi();
};

class TfrmCmdB2B_QIR : public TQueryWindow {
    Q_OBJECT
public:
    TfrmCmdB2B_QIR();
    // "Preia Comenzi": o_gen_cmd_din_b2b_qir, then the list read again.
    void preiaComenzi();
};

} // namespace qir
