/*
 * Measures whether a control's caption fits its box, using the style's own layout for check boxes,
 * radio buttons and push buttons. fit_captions shrinks the font of each descendant that fails this
 * check until the caption fits or the size floor is reached.
 */
#include "ui/caption_fit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace bookloom {
namespace {

constexpr qreal kSmallestPointSize = 6.0;

bool within(QSize needed, QSize room) {
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// One unwrapped line: its advance plus kCaptionMargin on both sides, and the font's line height.
QSize line_size(const QFontMetrics& metrics, const QString& text) {
    return {metrics.horizontalAdvance(text) + 2 * kCaptionMargin, metrics.height()};
}

}  // namespace

bool caption_fits(const QWidget* control) {
    const QFontMetrics metrics(control->font());
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty()) return true;
        // A wrapped label may take several lines, so it fits when the height it needs at its
        // present width is no more than its own height.
        if (label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
        return within(line_size(metrics, label->text()), label->contentsRect().size());
    }
    const bool check_box = qobject_cast<const QCheckBox*>(control) != nullptr;
    if (check_box || qobject_cast<const QRadioButton*>(control) != nullptr) {
        const auto* button = static_cast<const QAbstractButton*>(control);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // Indicator, spacing, caption and focus frame, as the style lays them out.
        const QSize needed = button->style()->sizeFromContents(
            check_box ? QStyle::CT_CheckBox : QStyle::CT_RadioButton, &option,
            QSize(metrics.horizontalAdvance(button->text()), metrics.height()), button);
        return needed.width() <= button->width() && metrics.height() <= button->height();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return within(line_size(metrics, button->text()), room.size());
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        return metrics.horizontalAdvance(group->title()) + 2 * kGroupTitleIndent <= group->width();
    }
    return true;
}

void fit_captions(QWidget* window) {
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Each pass lowers the font half a point and measures again: a 9-point caption that first
        // fits at 7.5 goes 9, 8.5, 8, 7.5. A size at or below 6 stops the loop even if the caption
        // still does not fit. A font set in pixels reports -1 and is never changed.
        while (!caption_fits(control) && control->font().pointSizeF() > kSmallestPointSize) {
            QFont smaller = control->font();
            smaller.setPointSizeF(smaller.pointSizeF() - 0.5);
            control->setFont(smaller);
        }
    }
}

}  // namespace bookloom
