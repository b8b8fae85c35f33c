#include "ui/digitize_dialog.h"

#include "ui/digitize_canvas.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lumetra {
namespace {

constexpr int kBarHeight = 98;

// The rule's messages, for the translation tools.
[[maybe_unused]] constexpr const char* kRuleMessages[] = {
    QT_TRANSLATE_NOOP("lumetra::DigitizeDialog", "Boxing and Distance between lenses required."),
    QT_TRANSLATE_NOOP("lumetra::DigitizeDialog", "Too few points for a good result. Please try to draw slower."),
    QT_TRANSLATE_NOOP("lumetra::DigitizeDialog", "The drawing has no width or no height. Please draw the whole outline."),
    QT_TRANSLATE_NOOP("lumetra::DigitizeDialog", "The drawing has no outline around its centre. Please draw it again."),
    QT_TRANSLATE_NOOP("lumetra::DigitizeDialog", "The drawing cannot be turned into an outline. Please draw it again."),
};

// Red in the lower half, green from three quarters.
const char* QualityColour(int value) {
    if (value < kQualityMaximum / 2) return "#d02020";
    return value < kQualityMaximum * 3 / 4 ? "#e0a000" : "#20a020";
}

}  // namespace

DigitizeDialog::DigitizeDialog(QWidget* parent)
    : QDialog(parent),
      canvas_(new DigitizeCanvas(this)),
      right_(new QRadioButton(tr("Right"))),
      left_(new QRadioButton(tr("Left"))),
      boxWidth_(new QLineEdit),
      boxHeight_(new QLineEdit),
      distance_(new QLineEdit),
      quality_(new QProgressBar),
      confirm_(new QPushButton(tr("Confirm"))),
      message_(new QLabel(this)) {
    setWindowTitle(tr("Shape from Tablet"));
    setWindowState(windowState() | Qt::WindowMaximized);

    auto* sideBox = new QGroupBox(tr("Side"));
    auto* sideLayout = new QVBoxLayout(sideBox);
    sideLayout->addWidget(right_);
    sideLayout->addWidget(left_);
    right_->setChecked(true);

    auto* boxing = new QWidget;
    auto* boxingLayout = new QFormLayout(boxing);
    boxingLayout->setContentsMargins(0, 0, 0, 0);
    boxingLayout->addRow(tr("Width"), boxWidth_);
    boxingLayout->addRow(tr("Height"), boxHeight_);
    boxingLayout->addRow(tr("distance between lenses"), distance_);
    auto* qualityPanel = new QWidget;
    auto* qualityLayout = new QFormLayout(qualityPanel);
    qualityLayout->setContentsMargins(0, 0, 0, 0);
    quality_->setRange(0, kQualityMaximum);
    quality_->setTextVisible(false);
    qualityLayout->addRow(tr("Quality:"), quality_);

    auto* newButton = new QPushButton(tr("New"));
    auto* cancel = new QPushButton(tr("Cancel"));
    auto* bar = new QWidget;
    bar->setFixedHeight(kBarHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->addWidget(sideBox);
    barLayout->addWidget(boxing);
    barLayout->addWidget(qualityPanel, 1);
    barLayout->addWidget(confirm_);
    barLayout->addWidget(newButton);
    barLayout->addWidget(cancel);

    message_->setStyleSheet("color: #b00000");
    message_->hide();
    // The window fills the screen like the tablet's area: say what to do in it.
    auto* instruction =
        new QLabel(tr("Trace the lens outline on the tablet in one stroke, choose the side, enter the "
                      "box width, height and the distance between lenses, then press Confirm."));
    instruction->setWordWrap(true);
    instruction->setContentsMargins(6, 4, 6, 4);
    instruction->setObjectName(QStringLiteral("instruction"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(instruction);
    layout->addWidget(canvas_, 1);
    layout->addWidget(message_);
    layout->addWidget(bar);

    connect(canvas_, &DigitizeCanvas::strokeChanged, this, &DigitizeDialog::strokeChanged);
    connect(canvas_, &DigitizeCanvas::strokeFull, this, [this] {
        showMessage(tr("The stroke holds %1 points, the most it can hold; further points are not stored.").arg(kStrokeCapacity));
    });
    connect(confirm_, &QPushButton::clicked, this, &DigitizeDialog::confirm);
    // "New" starts the drawing again without closing the window.
    connect(newButton, &QPushButton::clicked, canvas_, &DigitizeCanvas::clearStroke);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    reset();
}

QString DigitizeDialog::message() const { return message_->isVisible() ? message_->text() : QString(); }

void DigitizeDialog::showEvent(QShowEvent* event) {
    reset();
    QDialog::showEvent(event);
}

void DigitizeDialog::reset() {
    canvas_->clearStroke();
    // In the user's notation; the fields take a point or a comma.
    for (QLineEdit* edit : {boxWidth_, boxHeight_, distance_}) edit->setText(QLocale().toString(0.0, 'f', 1));
    digitized_.reset();
    taken_.reset();
    showMessage({});
}

void DigitizeDialog::showMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

void DigitizeDialog::strokeChanged(int points) {
    const int value = std::min(points, kQualityMaximum);
    quality_->setValue(value);
    const QString style = QString("QProgressBar::chunk { background-color: %1; }").arg(QualityColour(value));
    if (quality_->styleSheet() != style) quality_->setStyleSheet(style);
    if (points <= 1) showMessage({});
}

void DigitizeDialog::confirm() {
    DigitizedShape shape;
    const std::string error =
        ConfirmStroke(canvas_->stroke(), left_->isChecked() ? DrawnSide::Left : DrawnSide::Right, boxWidth_->text().toStdString(),
                      boxHeight_->text().toStdString(), distance_->text().toStdString(), shape);
    if (!error.empty()) {
        showMessage(tr(error.c_str()));
        return;
    }
    taken_ = TakeDigitizedShape(shape);
    digitized_ = std::move(shape);
    accept();
}

}  // namespace lumetra
