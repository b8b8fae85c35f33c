#pragma once
#include "core/client_state.h"
#include "core/config_form.h"
#include "core/trace_workflow.h"
#include "webshop/settings_file_store.h"
#include "webshop/webshop_context.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace lumetra {

// A combo of the Config page shows a text in the user's language for a
// value the settings file stores ("None" for "Keine").
void ShowStored(QComboBox* box, const QString& stored);
QString StoredText(const QComboBox* box);

class DigitizeDialog;
class ImportShapeDialog;
class TraceControl;
class ShapeView;

namespace webshop {
class AccountsWidget;
class UpdateCheckController;
class UploadDialog;
}  // namespace webshop

// The main window: the "Trace" page with the shape view, the trace buttons
// and the log memo, and the "Config" page that edits the tracer settings.
// The Config page is only a view of the settings file: every activation
// reloads it, and a trace reads the file, not the page. The import, tablet,
// upload and account windows are created once and kept.
class MainWindow : public QMainWindow, private TracePrompts {
    Q_OBJECT
public:
    // control: the driver to trace with (the window takes it over); null
    // hosts the BreloOndex control.
    explicit MainWindow(ClientState& state, TraceControl* control = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the current shape (an import, a drawing) and redraws it.
    void setCurrentShape(const CurrentShape& shape);
    // Imports an OMA file as the current shape (`lumetra FILE.oma`); false,
    // with the reason in `error`, when the file holds no usable shape.
    bool openShapeFile(const QString& path, QString* error);
    // The About box's text: versions of the client and the driver, licence.
    QString aboutText() const;
    const CurrentShape& currentShape() const { return state_.shape; }
    ClientState& state() { return state_; }
    TraceWorkflow& traceWorkflow() { return *workflow_; }

    // Controls, for the windows that hook into this one and for tests.
    QTabWidget* pages() const { return pages_; }
    ShapeView* shapeView() const { return view_; }
    QSlider* zoomSlider() const { return zoom_; }
    QLabel* zoomLabel() const { return zoomLabel_; }
    QLabel* measuresLabel() const { return measures_; }
    QScrollArea* viewFrame() const { return scroll_; }
    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* traceButton() const { return traceButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* importButton() const { return importButton_; }
    QPushButton* digitizeButton() const { return digitizeButton_; }
    QPushButton* uploadButton() const { return uploadButton_; }
    QPushButton* remoteHelpButton() const { return remoteHelpButton_; }
    // Its menu holds the actions "SVG", "DXF", "PNG" and "OMA".
    QPushButton* exportButton() const { return exportButton_; }
    QProgressBar* busyIndicator() const { return busy_; }
    QComboBox* modelBox() const { return model_; }
    QComboBox* portBox() const { return port_; }
    QComboBox* deviceBox() const { return device_; }
    QComboBox* dataRateBox() const { return dataRate_; }
    QComboBox* charLengthBox() const { return charLength_; }
    QComboBox* parityBox() const { return parity_; }
    QComboBox* stopBitsBox() const { return stopBits_; }
    QComboBox* flowControlBox() const { return flowControl_; }
    QLineEdit* ipAddressEdit() const { return ipAddress_; }
    QLineEdit* ipPortEdit() const { return ipPort_; }
    QSpinBox* traceTimeoutBox() const { return traceTimeout_; }
    QListWidget* accountList() const;
    QPushButton* addAccountButton() const;
    QPushButton* editAccountButton() const;
    QPushButton* deleteAccountButton() const;
    webshop::AccountsWidget* accountsWidget() const { return accounts_; }
    ImportShapeDialog* importDialog() const { return import_; }
    DigitizeDialog* digitizeDialog() const { return digitize_; }
    webshop::UploadDialog* uploadDialog() const { return upload_; }
    QMenu* helpMenu() const { return help_; }
    // Without the self-updater (ONDEX_UPDATER=OFF) there is no checker: null,
    // and updateCheckTimer() is not built.
    webshop::UpdateCheckController* updateChecker() const { return updates_; }
    // The settings file as the webshop pieces see it.
    webshop::SettingsFileStore& settingsStore() { return store_; }
    QPushButton* saveButton() const { return saveButton_; }
    QAction* aboutAction() const { return aboutAction_; }
    QLabel* releaseLabel() const { return release_; }
    QTimer& updateCheckTimer();

public slots:
    // Every time the window becomes active: the Trace page, the Config page
    // reloaded from the file, the port rule, the update check scheduled.
    void onActivated();
    void onPortChanged(const QString& text);
    void onSaveClicked();
    void onTraceClicked();
    void onStopClicked();
    void onZoomChanged(int position);
    void refreshUserList();
    void onImportShapesClicked();
    void onDigitizeClicked();
    void onUploadClicked();
    void onRemoteHelpClicked();
    // Writes the current shape to a file of kind "svg", "dxf", "png" or "oma".
    void onExportClicked(const std::string& kind);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showError(const QString& caption, const QString& text) override;
    std::optional<QString> askDistance(const QString& rejected) override;

    QWidget* buildTracePage();
    QWidget* buildConfigPage();
    void onFirstShow();
    void showMappedDevice();
    // The Config page from the settings file; the page then has no edits.
    void loadConfigPage();
    void onConfigEdited();
    std::string settingsOnDisk() const;
    QComboBox* comboOf(ConfigField field) const;
    QString fieldText(ConfigField field) const;
    void setFieldText(ConfigField field, const QString& text);
    QWidget* fieldWidget(ConfigField field) const;
    std::vector<QWidget*> configFields() const;
    // What a wrong value of the field should be, for its mark and the status line.
    QString fieldProblem(ConfigField field) const;
    // Marks the field as wrong with the problem as its tip; empty: clears the mark.
    static void markField(QWidget* field, const QString& problem);
    void setBusy(bool busy);
    // The view sized for the current shape and zoom, the measures beside it.
    void showShape();
    void log(const std::string& text) const;

    ClientState& state_;
    webshop::SettingsFileStore store_{state_.settings};
    std::unique_ptr<webshop::WebshopContext> webshop_;
    TraceControl* host_ = nullptr;
    TraceWorkflow* workflow_ = nullptr;
    bool shown_ = false;
    bool configLoaded_ = false;
    bool loadingConfig_ = false;
    bool configEdited_ = false;  // the page holds changes not saved
    QString shapeName_;  // where the current shape came from: a file, an entry of a list, a trace, a drawing
    std::string configOnDisk_;  // the file as the page last loaded or saved it

    QTabWidget* pages_ = nullptr;
    ShapeView* view_ = nullptr;
    QSlider* zoom_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QLabel* measures_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* traceButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* digitizeButton_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QPushButton* remoteHelpButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QLabel* release_ = nullptr;
    QComboBox* model_ = nullptr;
    QComboBox* port_ = nullptr;
    QComboBox* device_ = nullptr;
    QLabel* devicesFound_ = nullptr;
    QComboBox* dataRate_ = nullptr;
    QComboBox* charLength_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QComboBox* flowControl_ = nullptr;
    QLineEdit* ipAddress_ = nullptr;
    QLineEdit* ipPort_ = nullptr;
    QSpinBox* traceTimeout_ = nullptr;
    webshop::AccountsWidget* accounts_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QAction* aboutAction_ = nullptr;
    ImportShapeDialog* import_ = nullptr;
    DigitizeDialog* digitize_ = nullptr;
    webshop::UploadDialog* upload_ = nullptr;
    QMenu* help_ = nullptr;
    webshop::UpdateCheckController* updates_ = nullptr;
};

}  // namespace lumetra
