#pragma once

// A bar's row of tools that takes a second row (or more) when its width is too short for one:
// each tool keeps the width it needs instead of being squeezed, and the bar asks for the height
// of its rows. On one row it lays out as the box layout it is.

#include <QHBoxLayout>

namespace kv::ui {

class WrapBarLayout : public QHBoxLayout {
public:
    using QHBoxLayout::QHBoxLayout;

    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    bool fitsonerow(int width) const;
    // Places the items in rows within rect when apply is set; returns the height the rows take,
    // margins included.
    int arrange(const QRect &rect, bool apply) const;
};

} // namespace kv::ui
