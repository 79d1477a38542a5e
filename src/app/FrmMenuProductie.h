#pragma once
// The menu window: the main window of the module. Closing it ends the program.
#include <QMainWindow>
#include <functional>

class QTreeWidget;
class QLabel;

namespace qir {

class TfrmMenuProductie : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenuProductie(QWidget* parent = nullptr);
    // The window's creation work: reads the operator's language and builds
    // the menu tree. Database errors reach the caller.
    void create();
    // Run when the window closes (the program's shutdown).
    std::function<void()> onClose;
    QTreeWidget* tree() const { return m_tree; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void loadLanguage();
    QTreeWidget* m_tree;
    QLabel* m_status;
};

TfrmMenuProductie* frmMenuProductie();

} // namespace qir
