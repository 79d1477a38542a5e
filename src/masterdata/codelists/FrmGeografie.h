#pragma once
// Geography of addresses: sales zones, counties, localities, countries (ISO
// 3166-1), the postal localities that fill a whole address at once (read
// only, with the letter code of the county) and the official register of
// localities (SIRUTA, read only).
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmZona : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmZona(QWidget* parent = nullptr);
};

class TfrmJudet : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmJudet(QWidget* parent = nullptr);
};

class TfrmLocalitate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLocalitate(QWidget* parent = nullptr);
};

class TfrmTara : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTara(QWidget* parent = nullptr);
    // " Codificare ISO a tarilor ": the public reference of the codes, in the browser.
    static QUrl isoReferenceUrl();
    void openIsoReference();
};

class Tfrmlocalitate_judet_tara : public TCodeListWindow {
    Q_OBJECT
public:
    explicit Tfrmlocalitate_judet_tara(QWidget* parent = nullptr);
};

class TfrmSIRUTA : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmSIRUTA(QWidget* parent = nullptr);
};

} // namespace qir
