/*
 * A worker thread steps the band, draws it into an image and sends each frame by queued signal to
 * a painter object on the surface's thread. The painter keeps the latest frame and lays it over
 * the surface by catching its paint events, until a null image switches that off. Separately, a
 * helper runs work on a second thread while the caller's event loop keeps turning, so queued
 * frames still arrive.
 */
#include "core/grid/BusyBar.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <thread>

namespace qir::grid {

// Overshoot is clamped, so for a width of 0 or more each call leaves 0 <= left <= right <= width.
// With width 500 the step is 10: right reaches 500 on call 50, and call 51 clamps it and switches
// to phase 1.
void BusyBarAnimator::advance() {
    switch (m_phase) {
        case 0:
            m_right += m_step;
            if (m_right > m_width) {
                m_right = m_width;
                m_phase = 1;
            }
            break;
        case 1:
            m_left += m_step;
            if (m_left >= m_right) {
                m_left = m_right;
                m_phase = 2;
            }
            break;
        case 2:
            m_left -= m_step;
            if (m_left <= 0) {
                m_left = 0;
                m_phase = 3;
            }
            break;
        case 3:
            m_right -= m_step;
            if (m_right <= 0) {
                m_right = 0;
                m_phase = 0;
            }
            break;
    }
}

BusyBarPainter::BusyBarPainter(QWidget* surface) : QObject(surface), m_surface(surface) {
    surface->installEventFilter(this);
}

void BusyBarPainter::showFrame(const QImage& frame, const QPoint& at) {
    m_frame = frame;
    m_at = at;
    ++m_frames;
    if (m_surface) m_surface->update(QRect(at, frame.size()));
}

void BusyBarPainter::clear() {
    m_frame = QImage();
    if (m_surface) m_surface->update();
}

bool BusyBarPainter::eventFilter(QObject* o, QEvent* e) {
    if (o == m_surface && e->type() == QEvent::Paint && !m_frame.isNull()) {
        // let the surface paint itself first, then the bar over it
        m_surface->removeEventFilter(this);
        QCoreApplication::sendEvent(m_surface, e);
        m_surface->installEventFilter(this);
        QPainter p(m_surface);
        p.drawImage(m_at, m_frame);
        // The event is used up here; passed on, it would make the surface paint again, over the
        // bar.
        return true;
    }
    return false;
}

void TAnimationThread::stop() { m_stop = true; }

TAnimationThread::TAnimationThread(QWidget* paintsurface, const QRect& paintrect, const QColor& bkColor,
                                   const QColor& barColor, int interval)
    : FWnd(paintsurface), FPaintRect(paintrect), FbkColor(bkColor), FfgColor(barColor), FInterval(interval) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    m_hasSurface = paintsurface != nullptr;
    if (paintsurface) {
        auto* painter = paintsurface->findChild<BusyBarPainter*>(QString(), Qt::FindDirectChildrenOnly);
        if (!painter) painter = new BusyBarPainter(paintsurface);
        connect(this, &TAnimationThread::frameReady, painter, &BusyBarPainter::showFrame, Qt::QueuedConnection);
        connect(this, &TAnimationThread::surfaceDone, painter, &BusyBarPainter::clear, Qt::QueuedConnection);
    }
    // Comes last: run() reads the fields set above, and a frame sent before the connections exist
    // would be lost.
    start(QThread::HighPriority);
}

QRect TAnimationThread::paintRectFor(QWidget* panel, int bevelWidth) {
    return panel->rect().adjusted(bevelWidth, bevelWidth, -bevelWidth, -bevelWidth);
}

void TAnimationThread::run() {
    const int w = qMax(0, FPaintRect.width()), h = qMax(0, FPaintRect.height());
    QImage bmp(qMax(1, w), qMax(1, h), QImage::Format_RGB32);
    BusyBarAnimator anim(w);
    while (!m_stop) {
        bmp.fill(FbkColor);
        anim.advance();
        {
            QPainter p(&bmp);
            if (anim.right() > anim.left()) p.fillRect(QRect(anim.left(), 0, anim.right() - anim.left(), h), FfgColor);
        }
        // The queued copy shares its pixels with bmp; the next fill detaches bmp, so a frame still
        // waiting is not overwritten.
        if (m_hasSurface) emit frameReady(bmp, FPaintRect.topLeft()); // painted by the UI thread
        msleep(ulong(qMax(1, FInterval)));
    }
    // Queued behind the last frame, so clear() has the final word.
    emit surfaceDone();
}

std::exception_ptr runBesideEventLoop(const std::function<void()>& work) {
    std::exception_ptr err;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread t([&] {
        try {
            work();
        } catch (...) {
            err = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // When the work ends before this test, the loop is skipped; when it ends later, the queued
    // quit is handled inside exec. Setting done before posting quit covers both orders.
    if (!done) loop.exec();
    t.join();
    return err;
}

} // namespace qir::grid
