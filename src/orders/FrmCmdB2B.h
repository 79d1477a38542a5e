#pragma once
// The B2B order a client order came from: the portal's header row (b2b_cmd)
// of the moment `pDataCrono` and its lines (b2b_cmd_poz), read-only. The
// order editor sets pDataCrono and shows it modally ("Vezi cmd B2B").
#include "core/Window.h"
#include <QDateTime>

class QLabel;

namespace qir {
class Dataset;

class TfrmCmdB2B : public Form {
    Q_OBJECT
public:
    TfrmCmdB2B();
    QDateTime pDataCrono;
    Dataset& header() { return *m_header; }
    Dataset& lines() { return *m_lines; }

protected:
    void FormShow() override;

private:
    Dataset* m_header = nullptr;
    Dataset* m_lines = nullptr;
};

} // namespace qir
