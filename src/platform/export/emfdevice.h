#pragma once

// A paint device that records what is painted into it as an enhanced metafile: text as text
// records with its font, lines, rectangles, polygons and paths as vectors with pens and
// brushes, pixmaps and images as bitmaps. One logical unit is one pixel at 96 dpi.
// Paint it (widget->render(&device) or a QPainter), then take bytes(); painting it again
// starts a new metafile.

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <memory>

class QMimeData;

namespace kv::exporting {

class EmfPaintEngine;

class EmfDevice : public QPaintDevice {
public:
    explicit EmfDevice(const QSize &pixels);
    ~EmfDevice() override;
    EmfDevice(const EmfDevice &) = delete;
    EmfDevice &operator=(const EmfDevice &) = delete;

    QPaintEngine *paintEngine() const override;
    QSize size() const { return m_size; }
    // The metafile of the last painting that ended; empty before one has, or when the
    // metafile could not be made (out of memory).
    QByteArray bytes() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<EmfPaintEngine> m_engine;
};

// The clipboard's name of the format.
QString emfMimeType();
// Clipboard data holding the metafile; the caller owns it (or hands it to the clipboard).
QMimeData *emfMimeData(const QByteArray &emf);

} // namespace kv::exporting
