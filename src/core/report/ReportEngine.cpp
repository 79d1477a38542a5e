#include "core/report/ReportEngine.h"
#include "core/FileTexts.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/grid/BusyBar.h"
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>
#include <thread>
#include <unordered_map>

namespace qir::report {

namespace {
constexpr double kMeasureDpi = 1200.0;
constexpr double kEps = 0.001;
} // namespace

namespace {

// The device every text is measured on: a fine resolution, so that what is
// measured is what the PDF (written at the same resolution) draws.
QPaintDevice& measureDevice() {
    thread_local QImage device = [] {
        QImage img(1, 1, QImage::Format_Mono);
        img.setDotsPerMeterX(int(std::lround(kMeasureDpi / 0.0254)));
        img.setDotsPerMeterY(int(std::lround(kMeasureDpi / 0.0254)));
        return img;
    }();
    return device;
}

// The text as a layout reads it: '\n' starts a new line.
QString layoutTextOf(const QString& text) {
    QString t = text;
    t.replace(u'\n', QChar::LineSeparator);
    return t;
}

// Lays a layout's text out in lines: one line per '\n' when `width` is
// negative, else lines of at most `width` pixels of the layout's device,
// broken between words and inside a word that is longer than a line (an
// amount in words is one). Returns the size taken, in the device's pixels.
QSizeF layoutLines(QTextLayout& layout, double width, Qt::Alignment align) {
    QTextOption opt(align & Qt::AlignHorizontal_Mask);
    opt.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    double y = 0, w = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width < 0 ? 1e9 : width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        w = std::max(w, line.naturalTextWidth());
    }
    layout.endLayout();
    return {w, y};
}

} // namespace

QSizeF textSizeMm(const QFont& font, double widthMm, const QString& text, bool wrap) {
    QPaintDevice& device = measureDevice();
    const double pxPerMm = device.logicalDpiX() / 25.4;
    QTextLayout layout(layoutTextOf(text), font, &device);
    const QSizeF s = layoutLines(layout, wrap ? widthMm * pxPerMm : -1, Qt::AlignLeft);
    return {s.width() / pxPerMm, s.height() / pxPerMm};
}

double textHeightMm(const QFont& font, double widthMm, const QString& text) {
    return textSizeMm(font, widthMm, text, true).height();
}

// ---- the engine ------------------------------------------------------------

namespace {

class Engine {
public:
    Engine(const Report& r, const ReportData& d, PageSink* sink, int pages, QStringList* unprintable = nullptr)
        : R(r), D(d), m_sink(sink), m_pages(pages), m_unprintable(unprintable) {
        m_title = r.band(BandKind::Title);
        m_pageHeader = r.band(BandKind::PageHeader);
        m_pageFooter = r.band(BandKind::PageFooter);
        m_detail = r.band(BandKind::Detail);
        m_summary = r.band(BandKind::Summary);
        for (const QString& g : r.groupFields()) {
            m_groupHeader.push_back(r.groupBand(BandKind::GroupHeader, g));
            m_groupFooter.push_back(r.groupBand(BandKind::GroupFooter, g));
        }
        if (!r.data.isEmpty()) {
            m_ds = d.connection(r.data);
            if (!m_ds)
                throw ReportError(
                    QStringLiteral("Conexiunea de date %1 a raportului %2 nu este legata.").arg(r.data, r.name));
            for (const QString& g : r.groupFields()) {
                const int c = m_ds->fieldIndex(g);
                if (c < 0)
                    throw ReportError(QStringLiteral("Raportul %1 grupeaza dupa campul %2, care lipseste din %3.")
                                          .arg(r.name, g, r.data));
                m_groupCols.push_back(c);
            }
            m_rows = m_ds->recordCount();
        }
        m_ctx.data = &D;
        m_ctx.ds = m_ds;
        m_ctx.pages = m_pages;
        m_ctx.numbers = r.numbers;
        m_left = r.margins.left();
        m_top = r.margins.top();
        m_right = r.pageSize.width() - r.margins.right();
        m_bottom = r.pageSize.height() - r.margins.bottom();
        m_colWidth = (m_right - m_left - (r.columns - 1) * r.columnGap) / r.columns;
    }

    int run() {
        startPage();
        if (m_detail || !m_groupCols.empty()) {
            std::vector<int> start(m_groupCols.size(), 0);
            for (int r = 0; r < m_rows; ++r) {
                const int changed = r == 0 ? 0 : changeLevel(r);
                if (r > 0)
                    for (int l = int(m_groupCols.size()) - 1; l >= changed; --l) groupFooter(l, start[l], r);
                for (int l = changed; l < int(m_groupCols.size()); ++l) {
                    start[l] = r;
                    groupHeader(l, r);
                }
                m_groupFirst = m_groupCols.empty() ? 0 : start.back();
                if (m_detail) detailRow(r);
                m_lastRow = r;
            }
            if (m_rows > 0)
                for (int l = int(m_groupCols.size()) - 1; l >= 0; --l) groupFooter(l, start[l], m_rows);
        }
        if (m_summary && !labels()) {
            leaveColumns();
            emitBand(*m_summary, whole(), false);
        }
        endPage();
        return m_page;
    }

private:
    const Report& R;
    const ReportData& D;
    PageSink* m_sink;
    int m_pages;
    QStringList* m_unprintable;
    const Band *m_title, *m_pageHeader, *m_pageFooter, *m_detail, *m_summary;
    std::vector<const Band*> m_groupHeader, m_groupFooter;
    std::vector<int> m_groupCols;
    const Dataset* m_ds = nullptr;
    int m_rows = 0;
    EvalContext m_ctx;
    double m_left, m_top, m_right, m_bottom, m_colWidth;
    double m_y = 0, m_dataTop = 0, m_maxY = 0;
    int m_col = 0, m_page = 0, m_label = 0;
    int m_pageFirstRow = 0, m_lastRow = -1, m_groupFirst = 0;
    Page m_items;
    QHash<QString, QImage> m_images;
    std::unordered_map<const Element*, QFontMetricsF> m_metrics;

    struct Range {
        int row, from, to;
    };
    Range whole() const { return {m_rows > 0 ? std::max(0, m_lastRow) : -1, 0, m_rows}; }
    bool labels() const { return R.labels.across > 0; }
    double bottomLimit() const { return m_bottom - (m_pageFooter ? m_pageFooter->height : 0); }

    int changeLevel(int r) const {
        for (int l = 0; l < int(m_groupCols.size()); ++l)
            if (m_ds->valueAt(r, m_groupCols[l]) != m_ds->valueAt(r - 1, m_groupCols[l])) return l;
        return int(m_groupCols.size());
    }
    int groupEnd(int level, int from) const {
        int r = from + 1;
        while (r < m_rows && changeLevel(r) > level) ++r;
        return r;
    }

    void setContext(const Range& rg) {
        m_ctx.row = rg.row;
        m_ctx.aggFrom = rg.from;
        m_ctx.aggTo = rg.to;
        m_ctx.groupFirst = m_groupFirst;
        m_ctx.page = m_page;
    }

    [[noreturn]] void rethrow(const Element& e, const QString& why) const {
        throw ReportError(QStringLiteral("%1, raportul %2, linia %3: %4")
                              .arg(QFileInfo(R.file).fileName(), R.name)
                              .arg(e.line)
                              .arg(why));
    }

    QString elementText(const Element& e) const {
        try {
            if (e.kind == ElementKind::Text) {
                QString out = e.literal[0];
                for (size_t i = 0; i < e.parts.size(); ++i)
                    out += formatValue(e.parts[i]->eval(m_ctx), {}, R.numbers) + e.literal[i + 1];
                return out;
            }
            return formatValue(e.value->eval(m_ctx), e.format, R.numbers);
        } catch (const ReportError& x) {
            rethrow(e, x.message());
        } catch (const UserError& x) {
            rethrow(e, x.text());
        } catch (const std::exception& x) {
            rethrow(e, QString::fromUtf8(x.what()));
        }
    }

    // Where the elements of a band go for the current row. A text that does
    // not fit its box on one line wraps; a text taller than its box makes the
    // box taller, and whatever lies wholly under the box moves down by as
    // much; the band grows with its content. So nothing printed is cut.
    struct Placed {
        QString text;
        double y = 0, h = 0;
        bool wrap = false;
    };
    struct Arranged {
        std::vector<Placed> items;
        double height = 0;
    };

    Arranged arrange(const Band& b, const Range& rg) {
        setContext(rg);
        Arranged a;
        a.items.resize(b.elements.size());
        a.height = b.height;
        const auto top = [](const Element& e) { return e.kind == ElementKind::Line ? std::min(e.y, e.y + e.h) : e.y; };
        const auto bottom = [](const Element& e) {
            return e.kind == ElementKind::Line ? std::max(e.y, e.y + e.h) : e.y + e.h;
        };
        std::vector<size_t> order(b.elements.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t x, size_t y) { return top(b.elements[x]) < top(b.elements[y]); });
        struct Push {
            double below, by;
        };
        std::vector<Push> pushes;
        for (size_t i : order) {
            const Element& e = b.elements[i];
            Placed& p = a.items[i];
            double shift = 0;
            for (const Push& q : pushes)
                if (q.below <= top(e) + kEps) shift = std::max(shift, q.by);
            p.y = e.y + shift;
            p.h = e.h;
            bool grew = false;
            if (e.kind == ElementKind::Text || e.kind == ElementKind::Field || e.kind == ElementKind::Barcode)
                p.text = elementText(e);
            if ((e.kind == ElementKind::Text || e.kind == ElementKind::Field) && !p.text.isEmpty()) {
                p.wrap = e.wrap;
                const double needed = neededHeight(e, p.text, p.wrap);
                if (needed > e.h + kEps) {
                    p.h = needed;
                    grew = true;
                    pushes.push_back({bottom(e), shift + needed - e.h});
                }
            }
            if (grew)
                a.height = std::max(a.height, p.y + p.h);
            else if (shift > 0)
                a.height = std::max(a.height, b.height + shift);
        }
        return a;
    }

    // The height a text takes in its element's box; `wrap` is turned on for
    // a text too wide for one line.
    double neededHeight(const Element& e, const QString& text, bool& wrap) {
        auto f = m_metrics.find(&e);
        if (f == m_metrics.end()) f = m_metrics.emplace(&e, QFontMetricsF(e.font, &measureDevice())).first;
        const QFontMetricsF& fm = f->second;
        const double pxPerMm = measureDevice().logicalDpiX() / 25.4;
        if (!text.contains(u'\n') && fm.horizontalAdvance(text) <= e.w * pxPerMm) // the common case: one line that fits
            return fm.height() / pxPerMm;
        const QSizeF one = textSizeMm(e.font, e.w, text, false);
        if (one.width() > e.w + kEps) wrap = true;
        return wrap ? textSizeMm(e.font, e.w, text, true).height() : one.height();
    }

    double bandHeight(const Band& b, const Range& rg) { return arrange(b, rg).height; }

    void place(const Band& b, const Range& rg, double x0, double y0, const Arranged* done = nullptr) {
        if (!m_sink) return;
        Arranged own;
        if (!done) {
            own = arrange(b, rg);
            done = &own;
        }
        setContext(rg);
        for (size_t i = 0; i < b.elements.size(); ++i) {
            const Element& e = b.elements[i];
            const Placed& at = done->items[i];
            PageItem it;
            it.rect = QRectF(x0 + e.x, y0 + at.y, e.w, e.kind == ElementKind::Line ? e.h : at.h);
            it.font = e.font;
            it.align = e.align;
            it.wrap = at.wrap;
            it.color = e.color;
            it.fill = e.fill;
            it.penWidth = e.penWidth;
            switch (e.kind) {
                case ElementKind::Text:
                case ElementKind::Field:
                    it.kind = PageItem::Text;
                    it.text = at.text;
                    if (it.text.isEmpty()) continue;
                    break;
                case ElementKind::Line:
                    it.kind = PageItem::Line;
                    break;
                case ElementKind::Box:
                    it.kind = PageItem::Box;
                    break;
                case ElementKind::Barcode: {
                    it.kind = PageItem::Barcode;
                    it.text = at.text;
                    if (it.text.trimmed().isEmpty()) continue;
                    try {
                        it.barcode = std::make_shared<BarcodeSymbol>(encodeBarcode(e.barcode, it.text, e.barcodeText));
                    } catch (const ReportError& x) {
                        // one bad code does not stop the others: its place shows
                        // the code as text, and the run names it
                        if (m_unprintable && !m_unprintable->contains(x.message())) m_unprintable->append(x.message());
                        it.kind = PageItem::Text;
                        it.align = Qt::AlignHCenter | Qt::AlignVCenter;
                        it.wrap = true;
                        it.rect.setHeight(std::max(it.rect.height(), textHeightMm(it.font, it.rect.width(), it.text)));
                        break;
                    }
                    it.barcodeType = e.barcode;
                    break;
                }
                case ElementKind::Image: {
                    it.kind = PageItem::Image;
                    if (!e.imageFile.isEmpty()) {
                        const QString path = QFileInfo(R.file).dir().filePath(e.imageFile);
                        auto f = m_images.find(path);
                        if (f == m_images.end()) f = m_images.insert(path, QImage(path));
                        it.image = *f;
                    } else {
                        Value v;
                        try {
                            v = e.value->eval(m_ctx);
                        } catch (const ReportError& x) {
                            rethrow(e, x.message());
                        }
                        if (v.type() == FieldType::Bytes)
                            it.image = QImage::fromData(v.asBytes());
                        else if (!v.isNull())
                            it.image = QImage(v.asString());
                    }
                    if (it.image.isNull()) continue; // a missing picture leaves its place empty
                    break;
                }
            }
            m_items.push_back(std::move(it));
        }
    }

    void startPage() {
        ++m_page;
        m_items.clear();
        m_y = m_top;
        m_col = 0;
        m_label = 0;
        m_pageFirstRow = m_lastRow + 1;
        if (m_page == 1 && m_title && !labels()) { // the title opens the first page, above its page header
            const Arranged a = arrange(*m_title, whole());
            place(*m_title, whole(), m_left, m_y, &a);
            m_y += a.height;
        }
        if (m_pageHeader) {
            const Range rg{m_lastRow + 1 < m_rows ? m_lastRow + 1 : -1, 0, m_lastRow + 1};
            const Arranged a = arrange(*m_pageHeader, rg);
            place(*m_pageHeader, rg, m_left, m_y, &a);
            m_y += a.height;
        }
        m_dataTop = m_maxY = m_y;
    }

    void endPage() {
        if (m_pageFooter) {
            const Range rg{m_lastRow, m_pageFirstRow, m_lastRow + 1};
            place(*m_pageFooter, rg, m_left, m_bottom - m_pageFooter->height);
        }
        if (m_sink) m_sink->page(m_page, m_items);
        m_items.clear();
    }

    void newPage() {
        endPage();
        startPage();
    }

    // Moves to the next column, or the next page after the last column.
    void nextColumnOrPage(bool columnBand) {
        if (columnBand && m_col + 1 < R.columns) {
            ++m_col;
            m_y = m_dataTop;
        } else
            newPage();
    }

    void leaveColumns() {
        if (R.columns > 1) {
            m_y = std::max(m_y, m_maxY);
            m_col = 0;
        }
    }

    void emitBand(const Band& b, const Range& rg, bool columnBand) {
        const Arranged a = arrange(b, rg);
        const double h = a.height;
        if (m_y + h > bottomLimit() + kEps && m_y > m_dataTop + kEps) nextColumnOrPage(columnBand);
        const double x = columnBand ? m_left + m_col * (m_colWidth + R.columnGap) : m_left;
        place(b, rg, x, m_y, &a);
        m_y += h;
        m_maxY = std::max(m_maxY, m_y);
    }

    void groupHeader(int level, int row) {
        const Band* b = m_groupHeader[size_t(level)];
        if (!b || labels()) return;
        const int end = groupEnd(level, row);
        const Range rg{row, row, end};
        if (b->keepTogether) {
            const double total = groupHeight(level, row, end);
            const double room = bottomLimit() - m_dataTop;
            double need = total;
            if (total > room) { // too long for any page: at least the header with its first line
                need = bandHeight(*b, rg);
                if (m_detail) need += bandHeight(*m_detail, {row, 0, m_rows});
            }
            if (m_y + need > bottomLimit() + kEps && m_y > m_dataTop + kEps) nextColumnOrPage(true);
        }
        emitBand(*b, rg, true);
    }

    void groupFooter(int level, int from, int to) {
        const Band* b = m_groupFooter[size_t(level)];
        if (!b || labels()) return;
        emitBand(*b, {to - 1, from, to}, true);
    }

    double groupHeight(int level, int from, int to) {
        double h = bandHeight(*m_groupHeader[size_t(level)], {from, from, to});
        const int levels = int(m_groupCols.size());
        for (int r = from; r < to; ++r) {
            if (r > from) {
                const int changed = changeLevel(r);
                for (int l = std::max(changed, level + 1); l < levels; ++l) {
                    if (m_groupFooter[size_t(l)]) h += bandHeight(*m_groupFooter[size_t(l)], {r - 1, from, r});
                    if (m_groupHeader[size_t(l)]) h += bandHeight(*m_groupHeader[size_t(l)], {r, r, to});
                }
            } else
                for (int l = level + 1; l < levels; ++l)
                    if (m_groupHeader[size_t(l)]) h += bandHeight(*m_groupHeader[size_t(l)], {r, r, to});
            if (m_detail) h += bandHeight(*m_detail, {r, 0, m_rows});
        }
        for (int l = levels - 1; l >= level; --l)
            if (m_groupFooter[size_t(l)]) h += bandHeight(*m_groupFooter[size_t(l)], {to - 1, from, to});
        return h;
    }

    void detailRow(int r) {
        const Range rg{r, 0, m_rows};
        if (labels()) {
            const LabelSheet& L = R.labels;
            if (m_label == L.across * L.down) newPage();
            const int cell = m_label++;
            const double x = L.left + (cell % L.across) * (L.width + L.gapX);
            const double y = L.top + (cell / L.across) * (L.height + L.gapY);
            m_lastRow = r - 1; // the page footer of a new page counts from here
            place(*m_detail, rg, x, y);
            return;
        }
        emitBand(*m_detail, rg, true);
    }
};

} // namespace

int renderReport(const Report& report, const ReportData& data, PageSink& sink, QStringList* unprintable) {
    int pages = 0;
    if (report.needsPageCount()) pages = Engine(report, data, nullptr, 0).run();
    sink.beginDocument(report.pageSize, report.title.isEmpty() ? report.name : report.title);
    const int n = Engine(report, data, &sink, pages, unprintable).run();
    sink.endDocument();
    return n;
}

// ---- painting ----------------------------------------------------------------

void paintPage(QPainter& p, const Page& items, double pxPerMm, double zoom) {
    auto px = [&](const QRectF& r) {
        return QRectF(r.x() * pxPerMm, r.y() * pxPerMm, r.width() * pxPerMm, r.height() * pxPerMm);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const PageItem& it : items) {
        switch (it.kind) {
            case PageItem::Text: {
                QFont f = it.font;
                f.setPointSizeF(it.font.pointSizeF() * zoom);
                p.setFont(f);
                p.setPen(it.color);
                if (it.wrap) { // broken into lines of the box's width, as the engine measured it
                    const QRectF r = px(it.rect);
                    QTextLayout layout(layoutTextOf(it.text), f, p.device());
                    const QSizeF used = layoutLines(layout, r.width(), it.align);
                    double y = r.top();
                    if (it.align & Qt::AlignBottom)
                        y = r.bottom() - used.height();
                    else if (it.align & Qt::AlignVCenter)
                        y = r.top() + (r.height() - used.height()) / 2;
                    p.save();
                    p.setClipRect(r.adjusted(-1, -1, 1, 1));
                    layout.draw(&p, QPointF(r.left(), y));
                    p.restore();
                } else
                    p.drawText(px(it.rect), int(it.align) | (it.text.contains(u'\n') ? 0 : Qt::TextSingleLine),
                               it.text);
                break;
            }
            case PageItem::Line:
                p.setPen(QPen(it.color, std::max(0.0, it.penWidth * pxPerMm)));
                p.drawLine(QPointF(it.rect.left() * pxPerMm, it.rect.top() * pxPerMm),
                           QPointF((it.rect.left() + it.rect.width()) * pxPerMm,
                                   (it.rect.top() + it.rect.height()) * pxPerMm));
                break;
            case PageItem::Box:
                p.setPen(it.penWidth > 0 ? QPen(it.color, it.penWidth * pxPerMm) : QPen(Qt::NoPen));
                p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
                p.drawRect(px(it.rect));
                p.setBrush(Qt::NoBrush);
                break;
            case PageItem::Image: {
                const QRectF r = px(it.rect);
                QSizeF s = it.image.size();
                s.scale(r.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(r.topLeft(), s), it.image);
                break;
            }
            case PageItem::Barcode:
                if (it.barcode) drawBarcode(p, *it.barcode, px(it.rect), it.barcodeType);
                break;
        }
    }
    p.restore();
}

// ---- sinks -------------------------------------------------------------------

namespace {

class PdfSink : public PageSink {
public:
    explicit PdfSink(QIODevice& out) : m_out(out) {}
    void beginDocument(const QSizeF& size, const QString& title) override {
        m_writer = std::make_unique<QPdfWriter>(&m_out);
        m_writer->setResolution(1200);
        m_writer->setPageSize(QPageSize(size, QPageSize::Millimeter));
        m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        m_writer->setTitle(title);
        m_writer->setCreator(QStringLiteral("rivizuvoz"));
    }
    void page(int number, const Page& items) override {
        if (!m_painter) {
            m_painter = std::make_unique<QPainter>();
            if (!m_painter->begin(m_writer.get())) throw ReportError(QStringLiteral("Fisierul PDF nu poate fi scris."));
        } else if (!m_writer->newPage())
            throw ReportError(QStringLiteral("Fisierul PDF nu poate fi scris."));
        paintPage(*m_painter, items, m_writer->resolution() / 25.4);
    }
    void endDocument() override {
        if (!m_painter) { // no page at all still makes a valid, empty document
            m_painter = std::make_unique<QPainter>();
            m_painter->begin(m_writer.get());
        }
        m_painter->end();
    }

private:
    QIODevice& m_out;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

QString htmlEscape(const QString& s) { return s.toHtmlEscaped(); }

class HtmlSink : public PageSink {
public:
    explicit HtmlSink(QIODevice& out) : m_out(out) {}
    void beginDocument(const QSizeF& size, const QString& title) override {
        m_size = size;
        write(QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n"
                             "body{background:#888;margin:0}\n"
                             ".page{position:relative;background:#fff;margin:8mm auto;overflow:hidden;"
                             "width:%2mm;height:%3mm}\n"
                             ".page>*{position:absolute;margin:0;box-sizing:border-box}\n"
                             "@media print{body{background:none}.page{margin:0;page-break-after:always}}\n"
                             "</style></head><body>\n")
                  .arg(htmlEscape(title))
                  .arg(size.width())
                  .arg(size.height()));
    }
    void page(int number, const Page& items) override {
        write(QStringLiteral("<div class=\"page\" id=\"p%1\">\n").arg(number));
        for (const PageItem& it : items) {
            const QRectF& r = it.rect;
            const QString pos = QStringLiteral("left:%1mm;top:%2mm;width:%3mm;height:%4mm;")
                                    .arg(r.x(), 0, 'f', 2)
                                    .arg(r.y(), 0, 'f', 2)
                                    .arg(std::abs(r.width()), 0, 'f', 2)
                                    .arg(std::abs(r.height()), 0, 'f', 2);
            switch (it.kind) {
                case PageItem::Text: {
                    const char* ta = it.align & Qt::AlignRight     ? "right"
                                     : it.align & Qt::AlignHCenter ? "center"
                                                                   : "left";
                    write(QStringLiteral("<div style=\"%1font:%2%3%4pt '%5';text-align:%6;color:%7;%8\">%9</div>\n")
                              .arg(pos)
                              .arg(it.font.italic() ? QStringLiteral("italic ") : QString())
                              .arg(it.font.bold() ? QStringLiteral("bold ") : QString())
                              .arg(it.font.pointSizeF())
                              .arg(htmlEscape(it.font.family()))
                              .arg(QLatin1String(ta))
                              .arg(it.color.name())
                              .arg(it.wrap ? QStringLiteral("overflow-wrap:anywhere;")
                                           : QStringLiteral("white-space:pre;"))
                              .arg(htmlEscape(it.text)));
                    break;
                }
                case PageItem::Line:
                case PageItem::Box: {
                    const bool line = it.kind == PageItem::Line;
                    const double x = std::min(r.left(), r.left() + r.width()),
                                 y = std::min(r.top(), r.top() + r.height());
                    write(QStringLiteral("<svg style=\"left:%1mm;top:%2mm;width:%3mm;height:%4mm;overflow:visible\" "
                                         "viewBox=\"0 0 %5 %6\">")
                              .arg(x, 0, 'f', 2)
                              .arg(y, 0, 'f', 2)
                              .arg(std::max(0.01, std::abs(r.width())), 0, 'f', 2)
                              .arg(std::max(0.01, std::abs(r.height())), 0, 'f', 2)
                              .arg(std::max(0.01, std::abs(r.width())), 0, 'f', 2)
                              .arg(std::max(0.01, std::abs(r.height())), 0, 'f', 2));
                    if (line)
                        write(QStringLiteral(
                                  "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>")
                                  .arg(r.left() - x)
                                  .arg(r.top() - y)
                                  .arg(r.left() + r.width() - x)
                                  .arg(r.top() + r.height() - y)
                                  .arg(it.color.name())
                                  .arg(it.penWidth));
                    else
                        write(QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"%3\" "
                                             "stroke=\"%4\" stroke-width=\"%5\"/>")
                                  .arg(r.width())
                                  .arg(r.height())
                                  .arg(it.fill.isValid() ? it.fill.name() : QStringLiteral("none"))
                                  .arg(it.penWidth > 0 ? it.color.name() : QStringLiteral("none"))
                                  .arg(it.penWidth));
                    write(QStringLiteral("</svg>\n"));
                    break;
                }
                case PageItem::Image: {
                    QByteArray png;
                    QBuffer buf(&png);
                    buf.open(QIODevice::WriteOnly);
                    it.image.save(&buf, "PNG");
                    write(QStringLiteral("<img style=\"%1object-fit:contain;object-position:left top\" "
                                         "src=\"data:image/png;base64,%2\">\n")
                              .arg(pos, QString::fromLatin1(png.toBase64())));
                    break;
                }
                case PageItem::Barcode: {
                    const BarcodeSymbol& s = *it.barcode;
                    write(QStringLiteral("<svg style=\"%1\" viewBox=\"0 0 %2 %3\" preserveAspectRatio=\"%4\" "
                                         "data-code=\"%5\"><g fill=\"#000\">")
                              .arg(pos)
                              .arg(s.width)
                              .arg(s.height)
                              .arg(it.barcodeType == BarcodeType::Qr ? QStringLiteral("xMidYMid meet")
                                                                     : QStringLiteral("none"))
                              .arg(htmlEscape(s.data)));
                    for (const QRectF& b : s.bars)
                        write(QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>")
                                  .arg(b.x())
                                  .arg(b.y())
                                  .arg(b.width())
                                  .arg(b.height()));
                    for (const auto& t : s.texts)
                        write(QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"%3\" text-anchor=\"middle\" "
                                             "font-family=\"DejaVu Sans\">%4</text>")
                                  .arg(t.at.x())
                                  .arg(t.at.y())
                                  .arg(t.size * 0.9)
                                  .arg(htmlEscape(t.text)));
                    write(QStringLiteral("</g></svg>\n"));
                    break;
                }
            }
        }
        write(QStringLiteral("</div>\n"));
    }
    void endDocument() override { write(QStringLiteral("</body></html>\n")); }

private:
    void write(const QString& s) {
        const QByteArray b = s.toUtf8();
        if (m_out.write(b) != b.size())
            throw ReportError(QStringLiteral("Fisierul nu poate fi scris: %1").arg(m_out.errorString()));
    }
    QIODevice& m_out;
    QSizeF m_size;
};

// Plain text: a grid of characters, 2 mm a column and 6 lines an inch;
// pages end with a form feed.
class TextSink : public PageSink {
public:
    static constexpr double kColMm = 2.0, kRowMm = 25.4 / 6;
    explicit TextSink(QIODevice& out) : m_out(out) {}
    void page(int number, const Page& items) override {
        std::vector<QString> grid;
        auto put = [&](int row, int col, const QString& s) {
            if (row < 0 || col < 0) return;
            if (int(grid.size()) <= row) grid.resize(size_t(row) + 1);
            QString& line = grid[size_t(row)];
            if (line.size() < col + s.size()) line = line.leftJustified(col + int(s.size()), u' ');
            line.replace(col, s.size(), s);
        };
        // Lines follow the items' tops in order: tops within a millimetre share
        // a line, and a gap becomes as many lines as it spans (at least one).
        std::vector<const PageItem*> order;
        for (const PageItem& it : items) order.push_back(&it);
        std::stable_sort(order.begin(), order.end(),
                         [](const PageItem* a, const PageItem* b) { return a->rect.top() < b->rect.top(); });
        double prevTop = 0;
        int prevRow = -1, nextFree = 0;
        for (const PageItem* ip : order) {
            const PageItem& it = *ip;
            int row = prevRow;
            if (prevRow < 0 || it.rect.top() - prevTop > 1.0) {
                const int gap = prevRow < 0 ? int(std::lround(it.rect.top() / kRowMm))
                                            : std::max(1, int(std::lround((it.rect.top() - prevTop) / kRowMm)));
                row = std::max(prevRow + gap, nextFree);
                prevTop = it.rect.top();
                prevRow = row;
            }
            const int col = int(std::lround(it.rect.left() / kColMm));
            const int width = std::max(1, int(std::lround(it.rect.width() / kColMm)));
            if (it.kind == PageItem::Text || it.kind == PageItem::Barcode) {
                QStringList lines;
                if (it.wrap)
                    lines = wrap(it.text, width);
                else
                    lines = it.text.split(u'\n');
                nextFree = std::max(nextFree, row + int(lines.size()));
                for (int k = 0; k < lines.size(); ++k) {
                    QString s = lines[k];
                    if (it.align & Qt::AlignRight)
                        put(row + k, std::max(col, col + width - int(s.size())), s);
                    else if (it.align & Qt::AlignHCenter)
                        put(row + k, std::max(col, col + (width - int(s.size())) / 2), s);
                    else
                        put(row + k, col, s);
                }
            } else if (it.kind == PageItem::Line && std::abs(it.rect.height()) < kRowMm / 2 &&
                       std::abs(it.rect.width()) >= kColMm) {
                put(row, std::min(col, col + int(std::lround(it.rect.width() / kColMm))),
                    QString(std::abs(width), u'-'));
            }
        }
        QString text;
        if (number > 1) text += u'\f';
        for (QString& l : grid) {
            while (l.endsWith(u' ')) l.chop(1);
            text += l + u'\n';
        }
        const QByteArray b = text.toUtf8();
        if (m_out.write(b) != b.size())
            throw ReportError(QStringLiteral("Fisierul nu poate fi scris: %1").arg(m_out.errorString()));
    }

private:
    static QStringList wrap(const QString& t, int width) {
        QStringList out;
        for (const QString& para : t.split(u'\n')) {
            QString cur;
            for (QString w : para.split(u' ', Qt::SkipEmptyParts)) {
                if (!cur.isEmpty() && cur.size() + 1 + w.size() > width) {
                    out << cur;
                    cur.clear();
                }
                while (w.size() > width) { // a word longer than the line is cut into lines
                    out << w.left(width);
                    w = w.mid(width);
                }
                cur += (cur.isEmpty() ? QString() : QStringLiteral(" ")) + w;
            }
            out << cur;
        }
        return out;
    }
    QIODevice& m_out;
};

// RTF: one paragraph per line of items (items whose tops are within half a
// millimetre), each item at a tab stop of its own; a page break between pages.
class RtfSink : public PageSink {
public:
    explicit RtfSink(QIODevice& out) : m_out(out) {}
    static int twips(double mm) { return int(std::lround(mm * 1440 / 25.4)); }
    void beginDocument(const QSizeF& size, const QString&) override {
        write(QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n"
                             "\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0\n")
                  .arg(twips(size.width()))
                  .arg(twips(size.height())));
    }
    void page(int number, const Page& items) override {
        if (number > 1) write(QStringLiteral("\\page\n"));
        std::vector<const PageItem*> texts;
        for (const PageItem& it : items)
            if (it.kind == PageItem::Text || it.kind == PageItem::Barcode) texts.push_back(&it);
        std::stable_sort(texts.begin(), texts.end(), [](const PageItem* a, const PageItem* b) {
            if (std::abs(a->rect.top() - b->rect.top()) > 0.5) return a->rect.top() < b->rect.top();
            return a->rect.left() < b->rect.left();
        });
        double lastTop = 0;
        for (size_t i = 0; i < texts.size();) {
            size_t j = i;
            const double top = texts[i]->rect.top();
            while (j < texts.size() && std::abs(texts[j]->rect.top() - top) <= 0.5) ++j;
            QString par = QStringLiteral("\\pard\\sb%1").arg(std::max(0, twips(top - lastTop) - 240));
            QString body;
            for (size_t k = i; k < j; ++k) {
                const PageItem& it = *texts[k];
                const char* kind = it.align & Qt::AlignRight ? "\\tqr" : it.align & Qt::AlignHCenter ? "\\tqc" : "";
                const double at = it.align & Qt::AlignRight     ? it.rect.right()
                                  : it.align & Qt::AlignHCenter ? it.rect.center().x()
                                                                : it.rect.left();
                par += QStringLiteral("%1\\tx%2").arg(QLatin1String(kind)).arg(twips(at));
                body += QStringLiteral("\\tab{\\fs%1%2%3 %4}")
                            .arg(int(std::lround(it.font.pointSizeF() * 2)))
                            .arg(it.font.bold() ? QStringLiteral("\\b") : QString())
                            .arg(it.font.italic() ? QStringLiteral("\\i") : QString())
                            .arg(escape(it.text));
            }
            write(par + u' ' + body + QStringLiteral("\\par\n"));
            lastTop = top;
            i = j;
        }
    }
    void endDocument() override { write(QStringLiteral("}\n")); }

private:
    static QString escape(const QString& s) {
        QString out;
        for (QChar c : s) {
            if (c == u'\\' || c == u'{' || c == u'}')
                out += u'\\' + QString(c);
            else if (c == u'\n')
                out += QStringLiteral("\\line ");
            else if (c.unicode() < 128)
                out += c;
            else
                out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        }
        return out;
    }
    void write(const QString& s) {
        const QByteArray b = s.toLatin1();
        if (m_out.write(b) != b.size())
            throw ReportError(QStringLiteral("Fisierul nu poate fi scris: %1").arg(m_out.errorString()));
    }
    QIODevice& m_out;
};

class RecordSink : public PageSink {
public:
    explicit RecordSink(RecordedReport& r) : m_r(r) {}
    void beginDocument(const QSizeF& size, const QString& title) override {
        m_r.pageSize = size;
        m_r.title = title;
    }
    void page(int, const Page& items) override { m_r.pages.push_back(items); }

private:
    RecordedReport& m_r;
};

template <class Produce>
void writeAtomically(const QString& path, OutputFormat format, Produce produce) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Fisierul %1 nu poate fi creat: %2").arg(path, fileFailureReason(file)));
    auto sink = makeFileSink(format, file);
    produce(*sink);
    if (!file.commit())
        throw ReportError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, fileFailureReason(file)));
}

} // namespace

OutputFormat formatForFile(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"htm" || ext == u"html") return OutputFormat::Html;
    if (ext == u"txt") return OutputFormat::Text;
    if (ext == u"rtf") return OutputFormat::Rtf;
    return OutputFormat::Pdf;
}

std::unique_ptr<PageSink> makeFileSink(OutputFormat f, QIODevice& out) {
    switch (f) {
        case OutputFormat::Html:
            return std::make_unique<HtmlSink>(out);
        case OutputFormat::Text:
            return std::make_unique<TextSink>(out);
        case OutputFormat::Rtf:
            return std::make_unique<RtfSink>(out);
        default:
            return std::make_unique<PdfSink>(out);
    }
}

int writeReport(const Report& report, const ReportData& data, OutputFormat format, const QString& path,
                QStringList* unprintable) {
    int pages = 0;
    writeAtomically(path, format, [&](PageSink& sink) { pages = renderReport(report, data, sink, unprintable); });
    return pages;
}

int writeReportInBackground(const Report& report, const ReportData& data, OutputFormat format, const QString& path,
                            QWidget* parent) {
    int pages = 0;
    QStringList unprintable;
    runWithBusyBar([&] { pages = writeReport(report, data, format, path, &unprintable); }, parent);
    tellUnprintable(unprintable);
    return pages;
}

void tellUnprintable(const QStringList& unprintable) {
    if (unprintable.isEmpty()) return;
    dialogs().message(QStringLiteral("Raportul s-a listat fara codurile de bare care nu pot fi scrise:\n%1")
                          .arg(unprintable.join(u'\n')),
                      MessageKind::Warning);
}

RecordedReport recordReport(const Report& report, const ReportData& data) {
    RecordedReport r;
    RecordSink sink(r);
    renderReport(report, data, sink, &r.unprintable);
    return r;
}

void writeRecorded(const RecordedReport& r, OutputFormat format, const QString& path) {
    writeAtomically(path, format, [&](PageSink& sink) {
        sink.beginDocument(r.pageSize, r.title);
        for (size_t i = 0; i < r.pages.size(); ++i) sink.page(int(i) + 1, r.pages[i]);
        sink.endDocument();
    });
}

// ---- background work ---------------------------------------------------------

void runWithBusyBar(const std::function<void()>& work, QWidget* parent, const QString& caption) {
    std::unique_ptr<QWidget> box;
    QPointer<grid::TAnimationThread> bar;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        box = std::make_unique<QWidget>(parent, Qt::Dialog | Qt::FramelessWindowHint);
        box->setWindowModality(Qt::ApplicationModal);
        auto* lay = new QVBoxLayout(box.get());
        lay->addWidget(new QLabel(caption, box.get()));
        auto* panel = new QFrame(box.get());
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumSize(300, 24);
        lay->addWidget(panel);
        box->show();
        bar = new grid::TAnimationThread(panel, grid::TAnimationThread::paintRectFor(panel, panel->lineWidth()),
                                         panel->palette().color(QPalette::Window), QColor(0, 0, 255), 25);
    }
    const std::exception_ptr err = grid::runBesideEventLoop(work);
    if (bar) bar->stop();
    box.reset();
    if (err) std::rethrow_exception(err);
}

} // namespace qir::report
