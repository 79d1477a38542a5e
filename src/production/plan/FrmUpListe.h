#pragma once
// The code lists of the work plans, on conQIR: activities and operations
// (the active ones), the standard plans per article group (edited in place)
// and the employees (read-only). Each doubles as the pick list of its code.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmUp_Activitati : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmUp_Activitati(QWidget* parent = nullptr);
};

class TfrmUp_operatii : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmUp_operatii(QWidget* parent = nullptr);
};

class TfrmUp_plan_model : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmUp_plan_model(QWidget* parent = nullptr);
};

class TfrmAngajat : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmAngajat(QWidget* parent = nullptr);
};

} // namespace qir
