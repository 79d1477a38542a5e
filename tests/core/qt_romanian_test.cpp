// Qt's own texts reach the operator in Romanian: the standard buttons, the
// message box's details button and the file dialog.
#include "core/QtRomanian.h"
#include "core/FileDialog.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qir;

namespace {

class QtRomanianTest : public ::testing::Test {
protected:
    void SetUp() override { installQtRomanian(*qApp); }
    void TearDown() override {
        // the next tests of the program see Qt as it was
        for (QTranslator* t : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        qApp->setProperty("qirQtRomanian", QVariant());
    }
};

TEST_F(QtRomanianTest, MessageBoxButtonsAndDetails) {
    QMessageBox box(QMessageBox::Question, "t", "Stergeti?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Da");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Nu");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Renunta");

    QMessageBox err(QMessageBox::Critical, "t", "Eroare", QMessageBox::Ok);
    err.setDetailedText("detalii");
    err.show();
    QApplication::processEvents();
    QStringList texts;
    for (QAbstractButton* b : err.buttons()) texts << b->text();
    EXPECT_TRUE(texts.contains("Arata detaliile...")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("OK"));
    for (const QString& t : texts) EXPECT_FALSE(t.contains("Details")) << t.toStdString();
    err.hide();

    QDialogButtonBox bb(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(bb.button(QDialogButtonBox::Ok)->text(), "OK");
    EXPECT_EQ(bb.button(QDialogButtonBox::Cancel)->text(), "Renunta");
    EXPECT_EQ(bb.button(QDialogButtonBox::Close)->text(), "Inchide");
}

TEST_F(QtRomanianTest, FileDialog) {
    QFileDialog fd(nullptr, "Export", QDir::tempPath(), "*.csv");
    fd.setOption(QFileDialog::DontUseNativeDialog);
    fd.setAcceptMode(QFileDialog::AcceptSave);
    fd.show();
    QApplication::processEvents();
    auto label = [&](const char* name) {
        auto* l = fd.findChild<QLabel*>(name);
        return l ? l->text() : QString("<none>");
    };
    EXPECT_EQ(label("lookInLabel"), "Cauta in:");
    EXPECT_EQ(label("fileNameLabel"), "&Nume fisier:");
    EXPECT_EQ(label("fileTypeLabel"), "Fisiere de tipul:");
    auto* buttons = fd.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    QStringList texts;
    for (QAbstractButton* b : buttons->buttons()) texts << b->text();
    EXPECT_TRUE(texts.contains("&Salveaza")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Renunta")) << texts.join(" | ").toStdString();
    fd.hide();
}

// The list's "Date Modified" column reads 15.12.2026 09:54 on any machine,
// never the system locale's "15 Dec 2026".
TEST_F(QtRomanianTest, FileDialogDatesAsTheOperatorReadsThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("factura.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.flush(); // the write would otherwise stamp the file when it is closed
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 54));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();

    QFileDialog fd(nullptr, "Import", dir.path(), "*.csv");
    configureFileDialog(fd);
    fd.setViewMode(QFileDialog::Detail);
    fd.show();
    auto* view = fd.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* m = view->model();
    // the list and the files' details are read by a background thread, which
    // on a busy machine may take seconds: wait for the final text, not for
    // a number of passes
    const QString expected = "15.12.2026 09:54";
    QString shown;
    QDeadlineTimer deadline(60'000);
    while (shown != expected && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < m->rowCount(root); ++r)
            if (m->index(r, 0, root).data().toString() == "factura.csv")
                shown = m->index(r, 3, root).data().toString();
    }
    EXPECT_EQ(shown, expected);
    fd.hide();
}

} // namespace
