#pragma once
// The superior-order picker: internal orders (`com_int`, `den_comanda`),
// read-only, searched like the order list (by code or name, open or all
// orders). The caller copies `com_int` into `com_int_sup` on "Ok".
#include "app/families/CodeListWindow.h"

namespace qir {

class ComIntSearch;

class TfrmCom_int_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCom_int_sup(QWidget* parent = nullptr);
    ComIntSearch* search() const { return m_search; }
    void cauta();
    void done(int r) override;

protected:
    void reopen() override;
    void FormShow() override;

private:
    ComIntSearch* m_search = nullptr;
};

} // namespace qir
