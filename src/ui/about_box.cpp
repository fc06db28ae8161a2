/*
 * Builds the About box and the two texts it shows. The constructor fixes the dialog's size and
 * places it from twips constants measured from the primary screen's top-left corner. It then
 * creates the icon, title, version, description, Cancel button and a read-only notice, shrinking
 * fonts where the drawn layout is too small for the desktop font. keyPressEvent lets Return press
 * whichever push button has focus, and paintEvent draws the etched separator between the
 * description and the notice.
 */
#include "ui/about_box.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>

#include "ui/app_icon.h"
#include "ui/caption_fit.h"
#include "ui/screen_fit.h"
#include "ui/twips.h"

namespace bookloom {
namespace {

const QString kDescription = QStringLiteral(
    "Bookloom is a stand-alone text to hypertext utility. This means you can create HTML files "
    "with it from books in text format.");

// The box's place on the screen and its client size, in twips.
constexpr int kLeft = 2340;
constexpr int kTop = 1935;
constexpr int kWidth = 5730;
constexpr int kHeight = 3555;

// The etched separator: a white line under a grey one.
constexpr int kSeparatorTop = 2160;
constexpr int kWhiteLeft = 105;
constexpr int kWhiteRight = 5654;
constexpr int kGreyLeft = 120;
constexpr int kGreyRight = 5684;

// The lower limit of the shrinking: at 6 points the font is kept as it is, whether or not the text
// fits.
constexpr qreal kSmallestPointSize = 6.0;

// The layout was drawn for a small dialog font. Where the desktop font is larger, the text is set
// smaller until it fits its control, so nothing is cut off.
QFont fitted_font(QFont font, const QString& text, int flags, QSize room) {
    // Each pass measures the text and takes half a point off while it overflows room in either
    // direction; e.g. a 9-point caption that first fits at 7.5 points takes three passes. A font
    // sized in pixels reports a point size of -1, so the loop never runs and it comes back
    // unchanged.
    while (font.pointSizeF() > kSmallestPointSize) {
        // The measuring rectangle has room's width and 65536 pixels of height, so wrapping flags
        // wrap at the real width and the height returned is what the wrapped text needs.
        const QRect needed = QFontMetrics(font).boundingRect(
            QRect(QPoint(0, 0), QSize(room.width(), 1 << 16)), flags, text);
        if (needed.width() <= room.width() && needed.height() <= room.height()) break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    return font;
}

void fit_font(QWidget* widget, const QString& text, int flags, QSize room) {
    widget->setFont(fitted_font(widget->font(), text, flags, room));
}

// Labels are top-left aligned with black text whatever the palette, and their accessible name is
// their own text.
QLabel* make_label(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(text);
    label->setGeometry(rect);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

}  // namespace

// For {1, 4, 12} this gives "Version 1.4.12".
QString version_text(const VersionNumbers& version) {
    return QStringLiteral("Version %1.%2.%3")
        .arg(version.major)
        .arg(version.minor)
        .arg(version.revision);
}

QString about_notice() {
    const QStringList lines = {
        QStringLiteral("bookloom is free to use, to copy and to give away."),
        QStringLiteral("It comes with no warranty of any kind: you use it at your own risk."),
        QStringLiteral("Its author is not liable for any loss or damage that comes of its use."),
        QStringLiteral("The pages bookloom writes belong to you, to use, change and publish."),
        QStringLiteral("Please convert only books that are in the public domain, books of"),
        QStringLiteral("your own, or books you have leave to publish."),
        QStringLiteral("Pages are written beside the book and replace pages of the same name,"),
        QStringLiteral("so keep a copy of any page you want to keep."),
        QStringLiteral("Your books and settings stay on your computer; nothing is sent anywhere."),
        QStringLiteral("Thank you for using bookloom."),
    };
    return lines.join(QStringLiteral("\r\n"));
}

// No parent, so the box is a top-level window; CustomizeWindowHint with only the title and close
// hints leaves it without minimize or maximize buttons.
AboutBox::AboutBox(const QString& application_title, const VersionNumbers& version)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    // Closing deletes the box, so a caller must not use its pointer once Cancel or the close
    // button has been used.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About ") + application_title);
    setWindowIcon(app_icon());

    // Its own place on the primary screen, wherever the main window is.
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    const QSize size(twips(this, kWidth), twips(this, kHeight));
    // Fixed, because every child below is placed in twips inside exactly this client area.
    setFixedSize(size);
    setGeometry(QRect(origin + QPoint(twips(this, kLeft), twips(this, kTop)), size));
    keep_on_screen(this);  // a small screen may not reach that place

    // Three lines of the description, down to just above the separator.
    const QRect description_rect = twips_rect(this, 1050, 1440, 3885, 690);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setAccessibleName(application_title + QStringLiteral(" icon"));
    icon->setGeometry(twips_rect(this, 240, 240, 540, 540));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The pixmap is asked for at 32 x 32 logical pixels and the device pixel ratio, so it stays
    // sharp on high-density screens.
    icon->setPixmap(app_icon().pixmap(QSize(32, 32), devicePixelRatioF()));

    auto* title =
        make_label(this, "lblTitle", application_title, twips_rect(this, 1050, 240, 3885, 360));
    QFont title_font = title->font();
    title_font.setBold(true);
    // Enlarged by a quarter only when the font has a point size; a pixel-sized font reports -1 and
    // keeps its size.
    if (title_font.pointSizeF() > 0) title_font.setPointSizeF(title_font.pointSizeF() * 1.25);
    title->setFont(title_font);
    // Fitted after the enlargement, so a bold title too wide for its 3885-twip box is stepped back
    // down.
    fit_font(title, application_title, Qt::TextSingleLine, title->size());

    const QString version_line = version_text(version);
    auto* version_label =
        make_label(this, "lblVersion", version_line, twips_rect(this, 1050, 600, 3885, 465));
    fit_font(version_label, version_line, Qt::TextSingleLine, version_label->size());

    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command1"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setGeometry(twips_rect(this, 1080, 1080, 3975, 255));
    // Neither default nor auto-default; keyPressEvent routes Return to the focused button instead.
    cancel->setDefault(false);
    cancel->setAutoDefault(false);
    // The button is only 255 twips high: the caption must fit inside its bevel.
    fit_font(cancel, cancel->text(), Qt::TextSingleLine,
             cancel->size() - QSize(0, 2 * cancel->style()->pixelMetric(
                                               QStyle::PM_DefaultFrameWidth, nullptr, cancel)));
    // With WA_DeleteOnClose set, this close also frees the dialog.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* description = make_label(this, "lblDescription", kDescription, description_rect);
    description->setWordWrap(true);

    auto* notice = new QPlainTextEdit(this);
    notice->setObjectName(QStringLiteral("Text1"));
    notice->setAccessibleName(QStringLiteral("Notice"));
    notice->setGeometry(twips_rect(this, 240, 2400, 5295, 975));
    notice->setReadOnly(true);
    notice->setFrameShape(QFrame::NoFrame);
    notice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notice->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette notice_palette = notice->palette();
    // The notice's base colour is the button colour, so it reads as part of the dialog face rather
    // than as an input field.
    notice_palette.setColor(QPalette::Base, notice_palette.color(QPalette::Button));
    notice->setPalette(notice_palette);
    // about_notice separates lines with CR LF; the editor is given single newlines instead.
    notice->setPlainText(about_notice().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Called last, once every control has its caption, font and geometry.
    fit_captions(this);
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    // Cancel is no default button, so Return would pass it by; on the focused button it presses.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a focused push button is clicked; any other key, or Return with focus elsewhere, goes
    // to QDialog's own handling, which includes Escape.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); enter && button != nullptr) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Draws only the separator and ignores the event's region, so both lines are repainted on every
// paint.
void AboutBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const int top = twips(this, kSeparatorTop);
    painter.fillRect(
        QRect(QPoint(twips(this, kWhiteLeft), top), QPoint(twips(this, kWhiteRight), top + 1)),
        Qt::white);
    // The white rectangle covers two pixel rows and the grey one only the top row, painted
    // afterwards. So white stays visible on the row below, and on the top row only from 105 to 120
    // twips, left of where the grey begins.
    painter.fillRect(
        QRect(QPoint(twips(this, kGreyLeft), top), QPoint(twips(this, kGreyRight), top)),
        QColor(128, 128, 128));
}

}  // namespace bookloom
