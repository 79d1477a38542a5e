#pragma once
// The Gantt chart of the work plans, drawn with QPainter.
//
// A chart is a list of bars (label, proposed start and end, vertical
// position `ordine`, predecessor `dep` or -1) and a title. The rows are laid
// out by `ordine` from the top, the time axis runs one column per day from the
// earliest start to the latest end (both ends inclusive), and a bar covers
// its days. The same drawing goes to the screen (GanttView), to an image
// (render, used by the tests) and to the printer (print, one page scaled).
// When links are asked for, an arrow joins the end of the predecessor (the
// bar whose `ordine` is `dep`) to the start of the bar.
#include <QDate>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

class QImage;
class QPainter;
class QPrinter;

namespace qir {

class Dataset;

struct GanttBar {
    QString label;
    QDate start, end;
    int ordine = 0;
    int dep = -1;
};

class GanttChart {
public:
    static constexpr int kLabelWidth = 260; // label column, pixels (less on small areas)
    static constexpr int kHeaderHeight = 44; // title and dates
    static constexpr int kRowHeight = 20; // natural height of a row
    static constexpr int kMinLabelRow = 9; // labels are drawn on rows at least this high

    void setTitle(const QString& t) { m_title = t; }
    const QString& title() const { return m_title; }
    void setLinks(bool on) { m_links = on; }
    // Bars without both dates are left out; a bar that ends before it starts
    // is drawn on its start day only.
    void setBars(QList<GanttBar> bars);
    const QList<GanttBar>& bars() const { return m_bars; }
    // Reads the bars from a dataset's rows (fields named by the caller).
    static QList<GanttBar> barsOf(const Dataset& ds, const QString& labelField, const QString& startField,
                                  const QString& endField, const QString& ordineField, const QString& depField);

    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    int rowCount() const { return int(m_rows.size()); }
    // The size at which every row has its natural height.
    QSize naturalSize(int width) const;
    // Where bar `i` (index in bars()) is drawn in an area of `size`.
    QRectF barRect(int i, const QSize& size) const;

    // Draws the chart into `size` (the painter's origin at its top left);
    // only rows that meet `exposed` are drawn (an empty rect: all).
    void paint(QPainter& p, const QSize& size, const QRect& exposed = {}) const;
    QImage render(const QSize& size) const;
    // One page, the chart scaled to the page.
    void print(QPrinter& printer) const;

private:
    struct Geometry {
        double left, top, dayWidth, rowHeight;
    };
    Geometry geometry(const QSize& size) const;

    QString m_title;
    bool m_links = false;
    QList<GanttBar> m_bars;
    QList<int> m_rows; // row of each bar (its rank by ordine)
    QDate m_first, m_last;
};

// The chart on screen, in a scroll area of the window.
class GanttView : public QWidget {
    Q_OBJECT
public:
    explicit GanttView(QWidget* parent = nullptr);
    GanttChart& chart() { return m_chart; }
    // After the chart changed: new size, repaint.
    void chartChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    GanttChart m_chart;
};

} // namespace qir
