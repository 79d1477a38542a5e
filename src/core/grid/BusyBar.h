#pragma once
// The busy bar shown while a grid is exported: a band that grows from the
// left edge to the full width, shrinks from the left until it vanishes at the
// right edge, grows back leftwards from the right edge and shrinks from the
// right until it vanishes at the left edge, in about 50 frames per sweep.
//
// BusyBarAnimator holds the band's motion (testable on its own).
// TAnimationThread computes and draws frames into its own image on a worker
// thread; the image is handed to the user-interface thread, which paints it
// on the surface (widgets are painted only there).
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QThread>
#include <atomic>
#include <exception>
#include <functional>

class QWidget;

namespace qir::grid {

class BusyBarAnimator {
public:
    explicit BusyBarAnimator(int width) : m_width(width), m_step(width / 50) {}
    void advance();
    int left() const { return m_left; }
    int right() const { return m_right; }
    int phase() const { return m_phase; }
    int step() const { return m_step; }
    int width() const { return m_width; }

private:
    int m_width, m_step;
    int m_left = 0, m_right = 0, m_phase = 0;
};

// Paints the frames a TAnimationThread produces onto its surface (lives on
// the user-interface thread, as a child of the surface).
class BusyBarPainter : public QObject {
    Q_OBJECT
public:
    explicit BusyBarPainter(QWidget* surface);
    bool eventFilter(QObject* o, QEvent* e) override;
    int framesPainted() const { return m_frames; }
public slots:
    void showFrame(const QImage& frame, const QPoint& at);
    void clear();

private:
    QPointer<QWidget> m_surface;
    QImage m_frame;
    QPoint m_at;
    int m_frames = 0;
};

class TAnimationThread : public QThread {
    Q_OBJECT
public:
    // Starts at once; the thread deletes itself when it ends.
    TAnimationThread(QWidget* paintsurface, const QRect& paintrect, const QColor& bkColor, const QColor& barColor,
                     int interval);
    // Asks the thread to stop: it notices at the next frame.
    // (out of line: an inlined store through a guarded pointer trips the
    // compiler's overflow check)
    void stop();
    // Rectangle inside the surface for a panel with a bevel.
    static QRect paintRectFor(QWidget* panel, int bevelWidth);

    QPointer<QWidget> FWnd;
    QRect FPaintRect;
    QColor FbkColor;
    QColor FfgColor;
    int FInterval;

signals:
    void frameReady(const QImage& frame, const QPoint& at);
    void surfaceDone();

protected:
    void run() override;

private:
    std::atomic<bool> m_stop{false};
    bool m_hasSurface = false; // fixed at creation; the worker never touches the widget
};

// Runs work on a thread of its own while this thread's event loop goes on
// (the busy bar paints, the window repaints); what work threw, or null.
std::exception_ptr runBesideEventLoop(const std::function<void()>& work);

} // namespace qir::grid
