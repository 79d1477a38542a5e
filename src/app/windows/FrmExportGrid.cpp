/*
 * Exports the attached grid to a file chosen by the user while the dialog stays open and a bar
 * moves on its panel. A click passes through runGuarded() into btnExportaClick(), which derives
 * the format from the checked radio id, asks for the file name, runs the exporter in the
 * background and closes with Accepted. m_exporting is raised for the background run and makes
 * done() refuse to close, so it has to be lowered before the success path calls done(). A local
 * guard object restores the button and stops the bar however the click ends.
 */
#include "app/windows/FrmExportGrid.h"
#include "core/Dialogs.h"
#include "core/grid/BusyBar.h"
#include "core/grid/GridWidget.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cxxabi.h>
#include <typeinfo>

namespace qir {

namespace {
// Gives the bare class name of the exception's dynamic type for the error message:
// "std::runtime_error" becomes "runtime_error". If demangling fails, the raw type name is used
// instead.
QString exceptionClassName(const std::exception& e) {
    int status = 0;
    char* d = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    QString n = QString::fromLatin1(status == 0 && d ? d : typeid(e).name());
    // __cxa_demangle() returns memory from malloc(), so it is released with free(), which also
    // accepts the null of a failed call.
    std::free(d);
    const int p = n.lastIndexOf(QStringLiteral("::"));
    return p >= 0 ? n.mid(p + 2) : n;
}
} // namespace

Tfrm_Export_Grid::Tfrm_Export_Grid(QWidget* parent) : Form(QStringLiteral("frm_Export_Grid"), parent) {
    setWindowTitle(QStringLiteral("Export"));
    setSizeGripEnabled(false); // fixed dialog border
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* lay = new QVBoxLayout(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setMinimumHeight(18);
    Panel1->setAutoFillBackground(true);
    lay->addWidget(Panel1);
    auto* box = new QGroupBox(QStringLiteral(" Export "), this);
    auto* bl = new QVBoxLayout(box);
    auto* tip = new QGroupBox(QStringLiteral(" Tip Fisier "), box);
    auto* tl = new QGridLayout(tip);
    m_tip = new QButtonGroup(this);
    const char* names[] = {"Excel", "Html", "Text", "Xml", "Csv"};
    for (int i = 0; i < 5; ++i) {
        auto* rb = new QRadioButton(QString::fromLatin1(names[i]), tip);
        // The button's id is its position in names; format() and setTipFisier() depend on this
        // order.
        m_tip->addButton(rb, i);
        // Filled downwards: ids 0 to 2 take column 0, ids 3 and 4 take rows 0 and 1 of column 1.
        tl->addWidget(rb, i % 3, i / 3); // two columns
    }
    m_tip->button(0)->setChecked(true);
    bl->addWidget(tip);
    m_expandat = new QCheckBox(QStringLiteral("Expandat"), box);
    m_expandat->setChecked(true);
    bl->addWidget(m_expandat);
    m_btn = new QPushButton(QStringLiteral("E&xporta"), box);
    bl->addWidget(m_btn);
    lay->addWidget(box);
    // fixed dialog border, wide enough for its caption with the database prefix
    lay->setSizeConstraint(QLayout::SetFixedSize);
    // SetFixedSize makes the dialog follow its layout's size hint, so the minimum width is imposed
    // through a child: 280 - 24 = 256 for the panel.
    Panel1->setMinimumWidth(kMinimumWidth - 2 * 12);
    connect(m_btn, &QPushButton::clicked, this, [this] { runGuarded([this] { btnExportaClick(); }); });
}

int Tfrm_Export_Grid::tipFisier() const { return m_tip->checkedId(); }
void Tfrm_Export_Grid::setTipFisier(int index) {
    // An index without a button leaves the present choice as it is.
    if (auto* b = m_tip->button(index)) b->setChecked(true);
}
grid::ExportFormat Tfrm_Export_Grid::format() const {
    switch (tipFisier()) {
        case 1:
            return grid::ExportFormat::Html;
        case 2:
            return grid::ExportFormat::Text;
        case 3:
            return grid::ExportFormat::Xml;
        case 4:
            return grid::ExportFormat::Csv;
        // Covers id 0 (Excel) and also -1, which checkedId() gives when nothing is checked.
        default:
            return grid::ExportFormat::Xlsx;
    }
}
bool Tfrm_Export_Grid::expandat() const { return m_expandat->isChecked(); }
void Tfrm_Export_Grid::setExpandat(bool on) { m_expandat->setChecked(on); }
bool Tfrm_Export_Grid::exportButtonEnabled() const { return m_btn->isEnabled(); }

void Tfrm_Export_Grid::btnExportaClick() {
    const bool expanded = expandat();
    const int bevel = Panel1->lineWidth();
    auto* bar = new grid::TAnimationThread(Panel1, grid::TAnimationThread::paintRectFor(Panel1, bevel),
                                           Panel1->palette().color(QPalette::Window), QColor(0, 0, 255), 25);
    // The QPointer turns null if the bar is destroyed first, so the guard below does not call
    // stop() on a dead object.
    QPointer<grid::TAnimationThread> barRef(bar);
    m_btn->setEnabled(false);
    // Its destructor runs on the cancelled file dialog, on an exception and on success. In the
    // last case that is after the final message call returns.
    struct End {
        Tfrm_Export_Grid* self;
        QPointer<grid::TAnimationThread> bar;
        ~End() {
            self->m_exporting = false;
            self->m_btn->setEnabled(true);
            if (bar) bar->stop();
        }
    } end{this, barRef};

    const grid::ExportFormat fmt = format();
    const QString ext = grid::exportExtension(fmt);
    sFileName.clear();
    const QString tempDir = qEnvironmentVariable("Temp", qEnvironmentVariable("TEMP", QDir::tempPath()));
    const QString chosen = dialogs().saveFileName(
        QStringLiteral("Export"), QDir(tempDir).filePath(QStringLiteral("ExportGrid")), QStringLiteral("*.") + ext);
    if (chosen.isEmpty()) return; // nothing written, the dialog stays open
    // Until the export succeeds, sFileName holds the name as chosen. With the extension "html",
    // "Raport" gives the target "Raport.html", while "Raport.HTML" stays unchanged.
    sFileName = chosen;
    // the written file carries the format's extension exactly once
    const QString target = chosen.endsWith(u'.' + ext, Qt::CaseInsensitive) ? chosen : chosen + u'.' + ext;
    try {
        // Thrown inside the try, so a missing grid is reported through the same message as a
        // failed export.
        if (!ExpGrid) throw grid::ExportError(QStringLiteral("Nu exista grila de exportat"));
        // A cell still being edited is committed before the exporter reads the grid.
        if (auto* gw = qobject_cast<grid::GridWidget*>(ExpGrid->parent())) gw->commitEditor();
        grid::GridExporter exporter(*ExpGrid, fmt, expanded);
        // the worker reads the grid: the dialog keeps its modality until it ends
        m_exporting = true;
        grid::runExportInBackground(exporter, target);
        m_exporting = false;
    } catch (const std::exception& e) {
        QString msg = QString::fromUtf8(e.what());
        if (auto* ee = dynamic_cast<const grid::ExportError*>(&e)) msg = ee->message();
        dialogs().message(QStringLiteral(" Eroare la export in ") + grid::exportFormatTitle(fmt) + u' ' +
                              exceptionClassName(e) + QStringLiteral(" cu mesajul:  ") + msg,
                          MessageKind::Error);
        // The error has been shown already; this leaves before done(), so the dialog stays open
        // for another attempt.
        throw AbortSilently();
    }
    sFileName = target;
    done(QDialog::Accepted); // hides the dialog with the OK result
    dialogs().message(QStringLiteral(" Export reusit in ") + sFileName);
}

void Tfrm_Export_Grid::done(int r) {
    if (m_exporting) return; // Esc and the close box wait for the export to end
    Form::done(r);
}

Tfrm_Export_Grid* frm_Export_Grid() { return &form<Tfrm_Export_Grid>(); }

} // namespace qir
