#pragma once
// The fixture of the window tests, over a database fixture: the session of
// operator "QIR" on the test's database, the dialogs the test answers, and
// the modal windows answered from a table by their class (`lists`; a window
// the table does not name is rejected). Every modal shown is recorded by its
// class. The windows are destroyed before the database fixture ends.
#include "app/door/WindowKey.h"
#include "core/Window.h"
#include "support/FakeDialogs.h"
#include "support/TestSession.h"
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>

namespace qir::test {

// What the operator does in each modal window, by the window's class name,
// set by its key: answers[win::TfrmMoneda] = chooseRow("moneda", "EUR").
struct ModalAnswers : QHash<QString, std::function<int(Form&)>> {
    using Answer = std::function<int(Form&)>;
    using QHash<QString, Answer>::operator[];
    Answer& operator[](AnyWindowKey k) { return QHash<QString, Answer>::operator[](k.className()); }
};

template <class DbFixture>
class WindowTest : public DbFixture {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    QStringList modalsShown;
    // answers of the modal windows: class of the window -> what the operator does
    ModalAnswers lists;

    void SetUp() override {
        DbFixture::SetUp();
        ts.session.configureAll(this->settings());
        ts.profile().gEmitent = "QIR";
        Form::setModalHandler([this](Form& f) {
            const QString cls = QString::fromLatin1(f.metaObject()->className()).section("::", -1);
            modalsShown << cls;
            auto it = lists.find(cls);
            return it == lists.end() ? int(QDialog::Rejected) : (*it)(f);
        });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        DbFixture::TearDown();
    }
};

} // namespace qir::test
