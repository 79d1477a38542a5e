#pragma once
// The order-intake windows of the EDI providers' web interfaces (opened from
// the order search): TfrmComenziEdiTecNet ("Get Lista mesaje", "Preia
// comenzi") and TfrmComenziEdiExpertSupp ("Preluare comenzi", with the log
// of the list replies). The message list (id_comanda, mesaj_preluare) keeps
// the outcome of the last run.
#include "core/Window.h"
#include "integrations/EdiOrderIntake.h"

class QPlainTextEdit;
class QVBoxLayout;
class QHBoxLayout;

namespace qir {

class Dataset;

class TEdiOrdersWindow : public Form {
    Q_OBJECT
public:
    const QList<edi::OrderMessage>& rows() const { return m_rows; }
    Dataset& dsComenzi() { return *m_ds; }

protected:
    TEdiOrdersWindow(const QString& name, const QString& label);
    void addButton(const QString& caption, std::function<void()> run);
    void show();
    QList<edi::OrderMessage> m_rows;
    QVBoxLayout* m_root = nullptr;

private:
    Dataset* m_ds = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

class TfrmComenziEdiTecNet : public TEdiOrdersWindow {
    Q_OBJECT
public:
    TfrmComenziEdiTecNet();
    void getListaMesaje();
    void preiaComenzi();
};

class TfrmComenziEdiExpertSupp : public TEdiOrdersWindow {
    Q_OBJECT
public:
    TfrmComenziEdiExpertSupp();
    void preluareComenzi();
    QString logText() const;

private:
    QPlainTextEdit* m_log = nullptr;
};

} // namespace qir
