#pragma once
#include "sources/digitize_shape.h"
#include "sources/imported_shape.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace lumetra {

class DigitizeCanvas;

// The window "Shape from Tablet": the user draws the lens outline, types the
// box width and height and the distance between lenses, picks the drawn
// side and confirms. exec() returns Accepted with takenShape() set, or
// Rejected (Cancel, closing) with nothing.
class DigitizeDialog : public QDialog {
    Q_OBJECT

public:
    explicit DigitizeDialog(QWidget* parent = nullptr);

    // The confirmed shape in the current shape's forms; empty until Confirm
    // succeeded in this showing.
    const std::optional<ImportedShape>& takenShape() const { return taken_; }
    // The 360-point sides of the confirmed shape, before the resampling.
    const std::optional<DigitizedShape>& digitized() const { return digitized_; }

    DigitizeCanvas* canvas() const { return canvas_; }
    QLineEdit* boxWidthEdit() const { return boxWidth_; }
    QLineEdit* boxHeightEdit() const { return boxHeight_; }
    QLineEdit* distanceEdit() const { return distance_; }
    QRadioButton* leftSideButton() const { return left_; }
    QProgressBar* qualityBar() const { return quality_; }
    QPushButton* confirmButton() const { return confirm_; }
    QString message() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reset();
    void confirm();
    void strokeChanged(int points);
    void showMessage(const QString& text);

    DigitizeCanvas* canvas_;
    QRadioButton* right_;
    QRadioButton* left_;
    QLineEdit* boxWidth_;
    QLineEdit* boxHeight_;
    QLineEdit* distance_;
    QProgressBar* quality_;
    QPushButton* confirm_;
    QLabel* message_;
    std::optional<DigitizedShape> digitized_;
    std::optional<ImportedShape> taken_;
};

}  // namespace lumetra
