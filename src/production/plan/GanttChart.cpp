/*
 * Turns a list of dated bars into a drawing. setBars cleans the list and derives from it the row
 * of each bar and the first and last day; geometry then works out the scale from the target size
 * on each call, so nothing about the size is stored. barRect and paint share that scale, and the
 * screen, image and printer outputs all go through paint. The setters do not repaint, so whoever
 * changes the chart of a GanttView has to call chartChanged afterwards.
 */
#include "production/plan/GanttChart.h"
#include "core/Dataset.h"
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QScrollArea>
#include <algorithm>
#include <numeric>

namespace qir {

namespace {
const QColor kBar(70, 120, 190);
const QColor kBarEdge(30, 60, 120);
const QColor kGrid(225, 225, 225);
} // namespace

void GanttChart::setBars(QList<GanttBar> bars) {
    // Has to come first: the comparisons and day counts below and in barRect rely on both dates
    // being valid.
    bars.erase(std::remove_if(bars.begin(), bars.end(),
                              [](const GanttBar& b) { return !b.start.isValid() || !b.end.isValid(); }),
               bars.end());
    for (GanttBar& b : bars)
        if (b.end < b.start) b.end = b.start;
    m_bars = std::move(bars);
    // rows by ordine; equal positions keep the order of the list
    QList<int> order(m_bars.size());
    // order lists the bars from the top row down, and m_rows is its inverse, the row of each bar.
    // With ordine 30, 10, 20 order becomes 1, 2, 0 and m_rows becomes 2, 0, 1. The bars themselves
    // stay in list order, so indices into bars() keep their meaning.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_bars[a].ordine < m_bars[b].ordine; });
    m_rows = QList<int>(m_bars.size(), 0);
    for (int r = 0; r < order.size(); ++r) m_rows[order[r]] = r;
    // Reset before the scan, so that an empty list leaves both days invalid; geometry and paint
    // test m_first for that.
    m_first = m_last = QDate();
    for (const GanttBar& b : m_bars) {
        if (!m_first.isValid() || b.start < m_first) m_first = b.start;
        if (!m_last.isValid() || b.end > m_last) m_last = b.end;
    }
}

QList<GanttBar> GanttChart::barsOf(const Dataset& ds, const QString& labelField, const QString& startField,
                                   const QString& endField, const QString& ordineField, const QString& depField) {
    QList<GanttBar> out;
    // A closed dataset gives an empty chart instead of an error.
    if (!ds.isActive()) return out;
    const int cl = ds.fieldIndex(labelField), cs = ds.fieldIndex(startField), ce = ds.fieldIndex(endField),
              co = ds.fieldIndex(ordineField), cd = ds.fieldIndex(depField);
    out.reserve(ds.recordCount());
    for (int r = 0; r < ds.recordCount(); ++r) {
        GanttBar b;
        b.label = ds.valueAt(r, cl).asString();
        b.start = ds.valueAt(r, cs).asDate();
        b.end = ds.valueAt(r, ce).asDate();
        const Value o = ds.valueAt(r, co);
        // A row without a position takes its 1-based place in the dataset, so the third row gets
        // 3.
        b.ordine = o.isNull() ? r + 1 : o.asInt();
        const Value d = ds.valueAt(r, cd);
        // A null predecessor becomes -1, which paint takes as no link.
        b.dep = d.isNull() ? -1 : d.asInt();
        out << b;
    }
    return out;
}

// An empty chart still gets the height of one row. Three rows give 44 + 3 * 20 + 4 = 108 pixels.
QSize GanttChart::naturalSize(int width) const {
    return {width, kHeaderHeight + std::max(1, rowCount()) * kRowHeight + 4};
}

// Label column and header shrink on small areas, to a third of the width and a quarter of the
// height at most. Rows never grow beyond kRowHeight but are squeezed to fit: 88 rows in a height
// of 400 get (400 - 44 - 4) / 88 = 4 pixels each, too low for labels.
GanttChart::Geometry GanttChart::geometry(const QSize& size) const {
    Geometry g;
    g.left = std::min<double>(kLabelWidth, size.width() / 3.0);
    g.top = std::min<double>(kHeaderHeight, size.height() / 4.0);
    // The end day counts as well, so 1 to 10 March is 10 days. Without bars one day is assumed,
    // which keeps the division below valid.
    const int days = m_first.isValid() ? int(m_first.daysTo(m_last)) + 1 : 1;
    g.dayWidth = std::max(0.0, (size.width() - g.left - 4) / days);
    g.rowHeight = std::min<double>(kRowHeight, std::max(0.0, (size.height() - g.top - 4)) / std::max(1, rowCount()));
    return g;
}

QRectF GanttChart::barRect(int i, const QSize& size) const {
    const Geometry g = geometry(size);
    const GanttBar& b = m_bars.at(i);
    const double x = g.left + m_first.daysTo(b.start) * g.dayWidth;
    // The extra day makes a bar that starts and ends on the same day one column wide instead of
    // invisible.
    const double w = (b.start.daysTo(b.end) + 1) * g.dayWidth;
    const double y = g.top + m_rows.at(i) * g.rowHeight;
    // A row of 20 pixels leaves 4 free above and below a bar of 12. Rows under 6 pixels give their
    // whole height to the bar.
    const double pad = g.rowHeight >= 6 ? g.rowHeight * 0.2 : 0;
    return {x, y + pad, w, g.rowHeight - 2 * pad};
}

void GanttChart::paint(QPainter& p, const QSize& size, const QRect& exposed) const {
    const Geometry g = geometry(size);
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(4, 0, size.width() - 8, g.top / 2), Qt::AlignCenter, m_title);
    f.setBold(false);
    p.setFont(f);
    if (m_first.isValid()) {
        p.drawText(QRectF(g.left, g.top / 2, size.width() - g.left - 4, g.top / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   m_first.toString(QStringLiteral("dd.MM.yyyy")));
        p.drawText(QRectF(g.left, g.top / 2, size.width() - g.left - 4, g.top / 2), Qt::AlignRight | Qt::AlignVCenter,
                   m_last.toString(QStringLiteral("dd.MM.yyyy")));
    }
    p.setPen(kGrid);
    p.drawLine(QPointF(g.left, g.top), QPointF(g.left, size.height()));
    // the first day of each month as a vertical line, when days are wide enough to tell
    if (m_first.isValid() && g.dayWidth * 30 >= 20)
        for (QDate d(m_first.year(), m_first.month(), 1); d <= m_last; d = d.addMonths(1))
            if (d > m_first) {
                // The loop starts on the 1st of the first month, which is never after the start of
                // the axis, so only later months get a line. A chart from 15 March has its first
                // line on 1 April, 17 days in.
                const double x = g.left + m_first.daysTo(d) * g.dayWidth;
                p.drawLine(QPointF(x, g.top), QPointF(x, size.height()));
            }

    const bool labels = g.rowHeight >= kMinLabelRow;
    const double rowTop = exposed.isEmpty() ? 0 : exposed.top();
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the 1 added to reach
    // its edge.
    const double rowBottom = exposed.isEmpty() ? size.height() : exposed.bottom() + 1;
    for (int i = 0; i < m_bars.size(); ++i) {
        const double y = g.top + m_rows[i] * g.rowHeight;
        // Only the rows are skipped by the exposed area; header, month lines and links are drawn
        // each time.
        if (y + g.rowHeight < rowTop || y > rowBottom) continue;
        const QRectF r = barRect(i, size);
        p.fillRect(r, kBar);
        // On a smaller bar the outline would cover the fill, so it is left out.
        if (r.height() >= 4 && r.width() >= 4) {
            p.setPen(kBarEdge);
            p.drawRect(r);
        }
        if (labels) {
            p.setPen(Qt::black);
            p.drawText(QRectF(2, y, g.left - 4, g.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(m_bars[i].label, Qt::ElideRight, int(g.left - 4)));
        }
    }
    if (m_links) {
        // Maps a position to its bar. When several bars share an ordine the last one in the list
        // replaces the others and becomes the start of the links. A dep that matches no bar, or
        // the bar itself, draws nothing.
        QHash<int, int> byOrdine;
        for (int i = 0; i < m_bars.size(); ++i) byOrdine.insert(m_bars[i].ordine, i);
        p.setPen(QPen(Qt::darkGray, 1));
        for (int i = 0; i < m_bars.size(); ++i) {
            if (m_bars[i].dep < 0) continue;
            const auto it = byOrdine.constFind(m_bars[i].dep);
            if (it == byOrdine.constEnd() || *it == i) continue;
            const QRectF from = barRect(*it, size), to = barRect(i, size);
            const QPointF a(from.right(), from.center().y()), b(to.left(), to.center().y());
            // The link leaves the predecessor's end 3 pixels to the right, runs vertically to the
            // row of the bar and then across to its start. When the bar starts earlier than that
            // point, the last stretch runs backwards.
            QPainterPath path(a);
            path.lineTo(a.x() + 3, a.y());
            path.lineTo(a.x() + 3, b.y());
            path.lineTo(b);
            p.drawPath(path);
            p.drawLine(b, b + QPointF(-3, -3));
            p.drawLine(b, b + QPointF(-3, 3));
        }
    }
    p.restore();
}

QImage GanttChart::render(const QSize& size) const {
    // The new image holds undefined pixels; paint fills the whole size with white before drawing.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    paint(p, size);
    return img;
}

void GanttChart::print(QPrinter& printer) const {
    QPainter p(&printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // drawn at screen scale, then scaled to the page
    const QSize logical(1100, int(1100.0 * page.height() / std::max(1, page.width())));
    // The logical height follows the page's proportions, so both factors are practically equal. A
    // page of 4400 by 6600 pixels gives a drawing of 1100 by 1650, scaled by 4.
    p.scale(double(page.width()) / logical.width(), double(page.height()) / logical.height());
    // a font sized in the drawing's own units, so that it scales with it
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    paint(p, logical);
}

// ---------------------------------------------------------------- GanttView

GanttView::GanttView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GanttView"));
    // Qt then does not clear the background before a paint event, which relies on paint covering
    // the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Only the height of the natural size is used, and it does not depend on the width. As a minimum
// height it keeps the rows at full height, leaving the rest to scrolling.
void GanttView::chartChanged() {
    const int w = parentWidget() ? parentWidget()->width() : width();
    setMinimumHeight(m_chart.naturalSize(w).height());
    update();
}

void GanttView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    m_chart.paint(p, size(), e->rect());
}

void GanttView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The scale depends on the whole size, so a resize moves every bar and not just the newly
    // exposed strip.
    update();
}

} // namespace qir
