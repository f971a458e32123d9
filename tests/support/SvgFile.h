#pragma once
// An SVG file read back by Qt Svg, where Qt Svg is built for the system (not for Windows here,
// where the chart is saved as PNG only and the SVG cases skip).

#include <QRect>
#include <QString>

#if __has_include(<QSvgRenderer>)
#include <QSvgRenderer>
#endif

namespace SvgFile {

// Whether the file renders as SVG; its view box in `viewBox`.
inline bool renders(const QString &path, QRect *viewBox = nullptr) {
#if __has_include(<QSvgRenderer>)
    const QSvgRenderer renderer(path);
    if (viewBox)
        *viewBox = renderer.viewBox();
    return renderer.isValid();
#else
    (void)path;
    (void)viewBox;
    return false;
#endif
}

} // namespace SvgFile
