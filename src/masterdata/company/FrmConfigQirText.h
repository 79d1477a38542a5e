#pragma once
// The e-mail body texts of the settings row (`config_qir`, on the session's
// pgConn): three memo boxes; edit, post, cancel and refresh only.
#include "core/Window.h"

class QPlainTextEdit;
class QPushButton;

namespace qir {

class Dataset;

class TfrmConfigQirText : public Form {
    Q_OBJECT
public:
    explicit TfrmConfigQirText(QWidget* parent = nullptr);

    Dataset& ds();
    QPlainTextEdit* memo(const QString& field) const;
    // The navigator's commands, as the operator presses them.
    void editRow();
    void postRow();
    void cancelRow();
    void refreshRow();
    bool isEditing() const { return m_editing; }

protected:
    void FormShow() override;

private:
    void loadMemos();
    void updateButtons();
    QList<QPair<QString, QPlainTextEdit*>> m_memos;
    QPushButton *m_edit = nullptr, *m_post = nullptr, *m_cancel = nullptr, *m_refresh = nullptr;
    Dataset* m_ds = nullptr;
    bool m_loading = false;
    bool m_editing = false;
};

} // namespace qir
